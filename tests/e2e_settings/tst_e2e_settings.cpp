// The real program's placing of its windows and choice of its folder: faults that only a real
// window system (with its frames) and the real executable in a real folder show.
#include "fakes/testsuite.h"
#include "fakes/xsession.h"
#include "forms/setform.h"
#include "forms/weekform.h"

#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <optional>

namespace {

const QByteArray Settings = "startsmall=Note Style\r\nDATAFILE=velda.txt\r\n";

// A window's inside on the screen, from xwininfo ("Absolute upper-left X:  10", ...,
// "Width: 640", "Height: 480"; xdotool counts a frame's offset twice).
QRect insideOf(const XSession &x, const QString &window)
{
    const QString out = QString::fromLatin1(x.run("xwininfo", {"-id", window}));
    auto field = [&](const char *name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)")).match(out);
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const auto left = field("Absolute upper-left X"), top = field("Absolute upper-left Y");
    const auto width = field("Width"), height = field("Height");
    if (!left || !top || !width || !height)
        return {};
    return QRect(*left, *top, *width, *height);
}

// The top left corner of a window's frame: its inside less the frame's left and top
// (_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom).
QPoint frameOf(const XSession &x, const QString &window)
{
    const QByteArray line = x.run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
    const QList<QByteArray> parts = line.mid(line.indexOf('=') + 1).split(',');
    if (parts.size() != 4)
        return {-100000, -100000};
    return insideOf(x, window).topLeft() -
           QPoint(parts[0].trimmed().toInt(), parts[2].trimmed().toInt());
}

// The window stands framed where the window manager put it: shown, with its frame's top left
// at `frame`.
bool framedAt(const XSession &x, const QString &window, QPoint frame)
{
    return x.run("xwininfo", {"-id", window}).contains("Map State: IsViewable") &&
           frameOf(x, window) == frame;
}

// What a failed wait for framedAt says: where the window's frame stands instead.
QString framedElsewhere(const XSession &x, const QString &window, const char *what, QPoint frame)
{
    const QPoint at = frameOf(x, window);
    return QStringLiteral("%1 framed at %2,%3, not %4,%5")
        .arg(QLatin1String(what))
        .arg(at.x())
        .arg(at.y())
        .arg(frame.x())
        .arg(frame.y());
}

} // namespace

class SettingsEndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    // Under a window manager the main window comes back framed where the dialog was framed,
    // each time, and velda.ini gets that place.
    void dialogCloseKeepsTheFrameWhereTheDialogWas()
    {
        if (!XSession::toolsPresent())
            QSKIP("Xvfb and xdotool are needed");
        XSession x;
        x.setLayout(WeekForm::layout());
        const FormPoints setForm(SetForm::layout());
        QVERIFY(x.startServer());
        QVERIFY2(x.startWindowManager(), "openbox is missing");
        QVERIFY(x.startProgram(Settings + "Top= 1500\r\nLeft= 3000\r\n"));
        QString main = x.waitForMainWindow();
        QVERIFY(!main.isEmpty());
        // Framed where velda.ini puts its frame: 3000, 1500 twips.
        QPoint expected(3000 / 15, 1500 / 15);
        QVERIFY(QTest::qWaitFor([&] { return framedAt(x, main, expected); }, 10000));

        for (int round = 0; round < 3; ++round) {
            QVERIFY(x.click("Label26", main)); // Setting
            const QString dialog = x.waitForWindow("^VELDA-SET$", 10000);
            QVERIFY(!dialog.isEmpty());
            QVERIFY(QTest::qWaitFor([&] { return x.windows("^VELDA  \\[").isEmpty(); }, 10000));
            // It opens where the main window was.
            QVERIFY2(QTest::qWaitFor([&] { return framedAt(x, dialog, expected); }, 10000),
                     qPrintable(framedElsewhere(x, dialog, "dialog", expected)));
            if (round == 0) {
                // The user moves the dialog first.
                QCOMPARE(x.xdotool({"windowmove", "--sync", dialog, "240", "180"}), 0);
                QVERIFY(QTest::qWaitFor(
                    [&] { return insideOf(x, dialog).topLeft() == QPoint(240, 180); }, 10000));
                expected = frameOf(x, dialog);
            }

            QVERIFY(x.click(setForm, "Command3", dialog)); // Close
            main = x.waitForMainWindow();
            QVERIFY(!main.isEmpty());
            QVERIFY2(QTest::qWaitFor([&] { return framedAt(x, main, expected); }, 10000),
                     qPrintable(framedElsewhere(x, main, "main window", expected)));
        }

        QVERIFY(x.click("Label15", main)); // Close
        QVERIFY(
            QTest::qWaitFor([&] { return x.program().state() == QProcess::NotRunning; }, 15000));
        const QByteArray ini = x.readFile("velda.ini");
        QVERIFY2(ini.contains("Top= " + QByteArray::number(expected.y() * 15) + "\r\n"), ini);
        QVERIFY2(ini.contains("Left= " + QByteArray::number(expected.x() * 15) + "\r\n"), ini);

        // The next start frames the window there again.
        QProcess *again = x.startCopy();
        QVERIFY(again);
        main = x.waitForMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return framedAt(x, main, expected); }, 10000));
    }

    // A place stored for a larger screen, or by hand: the window comes up with its command
    // strip on the screen, and Close there works.
    void storedPlaceOffTheScreen_data()
    {
        QTest::addColumn<QByteArray>("place");
        QTest::newRow("far right and below") << QByteArray("Top=20000\r\nLeft=30000\r\n");
        QTest::newRow("above and to the left") << QByteArray("Top=-9000\r\nLeft=-12000\r\n");
        QTest::newRow("strip cut by the right edge") << QByteArray("Top=300\r\nLeft=13000\r\n");
    }
    void storedPlaceOffTheScreen()
    {
        QFETCH(QByteArray, place);
        if (!XSession::toolsPresent())
            QSKIP("Xvfb and xdotool are needed");
        XSession x;
        x.setLayout(WeekForm::layout());
        QVERIFY(x.startServer());
        QVERIFY(x.startProgram(Settings + place));
        const QString main = x.waitForMainWindow();
        QVERIFY(!main.isEmpty());
        const QRect inside = insideOf(x, main);
        // New (left 255) to Close (right edge 9000), top 10 to 240, on the 1280 x 1024 screen.
        const QRect strip(inside.x() + 255 / 15, inside.y() + 10 / 15, (9000 - 255) / 15, 230 / 15);
        QVERIFY2(QRect(0, 0, 1280, 1024).contains(strip),
                 qPrintable(QStringLiteral("strip at %1,%2").arg(strip.x()).arg(strip.y())));
        QVERIFY(x.click("Label15", main)); // Close
        QVERIFY(
            QTest::qWaitFor([&] { return x.program().state() == QProcess::NotRunning; }, 15000));
    }

    // The real executable decides where its files go: beside it in a folder the user can
    // write, velda.ini or not; never in the build tree it was built in.
    void programFolderOfTheRealExecutable()
    {
        QTemporaryDir copy, data;
        const QString exe = copy.filePath("velda");
        QVERIFY(QFile::copy(QStringLiteral(VELDA_BINARY_DIR "/velda"), exe));
        QVERIFY(QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner));
        QFile schedule(copy.filePath("velda.txt"));
        QVERIFY(schedule.open(QIODevice::WriteOnly));
        schedule.close();
        auto folderOf = [&](const QString &program) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_DATA_HOME", data.path());
            p.setProcessEnvironment(env);
            p.start(program, {"--print-program-folder"});
            p.waitForFinished(10000);
            return QFileInfo(QString::fromLocal8Bit(p.readAllStandardOutput().trimmed()))
                .canonicalFilePath();
        };
        QCOMPARE(folderOf(exe), QFileInfo(copy.path()).canonicalFilePath());
        QCOMPARE(folderOf(QStringLiteral(VELDA_BINARY_DIR "/velda")),
                 QFileInfo(data.path()).canonicalFilePath() + QStringLiteral("/velda"));
        QVERIFY(!QFileInfo::exists(copy.filePath("velda.ini")));
    }
};

VELDA_REGISTER_TEST(SettingsEndToEndTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_e2e_settings.moc"
