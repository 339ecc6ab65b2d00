/*
 * Pins down how INI-style files of [section] headers and key=value lines are read, changed and
 * saved, down to the exact bytes. The table tests pass their content to prepare, which sets up one
 * test.ini anew for the row, and then use the free functions, a ProfileFile object or both. An
 * object gathers its writes in memory and changes the disk at save(), while writeProfileString
 * does both in one call. The last tests use paths that cannot be read or created, where saving
 * must fail and leave what is there alone.
 */
#include "fakes/testsuite.h"
#include "settings/profilefile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
// Marks a case whose file does not exist.
const QByteArray noFile("<no file>");

// Gives noFile when the file cannot be opened, so that a missing file differs from an empty one,
// which gives an empty array.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : noFile;
}

// Has to return void, because the QVERIFY and QCOMPARE macros leave the function with a plain
// return. The destructor of f closes the file, so the bytes are on disk when the caller opens it.
void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}
} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The rows share one path, so the file of the row before is removed first. For noFile nothing
    // is written afterwards and the path stays missing.
    QString prepare(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("test.ini"));
        QFile::remove(path);
        if (content != noFile)
            writeBytes(path, content);
        return path;
    }

private slots:
    void readString_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected"); // with default "dflt" and size 99
        const QByteArray sample("[VELDA]\r\nDATAFILE=a.txt\r\n");
        QTest::newRow("missing file")
            << noFile << QByteArray("VELDA") << QByteArray("DATAFILE") << QByteArray("dflt");
        QTest::newRow("empty file")
            << QByteArray() << QByteArray("VELDA") << QByteArray("DATAFILE") << QByteArray("dflt");
        QTest::newRow("present") << sample << QByteArray("VELDA") << QByteArray("DATAFILE")
                                 << QByteArray("a.txt");
        QTest::newRow("missing key")
            << sample << QByteArray("VELDA") << QByteArray("TELcom") << QByteArray("dflt");
        QTest::newRow("missing section")
            << sample << QByteArray("OTHER") << QByteArray("DATAFILE") << QByteArray("dflt");
        QTest::newRow("key case") << sample << QByteArray("velda") << QByteArray("datafile")
                                  << QByteArray("a.txt");
        QTest::newRow("file case") << QByteArray("[Velda]\r\ndataFILE=b\r\n") << QByteArray("VELDA")
                                   << QByteArray("DATAFILE") << QByteArray("b");
        // Blanks go at the ends of the line, inside the brackets and on both sides of the equals
        // sign. The one within "a b" belongs to the value and stays.
        QTest::newRow("blanks around names and value")
            << QByteArray("  [ VELDA ]  \r\n  DATAFILE  =  a b  \r\n") << QByteArray("VELDA")
            << QByteArray("DATAFILE") << QByteArray("a b");
        // Quotes protect blanks: the matching pair comes off after the trimming, and what stood
        // between the quotes is not trimmed again.
        QTest::newRow("double quotes removed")
            << QByteArray("[VELDA]\r\nk=\" a \"\r\n") << QByteArray("VELDA") << QByteArray("k")
            << QByteArray(" a ");
        QTest::newRow("single quotes removed")
            << QByteArray("[VELDA]\r\nk='x'\r\n") << QByteArray("VELDA") << QByteArray("k")
            << QByteArray("x");
        QTest::newRow("unmatched quotes kept")
            << QByteArray("[VELDA]\r\nk=\"x'\r\n") << QByteArray("VELDA") << QByteArray("k")
            << QByteArray("\"x'");
        // A single quote is both the first and the last byte of the value, so a pair must be at
        // least two bytes long.
        QTest::newRow("a lone quote kept")
            << QByteArray("[VELDA]\r\nk=\"\r\n") << QByteArray("VELDA") << QByteArray("k")
            << QByteArray("\"");
        // The key is there, so the default does not apply. Reading a number differs: readInt_data
        // expects the default for an empty value.
        QTest::newRow("empty value is a value")
            << QByteArray("[VELDA]\r\nk=\r\n") << QByteArray("VELDA") << QByteArray("k")
            << QByteArray();
        QTest::newRow("duplicate key: first wins")
            << QByteArray("[VELDA]\r\nk=first\r\nK=second\r\n") << QByteArray("VELDA")
            << QByteArray("k") << QByteArray("first");
        // The lookup stops at the first [VELDA], which holds just a. The k in the second one is
        // not seen.
        QTest::newRow("duplicate section: first wins")
            << QByteArray("[VELDA]\r\na=1\r\n[VELDA]\r\nk=second\r\n") << QByteArray("VELDA")
            << QByteArray("k") << QByteArray("dflt");
        QTest::newRow("key of another section")
            << QByteArray("[OTHER]\r\nk=no\r\n[VELDA]\r\nj=1\r\n") << QByteArray("VELDA")
            << QByteArray("k") << QByteArray("dflt");
        // The first equals sign alone divides key from value.
        QTest::newRow("value holds an equals sign")
            << QByteArray("[VELDA]\r\nk=a=b\r\n") << QByteArray("VELDA") << QByteArray("k")
            << QByteArray("a=b");
        // Asking for ";k", exactly as the line spells it, shows that the comment line is skipped
        // and not merely unequal to the key.
        QTest::newRow("comment is no key")
            << QByteArray("[VELDA]\r\n;k=no\r\n") << QByteArray("VELDA") << QByteArray(";k")
            << QByteArray("dflt");
        QTest::newRow("LF line ends") << QByteArray("[VELDA]\nk=v\n") << QByteArray("VELDA")
                                      << QByteArray("k") << QByteArray("v");
        QTest::newRow("no line end at the end")
            << QByteArray("[VELDA]\r\nk=v") << QByteArray("VELDA") << QByteArray("k")
            << QByteArray("v");
        // "]" (0x5D) and "\" (0x5C) as second bytes: ソ 0x83 0x5C, 表 0x95 0x5C, 0x83 0x5D.
        QTest::newRow("double-byte section name with 0x5D trail")
            << QByteArray("[\x83\x5D\x83\x5C]\r\nk=\x95\x5C\r\n") << QByteArray("\x83\x5D\x83\x5C")
            << QByteArray("k") << QByteArray("\x95\x5C");
        // 83 61 and 83 41 are two different characters whose second bytes equal "a" and "A".
        // Folding case byte by byte would make them the same key and return "no".
        QTest::newRow("trail bytes never folded")
            << QByteArray("[VELDA]\r\n\x83\x61=no\r\n") << QByteArray("VELDA")
            << QByteArray("\x83\x41") << QByteArray("dflt");
        // The size of 99 includes one byte for a closing NUL, as buffer sizes do in the Windows
        // profile functions, so 98 bytes of the value remain.
        QTest::newRow("120-byte value cut to 98")
            << "[VELDA]\r\nk=" + QByteArray(120, 'x') << QByteArray("VELDA") << QByteArray("k")
            << QByteArray(98, 'x');
        // Byte 98 would be the lead byte 83 without its second half, so the cut steps back to 97.
        QTest::newRow("cut never splits a double-byte character")
            << "[VELDA]\r\nk=" + QByteArray(97, 'x') + "\x83\x41" << QByteArray("VELDA")
            << QByteArray("k") << QByteArray(97, 'x');
    }
    void readString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        const QString path = prepare(file);
        // Both ways of reading get the same rows, which keeps the free function and the class from
        // drifting apart.
        QCOMPARE(readProfileString(section, key, "dflt", 99, path), expected);
        QCOMPARE(ProfileFile(path).readString(section, key, "dflt", 99), expected);
    }

    void readInt_data()
    {
        QTest::addColumn<QByteArray>("value"); // noFile: the key is missing
        QTest::addColumn<int>("expected");     // with default 77
        QTest::newRow("missing key") << noFile << 77;
        QTest::newRow("empty") << QByteArray() << 77;
        QTest::newRow("plain") << QByteArray("1200") << 1200;
        QTest::newRow("leading blank written by the save") << QByteArray(" 1200") << 1200;
        QTest::newRow("negative") << QByteArray("-300") << -300;
        QTest::newRow("plus") << QByteArray("+5") << 5;
        QTest::newRow("digits up to a letter") << QByteArray("12ab") << 12;
        QTest::newRow("fraction cut") << QByteArray("7.5") << 7;
        // A value without digits at its start gives 0. The default is for a missing key or an
        // empty value.
        QTest::newRow("letters") << QByteArray("abc") << 0;
        QTest::newRow("quoted") << QByteArray("\"42\"") << 42;
        // Twenty digits are too many even for 64 bits, so the limit has to be applied while the
        // digits are gathered, not when the finished number is narrowed to int.
        QTest::newRow("huge saturates") << QByteArray("99999999999999999999") << 2147483647;
        // Written as a difference because 2147483648 does not fit an int: the plain negative
        // literal would have a wider type than the int column.
        QTest::newRow("huge negative saturates")
            << QByteArray("-99999999999999999999") << -2147483647 - 1;
    }
    void readInt()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        // The file spells the key Top and the read asks for top, so the rows with a value also
        // depend on the lookup ignoring case.
        const QString path = prepare(value == noFile ? QByteArray("[VELDA]\r\n")
                                                     : "[VELDA]\r\nTop=" + value + "\r\n");
        QCOMPARE(readProfileInt("VELDA", "top", 77, path), expected);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("missing file is created")
            << noFile << QByteArray("DATAFILE") << QByteArray("a.txt")
            << QByteArray("[VELDA]\r\nDATAFILE=a.txt\r\n");
        // The changed line loses its indent and the blanks around the equals sign, but keeps the
        // spelling datafile. Its neighbour " a=1" is not rewritten and keeps its leading blank.
        QTest::newRow("replaced in place, key spelling kept")
            << QByteArray("[VELDA]\r\n a=1\r\n  datafile = old \r\nb=2\r\n")
            << QByteArray("DATAFILE") << QByteArray("new")
            << QByteArray("[VELDA]\r\n a=1\r\ndatafile=new\r\nb=2\r\n");
        // Writing picks the same duplicate that reading does; otherwise the new value would be
        // stored but never read back.
        QTest::newRow("first of two duplicates replaced")
            << QByteArray("[VELDA]\r\nk=1\r\nk=2\r\n") << QByteArray("K") << QByteArray("3")
            << QByteArray("[VELDA]\r\nk=3\r\nk=2\r\n");
        QTest::newRow("appended at the end of its section, before the blank line")
            << QByteArray("[VELDA]\r\na=1\r\n\r\n[OTHER]\r\nk=x\r\n") << QByteArray("k")
            << QByteArray("v") << QByteArray("[VELDA]\r\na=1\r\nk=v\r\n\r\n[OTHER]\r\nk=x\r\n");
        QTest::newRow("section appended at the end")
            << QByteArray("; mine\r\n[OTHER]\r\nx=1\r\n") << QByteArray("k") << QByteArray("v")
            << QByteArray("; mine\r\n[OTHER]\r\nx=1\r\n[VELDA]\r\nk=v\r\n");
        // The save gives each line CR LF, also the last one, which had no line end at all.
        QTest::newRow("LF line ends become CR LF")
            << QByteArray("[VELDA]\nk=1\nj=2") << QByteArray("k") << QByteArray("5")
            << QByteArray("[VELDA]\r\nk=5\r\nj=2\r\n");
        QTest::newRow("value is written as given")
            << QByteArray("[VELDA]\r\n") << QByteArray("Top") << QByteArray(" 0")
            << QByteArray("[VELDA]\r\nTop= 0\r\n");
        // CR and LF each become a blank, hence two blanks after "a". The rest stays part of the
        // title and cannot become a DATAFILE line at the next read.
        QTest::newRow("line breaks in the value start no new line")
            << QByteArray("[VELDA]\r\n") << QByteArray("VELDATITLE")
            << QByteArray("a\r\nDATAFILE=/etc/passwd")
            << QByteArray("[VELDA]\r\nVELDATITLE=a  DATAFILE=/etc/passwd\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        const QString path = prepare(before);
        QVERIFY(writeProfileString("VELDA", key, value, path));
        QCOMPARE(readBytes(path), after);
        // Reading trims the value, so " 0" comes back as "0". The expected value goes through the
        // same replacements and trimming before it is compared.
        QCOMPARE(readProfileString("VELDA", key, "dflt", 99, path),
                 QByteArray(value).replace('\r', ' ').replace('\n', ' ').trimmed());
    }

    void manyWritesOneSave()
    {
        const QString path = prepare("[VELDA]\r\nb=old\r\n");
        ProfileFile file(path);
        QVERIFY(!file.isModified());
        // The first write adds a line for a, the second replaces b where it stands, and the third
        // changes the line just added. The saved file therefore has b=2 before a=3 and no trace of
        // a=1.
        file.writeString("VELDA", "a", "1");
        file.writeString("VELDA", "B", "2");
        file.writeString("VELDA", "a", "3");
        QVERIFY(file.isModified());
        QCOMPARE(readBytes(path), QByteArray("[VELDA]\r\nb=old\r\n")); // nothing saved yet
        // A value still waiting to be saved is already visible to reads on the same object, and
        // here too case is ignored.
        QCOMPARE(file.value("velda", "A"), std::optional<QByteArray>("3"));
        QVERIFY(file.save());
        QCOMPARE(readBytes(path), QByteArray("[VELDA]\r\nb=2\r\na=3\r\n"));
    }

    // Some editors put a UTF-8 byte order mark in front of the first section.
    void byteOrderMarkIsReadAndKept()
    {
        // Taken as text, the mark would hide the header behind it: both reads would miss, and the
        // writes would append a second [VELDA]. The expected bytes show the mark kept and the
        // section used.
        const QString path = prepare("\xEF\xBB\xBF[VELDA]\r\nTop=300\r\nDATAFILE=plan.txt\r\n");
        ProfileFile file(path);
        QCOMPARE(file.readInt("VELDA", "Top", 0), 300);
        QCOMPARE(file.value("VELDA", "DATAFILE"), std::optional<QByteArray>("plan.txt"));
        file.writeString("VELDA", "Top", " 450");
        file.writeString("VELDA", "alarmfile", "ding.wav");
        QVERIFY(file.save());
        QCOMPARE(readBytes(path), QByteArray("\xEF\xBB\xBF[VELDA]\r\nTop= 450\r\n"
                                             "DATAFILE=plan.txt\r\nalarmfile=ding.wav\r\n"));
    }

    void unreadableFileIsNeverOverwritten()
    {
        // A folder where the file should be cannot be read; saving must not replace it.
        const QString path = m_dir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkpath(path));
        ProfileFile file(path);
        file.writeString("VELDA", "k", "v");
        // What could not be read is not known to the object, so a save would put k=v alone in its
        // place. Refusing is the rule for the object and for writeProfileString below.
        QVERIFY(!file.save());
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(!writeProfileString("VELDA", "k", "v", path));
    }

    // A FIFO or an endless device as velda.ini is not waited on, not read and not replaced.
    void noRegularFileIsNeverWaitedOnOrOverwritten()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("fifo.ini"));
        // Opening a FIFO to read normally blocks until a writer comes, so the test would hang
        // here. /dev/zero opens at once but never reaches an end.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString zero = m_dir.filePath(QStringLiteral("zero.ini"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        for (const QString &path : {fifo, zero}) {
            ProfileFile file(path);
            QVERIFY(!file.unreadableReason().isEmpty());
            file.writeString("VELDA", "k", "v");
            QVERIFY(!file.save());
            // isFile follows links, so it is false for both paths. It would turn true if the save
            // had put a regular file in place of either.
            QVERIFY(!QFileInfo(path).isFile());
        }
        // The link itself must remain too, not just the device behind it.
        QVERIFY(QFileInfo(zero).isSymLink());
    }

    // The missing folders are not made on the way, so the write has no place to go and reports
    // false.
    void saveIntoMissingFolderFails()
    {
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/velda.ini"));
        QVERIFY(!writeProfileString("VELDA", "k", "v", path));
        QVERIFY(!QFile::exists(path));
    }
};

VELDA_REGISTER_TEST(TestProfileFile)
#include "tst_profilefile.moc"
