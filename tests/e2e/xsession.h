#pragma once
// The real program on its own virtual X server, driven by real input from xdotool: clicks,
// typing and drags in small steps, as a user's hand makes them. Without a window manager the
// main window's inside stands at the screen's top left (Top and Left 0), so a point of the
// window's layout in twips is a screen pixel at twips / 15.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class XSession
{
public:
    XSession() = default;
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;
    ~XSession()
    {
        stopProgram();
        if (m_wm) {
            m_wm->terminate();
            m_wm->waitForFinished(5000);
        }
        if (m_xvfb) {
            m_xvfb->terminate();
            m_xvfb->waitForFinished(5000);
        }
    }

    static bool toolsPresent()
    {
        return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
               !QStandardPaths::findExecutable("xdotool").isEmpty();
    }

    // Xvfb on a display it picks itself.
    bool startServer()
    {
        m_xvfb = std::make_unique<QProcess>();
        m_xvfb->start("Xvfb",
                      {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        if (!m_xvfb->waitForStarted(5000) ||
            !QTest::qWaitFor([&] { return m_xvfb->canReadLine(); }, 10000))
            return false;
        const QByteArray number = m_xvfb->readLine().trimmed();
        m_display = ":" + QString::fromLatin1(number);
        return !number.isEmpty();
    }

    // A window manager (openbox), for what only one does: minimizing. Windows are then framed
    // and placed by it, so twips no longer map to screen pixels.
    bool startWindowManager()
    {
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            return false;
        m_wm = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        m_wm->setProcessEnvironment(env);
        m_wm->start("openbox", {});
        if (!m_wm->waitForStarted(5000))
            return false;
        // It has taken over once it names itself on the root window.
        return QTest::qWaitFor(
            [&] {
                return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            },
            10000);
    }

    // A portable copy of the program in a fresh folder with this schedule and these extra
    // settings lines; started, not yet shown.
    bool startProgram(const QByteArray &schedule, const QByteArray &extraSettings = {})
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString exe = m_dir->filePath("velda");
        if (!QFile::copy(QStringLiteral(VELDA_BINARY_DIR "/velda"), exe))
            return false;
        writeFile("velda.ini", "[VELDA]\r\nstartsmall=Note Style\r\nTop=0\r\nLeft=0\r\n"
                               "DATAFILE=velda.txt\r\n" +
                                   extraSettings);
        writeFile("velda.txt", schedule);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_RUNTIME_DIR", m_dir->path());
        env.insert("XDG_DATA_HOME", m_dir->path()); // never the user's own folder
        env.insert("HOME", m_dir->path());
        m_program = std::make_unique<QProcess>();
        m_program->setProcessEnvironment(env);
        m_program->setWorkingDirectory(m_dir->path());
        m_program->setProcessChannelMode(QProcess::ForwardedChannels);
        m_program->start(exe, {});
        return m_program->waitForStarted(5000);
    }

    // Waits until the main window is mapped ("VELDA  [file]"); returns as soon as it is.
    bool waitForMainWindow() { return !waitForWindow("^VELDA  \\[", 20000).isEmpty(); }

    // The first visible window whose title matches, waiting up to `ms`; empty if none came.
    QString waitForWindow(const QString &pattern, int ms)
    {
        QString id;
        (void)QTest::qWaitFor(
            [&] {
                id = window(pattern);
                return !id.isEmpty();
            },
            ms);
        return id;
    }

    QString window(const QString &pattern) const
    {
        QByteArray out;
        xdotool({"search", "--onlyvisible", "--name", pattern}, &out);
        return QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts).value(0);
    }

    static QString px(int twips) { return QString::number(twips / 15); }

    bool click(int xTwips, int yTwips) const
    {
        return xdotool({"mousemove", "--sync", px(xTwips), px(yTwips), "click", "1"}) == 0;
    }

    bool type(const QString &text) const { return xdotool({"type", "--delay", "40", text}) == 0; }

    bool key(const QString &keys) const { return xdotool({"key", keys}) == 0; }

    // Presses at `from`, moves the pointer in `steps` equal steps to `to`, releases there.
    bool drag(QPoint fromTwips, QPoint toTwips, int steps) const
    {
        const QPoint from(fromTwips / 15), to(toTwips / 15);
        if (xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                     "mousedown", "1"}) != 0)
            return false;
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            if (xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}) != 0)
                return false;
            QTest::qWait(20);
        }
        QTest::qWait(200);
        return xdotool({"mouseup", "1"}) == 0;
    }

    // The strip's Close; true when the program then ended normally.
    bool closeProgram()
    {
        click(8325 + 300, 20 + 100);
        return QTest::qWaitFor([&] { return m_program->state() == QProcess::NotRunning; }, 15000) &&
               m_program->exitStatus() == QProcess::NormalExit;
    }

    void stopProgram()
    {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
    }

    QByteArray readFile(const QString &name) const
    {
        QFile f(m_dir->filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    int xdotool(const QStringList &args, QByteArray *out = nullptr) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        if (!p.waitForFinished(10000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitCode();
    }

    // Another X client (xprop, xwd ...) on this display; its standard output.
    QByteArray run(const QString &program, const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    }

    const QString &display() const { return m_display; }

private:
    void writeFile(const QString &name, const QByteArray &data)
    {
        QFile f(m_dir->filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
    }

    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_wm;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_display;
};
