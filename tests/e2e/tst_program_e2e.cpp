// Starts the real program in a temporary program folder on its own virtual X server and
// drives it with real mouse clicks.

#include "fakes/testfiles.h"
#include "fakes/testsuite.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <utility>

namespace {

const QByteArray Schedule = "\"2024/06/01\",\"a       \",\"later\"\r\n"
                            "\"2024/05/02\",\"a       \",\"AM9:00 today\"\r\n";
const QByteArray Saved = "\"2024/05/02\",\"a\",\"AM9:00 today\"\r\n"
                         "\"2024/06/01\",\"a\",\"later\"\r\n";

using testfiles::readAll;

} // namespace

class ProgramEndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            QSKIP("Xvfb is not installed");
        QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is missing");
        m_xvfb = startXvfb(m_display);
        QVERIFY(m_xvfb);
    }

    void cleanupTestCase()
    {
        if (m_xvfb) {
            m_xvfb->terminate();
            m_xvfb->waitForFinished(5000);
        }
    }

    void oneCopyAndCloseWritesBothFiles()
    {
        QTemporaryDir dir;
        QTemporaryDir runtime;
        std::unique_ptr<QProcess> first = startInFolder(dir, runtime);
        QString window;
        QVERIFY(waitForMainWindow(window));

        // A second start finds the first, shows nothing and ends.
        std::unique_ptr<QProcess> second = startInFolder(dir, runtime);
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(windows("^VELDA").size(), 1);
        QCOMPARE(first->state(), QProcess::Running);

        // The Close command: left 8325, top 20, 675 x 220 twips; 15 twips to a pixel.
        const int x = (8325 + 675 / 2) / 15, y = (20 + 220 / 2) / 15;
        QCOMPARE(xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y),
                          "click", "1"}),
                 0);
        QVERIFY(first->waitForFinished(15000));
        QCOMPARE(first->exitCode(), 0);
        checkWrittenFiles(dir);
    }

    // A logout or a kill ends the program through its shutdown steps, as Close does.
    void terminationSignalWritesBothFiles()
    {
        QTemporaryDir dir;
        QTemporaryDir runtime;
        std::unique_ptr<QProcess> program = startInFolder(dir, runtime);
        QString window;
        QVERIFY(waitForMainWindow(window));
        program->terminate(); // SIGTERM
        QVERIFY(program->waitForFinished(15000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        checkWrittenFiles(dir);
    }

    // A file size limit (ulimit -f) below the schedule's size: the save fails with an error
    // and asks for another file, instead of the program being killed in the middle of it.
    void fileSizeLimitTakesTheCannotWritePath()
    {
        QTemporaryDir dir;
        QTemporaryDir runtime;
        std::unique_ptr<QProcess> program = startInFolder(dir, runtime, 40);
        QString window;
        QVERIFY(waitForMainWindow(window));
        program->terminate(); // the shutdown steps save the schedule
        QVERIFY2(
            QTest::qWaitFor([&] { return !windows("^VELDA ファイルの保存$").isEmpty(); }, 15000) ||
                program->state() != QProcess::Running,
            "no message");
        QCOMPARE(program->state(), QProcess::Running);
        QCOMPARE(readAll(dir.filePath("velda.txt")), Schedule);
        program->kill();
        program->waitForFinished(5000);
    }

    // The display server ends under the running program: its shutdown steps still run
    // before the process goes.
    void displayLossWritesBothFiles()
    {
        QString ownDisplay;
        std::unique_ptr<QProcess> xvfb = startXvfb(ownDisplay);
        QVERIFY(xvfb);
        const QString shared = std::exchange(m_display, ownDisplay);
        QTemporaryDir dir;
        QTemporaryDir runtime;
        std::unique_ptr<QProcess> program = startInFolder(dir, runtime);
        QString window;
        const bool shown = waitForMainWindow(window);
        m_display = shared;
        QVERIFY(shown);
        xvfb->kill();
        QVERIFY(xvfb->waitForFinished(5000));
        QVERIFY(program->waitForFinished(15000));
        checkWrittenFiles(dir);
    }

    // The settings dialog's colour reaches the main window when it comes back, and the
    // settings file when the program ends.
    void settingsColourReachesTheWindowAndTheFile()
    {
        QVERIFY2(!QStandardPaths::findExecutable("xwd").isEmpty(), "xwd is missing");
        QTemporaryDir dir;
        QTemporaryDir runtime;
        std::unique_ptr<QProcess> program = startInFolder(dir, runtime);
        QString window;
        QVERIFY(waitForMainWindow(window));
        // The strip between the Small and LastYear tabs shows the window's background.
        const QPoint background(309, 8);
        QVERIFY(waitForPixel(window, background, QColor(0, 0, 0x80))); // navy

        // Setting: left 3075, top 20, 675 x 220 twips.
        QCOMPARE(click(window, (3075 + 675 / 2) / 15, (20 + 220 / 2) / 15), 0);
        QString dialog;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList ids = windows("^VELDA-SET$");
                if (ids.size() == 1)
                    dialog = ids.first();
                return !dialog.isEmpty();
            },
            10000));
        QVERIFY(QTest::qWaitFor([&] { return windows("^VELDA  \\[").isEmpty(); }, 10000));
        // Red: the option's round mark at 465, 5955 twips (working area, frame, option).
        QCOMPARE(click(dialog, 465 / 15 + 6, (5955 + 225 / 2) / 15), 0);
        // The dialog's right margin turns maroon at once.
        QVERIFY(waitForPixel(dialog, QPoint(614, 200), QColor(0x80, 0, 0)));
        // Close: left 6765, top 510, 2130 x 270 twips.
        QCOMPARE(click(dialog, (6765 + 2130 / 2) / 15, (510 + 270 / 2) / 15), 0);
        QVERIFY(waitForMainWindow(window));
        QVERIFY(waitForPixel(window, background, QColor(0x80, 0, 0)));

        // Close the program.
        QCOMPARE(click(window, (8325 + 675 / 2) / 15, (20 + 220 / 2) / 15), 0);
        QVERIFY(program->waitForFinished(15000));
        QCOMPARE(program->exitCode(), 0);
        QVERIFY(readAll(dir.filePath("velda.ini")).contains("basecolor=Red\r\n"));
    }

