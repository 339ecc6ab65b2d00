#pragma once
// The real program under its own Xvfb, for the end-to-end tests: a portable copy of the
// binary in a temporary folder (velda.ini beside it keeps every file there), started on a
// display Xvfb picks itself, driven by xdotool.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class RealProgram
{
public:
    ~RealProgram()
    {
        if (velda.state() != QProcess::NotRunning) {
            velda.kill();
            velda.waitForFinished(5000);
        }
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }

    static bool toolsAvailable()
    {
        return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
               !QStandardPaths::findExecutable("xdotool").isEmpty();
    }

    // Xvfb, the program's folder with velda.ini and `files` (name, bytes), then the program.
    bool start(const QByteArray &ini, const QList<std::pair<QString, QByteArray>> &files = {})
    {
        xvfb.start(QStringLiteral("Xvfb"),
                   {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        if (!xvfb.waitForStarted() || !QTest::qWaitFor([&] { return xvfb.canReadLine(); }, 10000))
            return false;
        const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine().trimmed());
        if (display.size() < 2)
            return false;

        const QString exe = dir.filePath("velda");
        if (!QFile::copy(QStringLiteral(VELDA_BINARY_DIR "/velda"), exe))
            return false;
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        if (!write("velda.ini", "[VELDA]\r\n" + ini))
            return false;
        for (const auto &[name, data] : files) {
            if (!write(name, data))
                return false;
        }

        env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", dir.path());
        velda.setProcessEnvironment(env);
        velda.setWorkingDirectory(dir.path());
        velda.start(exe);
        return velda.waitForStarted();
    }

    bool xdo(const QStringList &args, QByteArray *out = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        const bool ok = p.waitForFinished(10000) && p.exitCode() == 0;
        if (out)
            *out = p.readAllStandardOutput();
        return ok;
    }

    // Waits for the main window by its title and moves its inside to the screen's top left
    // (there is no window manager), where twips / 15 give screen pixels.
    bool placeMainWindow() const
    {
        QByteArray window;
        if (!QTest::qWaitFor(
                [&] {
                    return xdo({"search", "--onlyvisible", "--name", "^VELDA  \\[velda"}, &window);
                },
                15000))
            return false;
        window = window.split('\n').first().trimmed();
        return xdo({"windowmove", "--sync", QString::fromLatin1(window), "0", "0"});
    }
    static QStringList at(int xTwips, int yTwips)
    {
        return {QString::number(xTwips / 15), QString::number(yTwips / 15)};
    }
    bool moveTo(int xTwips, int yTwips) const
    {
        return xdo(QStringList{"mousemove", "--sync"} + at(xTwips, yTwips));
    }
    bool click(int xTwips, int yTwips) const
    {
        return xdo(QStringList{"mousemove", "--sync"} + at(xTwips, yTwips) +
                   QStringList{"click", "1"});
    }

    QByteArray readFile(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QProcess velda;

private:
    bool write(const QString &name, const QByteArray &data) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }

    QProcess xvfb;
    QProcessEnvironment env;
};
