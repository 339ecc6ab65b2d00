/*
 * Starts the velda-tool program as a child process and checks its exit status, what it prints and
 * the files it leaves, mostly against golden files under VELDA_TEST_DATA. The plain commands go
 * through run(), while the failure tests first put the child under a file size limit or on a tiny
 * file system. Status 0 stands for success, 1 for a schedule with faults and 2 for bad arguments
 * or files that cannot be read or written. The last test builds an installed tree in a temporary
 * folder to see how the helper program is found.
 */
#include "fakes/programrun.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// 5000 entries of one day: a file well past the small size limits of the tests below.
QByteArray bigSchedule()
{
    // A record takes 21 bytes plus the digits of its number, which makes 123,890 bytes in all
    // against limits of 8 KB and 16 KB. The numbers also keep the texts distinct.
    QByteArray big;
    for (int i = 0; i < 5000; ++i)
        big += "\"2024/05/02\",\"a\",\"" + QByteArray::number(i) + "\"\r\n";
    return big;
}

const QString &Tool = programrun::VeldaTool;
QString golden(const char *name)
{
    return QStringLiteral(VELDA_TEST_DATA "/schedule/") + name;
}

using testfiles::readAll;

using programrun::Run;

// A test that must prepare the child first passes its own QProcess, as the file size test does;
// otherwise a local one serves for this single call.
Run run(const QStringList &args, QProcess *p = nullptr)
{
    QProcess own;
    return programrun::runWith(p ? *p : own, Tool, args);
}
} // namespace

class TestVeldaTool : public QObject
{
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void normalize();
    void day();
    void holidays();
    void badArguments_data();
    void badArguments();
    void normalizeFailingHalfWayKeepsOldFile();
    void fullDiskIsReportedWithTheSystemsReason();
    void exchangeCommandsRunFromTheHelperFolder();
};

void TestVeldaTool::check_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("clean") << golden("roundtrip.txt") << 0 << QStringList{};
    QTest::newRow("odd records") << golden("odd.txt") << 1
                                 << QStringList{"odd.txt:2: date field",
                                                "odd.txt:3: item field longer",
                                                "odd.txt:4: date field",
                                                "odd.txt:6: incomplete last record"};
    QTest::newRow("damaged lines") << golden("damaged.txt") << 1
                                   << QStringList{"damaged.txt:1: quote not closed",
                                                  "damaged.txt:3: not three fields",
                                                  "damaged.txt:5: not three fields",
                                                  "damaged.txt:6: text after a closing quote",
                                                  "damaged.txt:7: fields of one entry are spread",
                                                  "damaged.txt:9: quote not closed"};
    QTest::newRow("old date") << golden("unsorted.txt") << 1
                              << QStringList{"unsorted.txt:2: old date form"};
}

void TestVeldaTool::check()
{
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QStringList, reported);
    const Run r = run({"check", file});
    QCOMPARE(r.status, status);
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // A failed QCOMPARE leaves the function, so lines[i] below stays in range. Reports must come
    // in the order of the rows, but each is matched as a substring, so a folder in front of the
    // file name does no harm.
    QCOMPARE(lines.size(), reported.size() + 1); // and the summary
    for (qsizetype i = 0; i < reported.size(); ++i)
        QVERIFY2(lines[i].contains(reported[i]), qPrintable(lines[i]));
}

void TestVeldaTool::normalize()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    QCOMPARE(run({"normalize", golden("unsorted.txt"), out}).status, 0);
    QCOMPARE(readAll(out), readAll(golden("unsorted-normalized.txt")));
}

void TestVeldaTool::day()
{
    const Run r = run({"day", golden("roundtrip.txt"), "2024/05/02"});
    QCOMPARE(r.status, 0);
    // Items are blank-filled to 8 bytes of CP932, two for each of these characters: ポスト gets two
    // blanks, 会議会議 none. The second bytes of ソ and ポ are those of a backslash and "|", so
    // splitting byte by byte would break these rows. The rows follow the items, not the times.
    QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("        |\n"
                                                      "ポスト  |PM1:00 a,b,c\n"
                                                      "会議会議|PM5:00 ソ|ポ\n"
                                                      "表計算  |PM3:05 \"X\" 社へ\n"));
    // A day without entries prints nothing at all, not even a message.
    QCOMPARE(run({"day", golden("roundtrip.txt"), "2024/05/04"}).out, QByteArray());
}