private:
    // A virtual X server on a free display, which it picks itself and tells; null on failure.
    static std::unique_ptr<QProcess> startXvfb(QString &display)
    {
        auto xvfb = std::make_unique<QProcess>();
        xvfb->start("Xvfb",
                    {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        if (!xvfb->waitForStarted(5000) ||
            !QTest::qWaitFor([&] { return xvfb->canReadLine(); }, 10000))
            return nullptr;
        const QByteArray number = xvfb->readLine().trimmed();
        if (number.isEmpty())
            return nullptr;
        display = ":" + QString::fromLatin1(number);
        return xvfb;
    }

    // A portable copy: the program's folder is the executable's when velda.ini is there.
    // fileSizeLimit, when not 0, is the largest file in bytes the program may write.
    std::unique_ptr<QProcess> startInFolder(const QTemporaryDir &dir, const QTemporaryDir &runtime,
                                            rlim_t fileSizeLimit = 0)
    {
        const QString exe = dir.filePath("velda");
        if (!QFile::exists(exe)) {
            QFile::copy(QStringLiteral(VELDA_BINARY_DIR "/velda"), exe);
            writeFile(dir.filePath("velda.ini"), "[VELDA]\r\nstartsmall=Note Style\r\nTop=0\r\n"
                                                 "Left=0\r\nVELDATITLE=e2e\r\n");
            writeFile(dir.filePath("velda.txt"), Schedule);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_DATA_HOME", runtime.path()); // never the user's own folder
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(dir.path());
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        if (fileSizeLimit) {
            p->setChildProcessModifier([fileSizeLimit] {
                std::signal(SIGXFSZ, SIG_DFL);
                const rlimit l{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &l);
            });
        }
        p->start(exe, {});
        p->waitForStarted(5000);
        return p;
    }

    bool waitForMainWindow(QString &window)
    {
        return QTest::qWaitFor(
            [&] {
                const QStringList ids = windows("^VELDA  \\[");
                if (ids.size() == 1)
                    window = ids.first();
                return !window.isEmpty();
            },
            15000);
    }

    static void checkWrittenFiles(const QTemporaryDir &dir)
    {
        QCOMPARE(readAll(dir.filePath("velda.txt")), Saved);
        const QByteArray ini = readAll(dir.filePath("velda.ini"));
        for (const char *line :
             {"Top= 0\r\n", "Left= 0\r\n", "VELDATITLE=e2e\r\n", "DATAFILE=velda.txt\r\n",
              "TEL-FILE=vdphon.txt\r\n", "beforetime=5\r\n", "startsmall=Note Style\r\n"})
            QVERIFY2(ini.contains(line), line);
    }

    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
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

    int click(const QString &window, int x, int y) const
    {
        return xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y),
                        "click", "1"});
    }

    // Waits until the window shows the colour at p (window coordinates).
    bool waitForPixel(const QString &window, QPoint p, const QColor &expected) const
    {
        QColor seen;
        const bool ok = QTest::qWaitFor(
            [&] {
                seen = pixelOf(window, p);
                return seen == expected;
            },
            10000);
        if (!ok)
            qWarning("pixel %d,%d is %s, not %s", p.x(), p.y(), qPrintable(seen.name()),
                     qPrintable(expected.name()));
        return ok;
    }

    // One pixel of a window, from its X window dump (a TrueColor image of 24 or 32 bits).
    QColor pixelOf(const QString &window, QPoint p) const
    {
        QProcess xwd;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        xwd.setProcessEnvironment(env);
        xwd.start("xwd", {"-silent", "-id", window});
        if (!xwd.waitForFinished(10000) || xwd.exitCode() != 0)
            return {};
        const QByteArray dump = xwd.readAllStandardOutput();
        // The header: 25 big-endian 32-bit fields, then the window name, then the colour map.
        auto field = [&](int i) -> quint32 {
            if (dump.size() < 4 * (i + 1))
                return 0;
            return qFromBigEndian<quint32>(dump.constData() + 4 * i);
        };
        const quint32 headerSize = field(0), width = field(4), height = field(5),
                      byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                      redMask = field(14), greenMask = field(15), blueMask = field(16),
                      colours = field(19);
        if (bitsPerPixel != 32 || quint32(p.x()) >= width || quint32(p.y()) >= height)
            return {};
        const qsizetype at = qsizetype(headerSize) + 12 * qsizetype(colours) +
                             qsizetype(bytesPerLine) * p.y() + 4 * p.x();
        if (at + 4 > dump.size())
            return {};
        const quint32 v = byteOrder == 0 ? qFromLittleEndian<quint32>(dump.constData() + at)
                                         : qFromBigEndian<quint32>(dump.constData() + at);
        auto part = [v](quint32 mask) {
            return mask ? int((v & mask) >> qCountTrailingZeroBits(mask)) : 0;
        };
        return QColor(part(redMask), part(greenMask), part(blueMask));
    }

    // The visible windows whose title matches the pattern.
    QStringList windows(const QString &pattern) const
    {
        QByteArray out;
        xdotool({"search", "--onlyvisible", "--name", pattern}, &out);
        return QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<QProcess> m_xvfb;
    QString m_display;
};

VELDA_REGISTER_TEST(ProgramEndToEndTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_program_e2e.moc"
