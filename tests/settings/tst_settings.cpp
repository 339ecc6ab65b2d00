/*
 * Tests the settings from file to object and back: defaults, stored values, exact saved bytes,
 * refused file names, the choice of the program's folder and the window colours. init gives each
 * test function and each data row a new temporary folder, so no row sees the velda.ini of another.
 * The usual path is raw bytes written to iniPath(), LoadSettings, a check of the members, then
 * SaveSettings and a check of the file. LoadSettings sets settingsPath, which SaveSettings and
 * ReadWindowPosition use afterwards, so a test must load or set that path before it calls them.
 */
#include "base/cp932.h"
#include "fakes/testsuite.h"
#include "settings/filenamecheck.h"
#include "settings/programfolder.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The marker text keeps a missing file from looking like an empty one in a comparison.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// Reads an expected file from the test data folder. VELDA_TEST_DATA must be a string literal,
// because it is joined with "/" at compile time. A wrong name gives the "<no file>" marker, which
// then shows in the failed comparison.
QByteArray golden(const char *name)
{
    return readBytes(QStringLiteral(VELDA_TEST_DATA "/") + QLatin1String(name));
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString folder() const { return m_dir->path(); }
    QString iniPath() const { return m_dir->filePath(QStringLiteral("velda.ini")); }

private slots:
    // Qt Test calls init before each data row as well. Assigning the new folder destroys the old
    // QTemporaryDir, which deletes its files.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void noFileGivesDefaults()
    {
        Settings s;
        // Left over from an earlier use of the object, these two must not survive the load:
        // without a file, members go to their defaults and not to what they held before.
        s.smallClockMode = 1;
        s.DATAFILE = "stale.txt";
        LoadSettings(s, folder());
        QCOMPARE(s.settingsPath, iniPath());
        QCOMPARE(s.Top, 0);
        QCOMPARE(s.Left, 0);
        QCOMPARE(s.VELDATITLE, QByteArray());
        QCOMPARE(s.DATAFILE, QByteArray("velda.txt"));
        QCOMPARE(s.telFile, QByteArray("vdphon.txt"));
        QCOMPARE(s.CATEGORYFILE, QByteArray("vditem.txt"));
        QCOMPARE(s.TELline, QByteArray("Pulse"));
        QCOMPARE(s.TELcom, QByteArray("COM1"));
        QCOMPARE(s.STARTNO, QByteArray());
        QCOMPARE(s.SmallPosition, QByteArray("left"));
        QCOMPARE(s.beforetime, 5);
        QCOMPARE(s.alarmfile, QByteArray("ding.wav"));
        QCOMPARE(s.clockset, QByteArray("ON"));
        QCOMPARE(s.clockfile, QByteArray("ding.wav"));
        QCOMPARE(s.basecolor, QByteArray("Blue"));
        QCOMPARE(s.startsmall, QByteArray("Note Style"));
        QCOMPARE(s.smallClockMode, 0);
        QVERIFY(!QFile::exists(iniPath())); // reading creates nothing
    }

    void readsEveryKey()
    {
        // 表 is 95 5C and ソ is 83 5C, so the title holds two backslash bytes that are second halves
        // of characters. They must pass through load and save as they are.
        const QByteArray title = cp932::fromUnicode(QStringLiteral("表ソ予定")).value();
        // No value here equals its default, so a key that is not read fails its check below. Most
        // keys are spelled like their members; TEL-FILE, which fills telFile, is not.
        writeBytes(iniPath(), "[VELDA]\r\nTop= 1200\r\nLeft=-300\r\nVELDATITLE=" + title +
                                  "\r\nDATAFILE=/data/my.txt\r\nTEL-FILE=tel.txt\r\n"
                                  "CATEGORYFILE=cat.txt\r\nTELline=Tone\r\nTELcom=COM3\r\n"
                                  "STARTNO=0\r\nSmallPosition=right\r\nbeforetime=10\r\n"
                                  "alarmfile=a.wav\r\nclockset=OFF\r\nclockfile=c.wav\r\n"
                                  "basecolor=Green\r\nstartsmall=Small Clock\r\n");
        Settings s;
        LoadSettings(s, folder());
        QCOMPARE(s.Top, 1200);
        QCOMPARE(s.Left, -300);
        QCOMPARE(s.VELDATITLE, title);
        QCOMPARE(s.DATAFILE, QByteArray("/data/my.txt"));
        QCOMPARE(s.telFile, QByteArray("tel.txt"));
        QCOMPARE(s.CATEGORYFILE, QByteArray("cat.txt"));
        QCOMPARE(s.TELline, QByteArray("Tone"));
        QCOMPARE(s.TELcom, QByteArray("COM3"));
        QCOMPARE(s.STARTNO, QByteArray("0"));
        QCOMPARE(s.SmallPosition, QByteArray("right"));
        QCOMPARE(s.beforetime, 10);
        QCOMPARE(s.alarmfile, QByteArray("a.wav"));
        QCOMPARE(s.clockset, QByteArray("OFF"));
        QCOMPARE(s.clockfile, QByteArray("c.wav"));
        QCOMPARE(s.basecolor, QByteArray("Green"));
        QCOMPARE(s.startsmall, QByteArray("Small Clock"));

        // A second load and save gives the same bytes.
        QVERIFY(SaveSettings(s, true, s.Top, s.Left));
        // The first save may still tidy the text written by hand above, such as the missing blank
        // in "Left=-300". What must hold is that a second round changes nothing more.
        const QByteArray once = readBytes(iniPath());
        Settings again;
        LoadSettings(again, folder());
        QVERIFY(SaveSettings(again, true, again.Top, again.Left));
        QCOMPARE(readBytes(iniPath()), once);
        QVERIFY(once.contains("VELDATITLE=" + title + "\r\n"));
    }

    void longValues_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("expected");
        // 11 + 150 + 10 = 171 bytes, well past the 98 at which the title is cut. File names are
        // exempt from that cut, since a shortened path would name another file.
        const QByteArray longPath = "/home/user/" + QByteArray(150, 'd') + "/velda.txt";
        QTest::newRow("title cut to 98")
            << QByteArray("VELDATITLE") << QByteArray(120, 'x') << QByteArray(98, 'x');
        // The 98th byte would start a double-byte character: the cut stops before it.
        QTest::newRow("cut never splits a double-byte character")
            << QByteArray("STARTNO") << QByteArray(97, 's') + "\x95\x5C" << QByteArray(97, 's');
        // The temporary byte array holding the row name lives until the end of the statement, and
        // newRow keeps its own copy of the text.
        for (const char *key : {"DATAFILE", "TEL-FILE", "CATEGORYFILE", "alarmfile", "clockfile"})
            QTest::newRow(QByteArray(key).append(" read whole").constData())
                << QByteArray(key) << longPath << longPath;
        QTest::newRow("file name with a double-byte character at byte 98")
            << QByteArray("DATAFILE") << QByteArray(97, 'd') + "\x95\x5C"
            << QByteArray(97, 'd') + "\x95\x5C";
    }
    void longValues()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, expected);
        writeBytes(iniPath(), "[VELDA]\r\n" + key + "=" + stored + "\r\n");
        Settings s;
        LoadSettings(s, folder());
        QByteArray got;
        // Links each key in the file to the member it fills. A key not listed here leaves got
        // empty, so a row for a new key needs a pair of its own.
        for (const auto &[name, value] :
             {std::pair{"VELDATITLE", &s.VELDATITLE}, std::pair{"STARTNO", &s.STARTNO},
              std::pair{"DATAFILE", &s.DATAFILE}, std::pair{"TEL-FILE", &s.telFile},
              std::pair{"CATEGORYFILE", &s.CATEGORYFILE}, std::pair{"alarmfile", &s.alarmfile},
              std::pair{"clockfile", &s.clockfile}})
            if (key == name)
                got = *value;
        QCOMPARE(got, expected);
        // Written back whole, so the next start reads the same name.
        QVERIFY(SaveSettings(s, false, 0, 0));
        // The line ends on both sides tie the match to a whole line: the key cannot be the tail of
        // a longer one, and nothing may follow the value.
        QVERIFY(readBytes(iniPath()).contains("\r\n" + key + "=" + expected + "\r\n"));
    }

    // What one start reads, the next start reads again after the save in between, and the
    // file stays as that save wrote it.
    void valuesReadBackAfterASave_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("expected");
        // The value is 99 bytes, and a cut to 98 leaves a blank at its end. The next read would
        // trim that blank, so the first load must drop it too, or the two starts would differ.
        QTest::newRow("cut that ends in a blank")
            << QByteArray("VELDATITLE") << QByteArray(97, 'A') + " B" << QByteArray(97, 'A');
        // One load takes off the outer pair and leaves 'x' with its single quotes. Saved bare, the
        // next load would take those off as well, so the save has to protect them.
        QTest::newRow("quotes inside quotes")
            << QByteArray("VELDATITLE") << QByteArray("\"'x'\"") << QByteArray("'x'");
        // Blanks at the ends are trimmed when read without quotes, so the save must put quotes
        // around such a value again.
        QTest::newRow("blanks inside quotes")
            << QByteArray("STARTNO") << QByteArray("\" a \"") << QByteArray(" a ");
        QTest::newRow("file name with a leading blank")
            << QByteArray("DATAFILE") << QByteArray("\" my.txt\"") << QByteArray(" my.txt");
    }
    void valuesReadBackAfterASave()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, expected);
        // Returns a reference to the member of the object passed in. Keys other than VELDATITLE
        // and STARTNO fall through to DATAFILE, so a row with another key needs a branch here.
        auto valueOf = [&key](Settings &s) -> QByteArray & {
            return key == "VELDATITLE" ? s.VELDATITLE : key == "STARTNO" ? s.STARTNO : s.DATAFILE;
        };
        writeBytes(iniPath(), "[VELDA]\r\n" + key + "=" + stored + "\r\n");
        Settings first;
        LoadSettings(first, folder());
        QCOMPARE(valueOf(first), expected);
        QVERIFY(SaveSettings(first, false, 0, 0));
        const QByteArray once = readBytes(iniPath());
        Settings second;
        LoadSettings(second, folder());
        QCOMPARE(valueOf(second), expected);
        QVERIFY(SaveSettings(second, false, 0, 0));
        // Equal bytes show that protecting a value does not add more quotes with each save.
        QCOMPARE(readBytes(iniPath()), once);
    }

    void fileNameWithNulGetsDefault_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("def");
        QTest::newRow("DATAFILE") << QByteArray("DATAFILE") << QByteArray("velda.txt");
        QTest::newRow("TEL-FILE") << QByteArray("TEL-FILE") << QByteArray("vdphon.txt");
        QTest::newRow("CATEGORYFILE") << QByteArray("CATEGORYFILE") << QByteArray("vditem.txt");
        QTest::newRow("alarmfile") << QByteArray("alarmfile") << QByteArray("ding.wav");
        QTest::newRow("clockfile") << QByteArray("clockfile") << QByteArray("ding.wav");
    }
    // Passed to the system as a C string, a name ends at its NUL, so another file would be opened
    // than the one stored. refuseUnusableFileNames puts the default in place of such a name and
    // returns its key and that default.
    void fileNameWithNulGetsDefault()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, def);
        // The title is no file name: a NUL there is left alone.
        writeBytes(iniPath(), "[VELDA]\r\n" + key + "=mine.dat" + QByteArray(1, '\0') +
                                  "x\r\nVELDATITLE=a" + QByteArray(1, '\0') + "b\r\n");
        Settings s;
        LoadSettings(s, folder());
        const QList<RefusedFileName> refused = refuseUnusableFileNames(s);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused[0].key, key);
        QCOMPARE(refused[0].defaultValue, def);
        for (const QByteArray &v :
             {s.DATAFILE, s.telFile, s.CATEGORYFILE, s.alarmfile, s.clockfile})
            QVERIFY(!v.contains('\0'));
        // The length is given because the literal alone would end at the NUL and leave just "a".
        QCOMPARE(s.VELDATITLE, QByteArray("a\0b", 3));
        // The first call already replaced the name in s, so a second one has nothing to refuse.
        QVERIFY(refuseUnusableFileNames(s).isEmpty());
    }

    void beforetime_data()
    {
        QTest::addColumn<QByteArray>("line"); // the whole line of the file, or empty for none
        QTest::addColumn<int>("before");      // the value before loading
        QTest::addColumn<int>("expected");
        // An empty line text adds a blank line to the section, so the key is missing and the
        // default applies.
        QTest::newRow("missing: default 5") << QByteArray() << 0 << 5;
        QTest::newRow("7.5 rounds to 8") << QByteArray("beforetime=7.5") << 0 << 8;
        // Halves go to the even neighbour: 7.5 and 8.5 both give 8, where rounding halves up would
        // give 9 for the second.
        QTest::newRow("8.5 rounds to even 8") << QByteArray("beforetime=8.5") << 0 << 8;
        QTest::newRow("6.5 rounds to even 6") << QByteArray("beforetime=6.5") << 0 << 6;
        QTest::newRow("6.51 rounds up") << QByteArray("beforetime=6.51") << 0 << 7;
        QTest::newRow("-2.5 rounds to even -2") << QByteArray("beforetime=-2.5") << 0 << -2;
        // Starting from 9 shows that the 0 comes from the load and is not a value left standing.
        // It is not the default 5 either: that is for a missing key.
        QTest::newRow("letters give 0") << QByteArray("beforetime=abc") << 9 << 0;
        QTest::newRow("empty gives 0") << QByteArray("beforetime=") << 9 << 0;
        QTest::newRow("number at the start") << QByteArray("beforetime=12min") << 0 << 12;
        QTest::newRow("quoted") << QByteArray("beforetime=\"3\"") << 0 << 3;
        QTest::newRow("exponent") << QByteArray("beforetime=1e1") << 0 << 10;
        QTest::newRow("fraction alone") << QByteArray("beforetime=.6") << 0 << 1;
        QTest::newRow("negative") << QByteArray("beforetime=-3") << 0 << -3;
        QTest::newRow("16-bit low end") << QByteArray("beforetime=-32768") << 0 << -32768;
        QTest::newRow("16-bit high end") << QByteArray("beforetime=32767") << 0 << 32767;
        // A failing read leaves the value the program starts with, not the default.
        QTest::newRow("too large: 0") << QByteArray("beforetime=99999") << 5 << 0;
        // The half goes to the even neighbour 32768, one past the 16-bit range. The range
        // therefore has to be checked after rounding, since 32767.5 cut to a whole number would
        // still fit.
        QTest::newRow("rounds past 16 bits: 0") << QByteArray("beforetime=32767.5") << 5 << 0;
        // A one with 400 zeros is beyond the largest double, about 1.8e308, so the number fails
        // before there is anything to round.
        QTest::newRow("far too large: 0") << "beforetime=1" + QByteArray(400, '0') << 5 << 0;
    }
    void beforetime()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, before);
        QFETCH(int, expected);
        writeBytes(iniPath(), "[VELDA]\r\n" + line + "\r\n");
        Settings s;
        s.beforetime = before;
        LoadSettings(s, folder());
        QCOMPARE(s.beforetime, expected);
        // The next save writes the converted number back, without a leading blank.
        QVERIFY(SaveSettings(s, false, 0, 0));
        QVERIFY(readBytes(iniPath()).contains("\r\nbeforetime=" + QByteArray::number(expected) +
                                              "\r\n"));
    }

    void position_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("with the leading blank") << QByteArray(" 1200") << 1200;
        QTest::newRow("negative") << QByteArray("-45") << -45;
        QTest::newRow("letters") << QByteArray("abc") << 0;
        // A position is cut to a whole number, while the same text for beforetime rounds to 8.
        QTest::newRow("fraction") << QByteArray("7.5") << 7;
        QTest::newRow("16-bit high end") << QByteArray("32767") << 32767;
        QTest::newRow("16-bit low end") << QByteArray("-32768") << -32768;
        // One past the end gives 0 and does not wrap round to -32768.
        QTest::newRow("beyond 16 bits: 0") << QByteArray("32768") << 0;
        QTest::newRow("below 16 bits: 0") << QByteArray("-32769") << 0;
        QTest::newRow("beyond 32 bits: 0") << QByteArray("99999999999") << 0;
    }
    void position()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        writeBytes(iniPath(), "[VELDA]\r\nTop=" + value + "\r\nLeft=" + value + "\r\n");
        Settings s;
        LoadSettings(s, folder());
        QCOMPARE(s.Top, expected);
        QCOMPARE(s.Left, expected);
    }

    // The comparison is byte for byte, so a change to a default, to the order of the keys or to
    // the blank before a position also needs a new golden file.
    void freshSave()
    {
        Settings s;
        LoadSettings(s, folder());
        QVERIFY(SaveSettings(s, true, 1200, -15));
        QCOMPARE(readBytes(iniPath()), golden("velda-fresh-saved.ini"));
    }

    // Top becomes 450 through the argument, not through s.Top, which still holds the 300 just
    // read. Since the whole file is compared, a change to a line that the save should leave alone
    // shows up as well.
    void saveKeepsEverythingElse()
    {
        writeBytes(iniPath(), golden("velda-mixed.ini"));
        Settings s;
        LoadSettings(s, folder());
        QCOMPARE(s.Top, 300);
        QCOMPARE(s.DATAFILE, QByteArray("my file.txt"));
        QVERIFY(SaveSettings(s, true, 450, 0));
        QCOMPARE(readBytes(iniPath()), golden("velda-mixed-saved.ini"));
    }

    void positionKeptUnlessNormal()
    {
        writeBytes(iniPath(), "[VELDA]\r\nTop= 300\r\nLeft= 600\r\n");
        Settings s;
        LoadSettings(s, folder());
        s.TELline = "Tone";
        // With false the two numbers are ignored: the old lines stay as they were, and 9999 must
        // not reach the file. The other settings are still written, as the new TELline shows.
        QVERIFY(SaveSettings(s, false, 9999, 9999)); // minimized or maximized
        const QByteArray saved = readBytes(iniPath());
        QVERIFY(saved.startsWith("[VELDA]\r\nTop= 300\r\nLeft= 600\r\nVELDATITLE=\r\n"));
        QVERIFY(saved.contains("\r\nTELline=Tone\r\n"));

        // Without a file the position is not written at all.
        QVERIFY(QFile::remove(iniPath()));
        // s still holds 300 and 600 from the load. Neither these nor the arguments may be written,
        // because no position is in the file to be kept.
        QVERIFY(SaveSettings(s, false, 1, 1));
        QVERIFY(!readBytes(iniPath()).contains("Top"));
        QVERIFY(!readBytes(iniPath()).contains("Left"));
    }

    void readWindowPosition()
    {
        Settings s;
        LoadSettings(s, folder());
        QVERIFY(SaveSettings(s, true, 720, 1440));
        // Both members get a value that is not in the file, so 720 and 1440 below can come from
        // nowhere but the fresh read.
        s.Top = s.Left = 5;
        s.DATAFILE = "changed.txt";
        ReadWindowPosition(s);
        QCOMPARE(s.Top, 720);
        QCOMPARE(s.Left, 1440);
        QCOMPARE(s.DATAFILE, QByteArray("changed.txt")); // nothing else is read
        // A number beyond 16 bits leaves the position as it was.
        writeBytes(iniPath(), "[VELDA]\r\nTop=99999\r\nLeft=-40000\r\n");
        // LoadSettings turns such numbers into 0, but here they change nothing, and the position
        // from the last good read stays.
        ReadWindowPosition(s);
        QCOMPARE(s.Top, 720);
        QCOMPARE(s.Left, 1440);
        QVERIFY(QFile::remove(iniPath()));
        // A missing file is not treated like a bad number: the position goes to 0, the default,
        // instead of staying at 720 and 1440.
        ReadWindowPosition(s);
        QCOMPARE(s.Top, 0);
        QCOMPARE(s.Left, 0);
    }

    // The folder "missing" is never made, so the file cannot be created and the save has to return
    // false.
    void failedSaveIsReported()
    {
        Settings s;
        s.settingsPath = m_dir->filePath(QStringLiteral("missing/velda.ini"));
        QVERIFY(!SaveSettings(s, true, 0, 0));
    }

    void settingsPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        // The root folder already ends in a separator, and so does the last row. Another one is
        // added just where it is absent, so no path gets "//".
        QTest::newRow("root folder") << QStringLiteral("/") << QStringLiteral("/velda.ini");
        QTest::newRow("plain folder")
            << QStringLiteral("/opt/velda") << QStringLiteral("/opt/velda/velda.ini");
        QTest::newRow("folder with separator")
            << QStringLiteral("/opt/velda/") << QStringLiteral("/opt/velda/velda.ini");
    }
    void settingsPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QCOMPARE(settingsPathFor(folder), path);
        Settings s;
        // The load must replace an earlier path even where no file is found. Loading does not
        // write, so real folders can be named here.
        s.settingsPath = QStringLiteral("old");
        LoadSettings(s, folder);
        QCOMPARE(s.settingsPath, path);
    }

    // The rows show an order of rules. A velda.ini beside the program wins, even in a build tree.
    // Next, signs of an installed copy or of a build tree lead to the per-user folder. Otherwise a
    // folder that can be written is used itself.
    void programFolderRule_data()
    {
        QTest::addColumn<QString>("exeDir");    // below the test folder
        QTest::addColumn<QStringList>("files"); // made below the test folder first
        QTest::addColumn<bool>("portable");
        QTest::newRow("velda.ini beside the program")
            << "bin" << QStringList{"bin/velda.ini"} << true;
        // A copy whose folder the user can write keeps its schedule beside it, velda.ini or
        // not: deleting velda.ini to reset the settings does not hide the schedule.
        QTest::newRow("writable folder without velda.ini")
            << "copy" << QStringList{"copy/velda.txt"} << true;
        // The desktop file is found from the program's place: up from usr/bin to usr, then down to
        // share/applications.
        QTest::newRow("installed copy")
            << "usr/bin" << QStringList{"usr/share/applications/invalid.velda.Velda.desktop"}
            << false;
        QTest::newRow("build tree") << "build" << QStringList{"build/CMakeCache.txt"} << false;
        // CMakeCache.txt lies two levels above the program, so the folders above are looked at
        // too, not just the program's own.
        QTest::newRow("deep in a build tree")
            << "build/tests/app" << QStringList{"build/CMakeCache.txt"} << false;
        QTest::newRow("build tree made portable")
            << "build" << QStringList{"build/CMakeCache.txt", "build/velda.ini"} << true;
    }
    void programFolderRule()
    {
        QFETCH(QString, exeDir);
        QFETCH(QStringList, files);
        QFETCH(bool, portable);
        const QString exe = m_dir->filePath(exeDir);
        const QString dataHome = m_dir->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(exe));
        for (const QString &f : files) {
            QVERIFY(QDir().mkpath(QFileInfo(m_dir->filePath(f)).path()));
            writeBytes(m_dir->filePath(f), "");
        }
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        // The per-user folder is taken from XDG_DATA_HOME. Pointing it into the test folder keeps
        // the test away from the real data of whoever runs it.
        qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
        const QString folder = programFolderFor(exe);
        qputenv("XDG_DATA_HOME", oldXdg);
        QCOMPARE(folder, portable ? exe : dataHome + QStringLiteral("/velda"));
        // The per-user folder is made on first use.
        QVERIFY(QFileInfo(folder).isDir());
    }

    void perUserFolderIsTheUsersAlone()
    {
        const QString exeDir = m_dir->filePath(QStringLiteral("build"));
        QVERIFY(QDir().mkpath(exeDir));
        // The cache file marks the folder as a build tree, so the per-user folder is chosen
        // although this one can be written.
        writeBytes(exeDir + QStringLiteral("/CMakeCache.txt"), "");
        const QString dataHome = m_dir->filePath(QStringLiteral("data"));
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
        // The user's alone, whatever the umask; a folder that was there keeps its mode.
        const QString made = dataHome + QStringLiteral("/velda");
        QCOMPARE(programFolderFor(exeDir), made);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
        // The mask drops the file type from st_mode but keeps the set-id and sticky bits, so the
        // comparison also demands that none of those is set.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        // Widens the mode by hand and asks again. The rights are set when the folder is made; were
        // they set at each call, ReadOther would be gone below.
        QVERIFY(QFile::setPermissions(made, QFileInfo(made).permissions() | QFile::ReadOther |
                                                QFile::ExeOther));
        QCOMPARE(programFolderFor(exeDir), made);
        QVERIFY(QFileInfo(made).permissions() & QFile::ReadOther);
        qputenv("XDG_DATA_HOME", oldXdg);
    }

    // A folder the user cannot write (an installed copy's, for a user other than root).
    void unwritableFolderUsesThePerUserFolder()
    {
        if (::geteuid() == 0)
            QSKIP("root can write every folder");
        const QString exe = m_dir->filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(exe));
        // The folder can be entered and listed, but no file can be made in it. It holds neither
        // velda.ini nor CMakeCache.txt, so the missing write permission alone decides.
        QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")).toLocal8Bit());
        const QString folder = programFolderFor(exe);
        qputenv("XDG_DATA_HOME", oldXdg);
        // Comes before the comparison, which returns at once if it fails, so the folder has its
        // normal rights again when m_dir is deleted.
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(folder, m_dir->filePath(QStringLiteral("data/velda")));
    }

    void windowColor_data()
    {
        QTest::addColumn<QByteArray>("basecolor");
        QTest::addColumn<uint>("color");
        QTest::newRow("Blue") << QByteArray("Blue") << 0x800000u;
        QTest::newRow("Green") << QByteArray("Green") << 0x8000u;
        // The lowest byte is red and the next one green, so 0x8080 is both at half strength, a
        // dark yellow. Blue sits in the third byte, as 0x800000.
        QTest::newRow("Yellow") << QByteArray("Yellow") << 0x8080u;
        QTest::newRow("Red") << QByteArray("Red") << 0x80u;
        // Names are compared with their case. An unknown name gives the same colour as Blue, and
        // so does an empty one.
        QTest::newRow("other case") << QByteArray("red") << 0x800000u;
        QTest::newRow("empty") << QByteArray() << 0x800000u;
    }
    void windowColor()
    {
        QFETCH(QByteArray, basecolor);
        QFETCH(uint, color);
        QCOMPARE(windowColorFor(basecolor), quint32(color));
    }

    // Three different bytes make swapped channels visible: from 0x804020, red is the lowest byte
    // 0x20, green the middle 0x40 and blue the highest 0x80.
    void colorParts()
    {
        QCOMPARE(colorRed(0x804020), 0x20);
        QCOMPARE(colorGreen(0x804020), 0x40);
        QCOMPARE(colorBlue(0x804020), 0x80);
    }
};

VELDA_REGISTER_TEST(TestSettings)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_settings.moc"