void TestVeldaTool::holidays()
{
    const Run r = run({"holidays", "2019"});
    QCOMPARE(r.status, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    // 2019 has extra days: the one-off 05/01, and 11/04 because 11/03 fell on a Sunday. It has no
    // holiday in December, so 11/23 comes last.
    QCOMPARE(lines.size(), 22);
    QCOMPARE(lines.first(), QString("2019/01/01 元日"));
    QVERIFY(lines.contains("2019/05/01 天皇の即位の日"));
    QVERIFY(lines.contains("2019/11/04 振替休日"));
    QCOMPARE(lines.last(), QString("2019/11/23 勤労感謝の日"));
    QVERIFY(r.err.isEmpty());
}

void TestVeldaTool::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"list", golden("roundtrip.txt")};
    QTest::newRow("check without file") << QStringList{"check"};
    QTest::newRow("normalize without output") << QStringList{"normalize", golden("roundtrip.txt")};
    QTest::newRow("bad date") << QStringList{"day", golden("roundtrip.txt"), "2024/5/2x"};
    QTest::newRow("holidays without year") << QStringList{"holidays"};
    QTest::newRow("holidays of no year") << QStringList{"holidays", "20x6"};
    QTest::newRow("unreadable check") << QStringList{"check", "/nonexistent/v.txt"};
    QTest::newRow("unreadable day") << QStringList{"day", "/nonexistent/v.txt"};
    // Nothing can be created below a regular file, whoever runs the test, so this row does not
    // depend on permissions.
    QTest::newRow("unwritable output")
        << QStringList{"normalize", golden("roundtrip.txt"), golden("roundtrip.txt") + "/x.txt"};
    // Through the exchange program, with the arguments it is handed.
    QTest::newRow("export-ics without output")
        << QStringList{"export-ics", golden("roundtrip.txt")};
    // The missing --week is noticed before either path is opened.
    QTest::newRow("print without week")
        << QStringList{"print", golden("roundtrip.txt"), "/nonexistent/w.pdf"};
    QTest::newRow("unreadable export-ics")
        << QStringList{"export-ics", "/nonexistent/v.txt", "/nonexistent/v.ics"};
}

void TestVeldaTool::badArguments()
{
    QFETCH(QStringList, args);
    const Run r = run(args);
    QCOMPARE(r.status, 2);
    QVERIFY(!r.err.isEmpty());
}

void TestVeldaTool::normalizeFailingHalfWayKeepsOldFile()
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.txt");
    QVERIFY(testfiles::writeAll(in, bigSchedule()));
    // The output exists beforehand with known content, so the last comparison shows whether the
    // failed run touched it.
    const QString out = dir.filePath("out.txt");
    QVERIFY(QFile::copy(golden("roundtrip.txt"), out));
    // The child may write at most 8 KB per file; crossing the limit must not kill it.
    QProcess p;
    // Runs in the child between fork and exec, and both settings survive the exec. An ignored
    // signal would be inherited too, so SIG_DFL makes the tool itself responsible for surviving
    // SIGXFSZ, whose default action kills.
    p.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit l{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &l);
    });
    const Run r = run({"normalize", in, out}, &p);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("File too large"), r.err.constData());
    QCOMPARE(readAll(out), readAll(golden("roundtrip.txt")));
}

void TestVeldaTool::fullDiskIsReportedWithTheSystemsReason()
{
    if (QStandardPaths::findExecutable("unshare").isEmpty())
        QSKIP("unshare is not installed");
    QTemporaryDir dir;
    const QString in = dir.filePath("in.txt");
    QVERIFY(testfiles::writeAll(in, bigSchedule()));
    const QString disk = dir.filePath("disk");
    QVERIFY(QDir().mkdir(disk));
    // A 16 KB file system of its own, in a mount namespace of the child only.
    QProcess p;
    // After the script, "sh" becomes $0, disk $1, Tool $2 and in $3. The exec puts the tool in the
    // shell's place, so its exit code arrives unchanged, while 99 marks a failed mount.
    p.start("unshare", {"-r", "-m", "sh", "-c",
                        "mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 99; exec \"$2\" "
                        "normalize \"$3\" \"$1/out.txt\"",
                        "sh", disk, Tool, in});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    // Either sign means that the system refuses the namespace or the mount, which says nothing
    // about the tool, so the test is skipped rather than failed.
    if (p.exitCode() == 99 || err.startsWith("unshare:"))
        QSKIP("no private mount namespace here");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(err.contains("No space left on device"), err.constData());
}

VELDA_REGISTER_TEST(TestVeldaTool)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_veldatool.moc"

// The commands that exchange files with other programs run in velda-tool-exchange, which an
// installed velda-tool finds in ../libexec/velda from where it lies, also when it is started
// through a link from elsewhere; without it, it says so.
void TestVeldaTool::exchangeCommandsRunFromTheHelperFolder()
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("usr/bin"), helpers = dir.filePath("usr/libexec/velda");
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(helpers) && QDir().mkpath(dir.filePath("home")));
    QVERIFY(QFile::copy(Tool, bin + "/velda-tool"));
    // The link lies outside usr, so a search relative to the link's own folder would not reach the
    // helper.
    const QString link = dir.filePath("home/velda-tool");
    QVERIFY(QFile::link(bin + "/velda-tool", link));
    const QString ics = dir.filePath("out.ics");
    const QStringList exportArgs{"export-ics", golden("roundtrip.txt"), ics};

    Run r = programrun::run(link, exportArgs);
    QCOMPARE(r.status, 2);
    // The message must name the path under the real usr folder, which shows that the link was
    // resolved.
    QVERIFY2(r.err.contains("cannot start " + QFile::encodeName(helpers) +
                            "/velda-tool-exchange: No such file or directory"),
             r.err.constData());
    QVERIFY(!QFile::exists(ics));
    // The reading commands need no helper.
    QCOMPARE(programrun::run(link, {"holidays", "2027"}).status, 0);

    // The helper's arrival is the only change between the two export runs.
    QVERIFY(QFile::copy(QFileInfo(Tool).dir().filePath("velda-tool-exchange"),
                        helpers + "/velda-tool-exchange"));
    r = programrun::run(link, exportArgs);
    QCOMPARE(r.status, 0);
    QVERIFY(readAll(ics).startsWith("BEGIN:VCALENDAR"));
}
