/*
 * Checks the phone book from a single line up to the whole file. A name and a number are packed
 * into one fixed-width line. A file's bytes are read into sorted lines plus the lines that make no
 * entry, then written back. The tests also find a line by the start of its name and put a prefix
 * before a number to dial. The expected bytes are spelled out in the tables, so a change of
 * layout, order or quoting shows up as a byte difference. Tests that touch the disk work in a
 * temporary folder of their own.
 */
#include "base/cp932.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"
#include "phone/phonebookfile.h"
#include "phone/phoneline.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Qt Test calls a slot once for every row its "_data" partner adds, so the two names must stay
// paired. The type and name in a QFETCH must match those given to addColumn.
class PhoneBookTest : public QObject
{
    Q_OBJECT

private slots:
    void phoneLine_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("line");
        // The plain layout: the name's 8 bytes and 11 blanks fill 19, then "|", then the number's
        // 12 bytes and 4 blanks fill 16, 36 bytes in all.
        QTest::newRow("山田太郎") << sj("山田太郎") << QByteArray("03-1234-5678")
                                  << sj("山田太郎") + QByteArray(11, ' ') + "|03-1234-5678    ";
        // 24 bytes: byte 19 would be the first half of the tenth character.
        QTest::newRow("12 double-byte") << sj("あいうえおかきくけこさし") << QByteArray("1")
                                        << sj("あいうえおかきくけ") + " |1" + QByteArray(15, ' ');
        // One single-byte character first: 19 bytes end on a whole character.
        QTest::newRow("A and kanji") << sj("Aあいうえおかきくけこ") << QByteArray("1")
                                     << sj("Aあいうえおかきくけ") + "|1" + QByteArray(15, ' ');
        // The number has 19 bytes and the field holds 16, so only the first 9 of the last group
        // stays.
        QTest::newRow("long number") << QByteArray("x") << QByteArray("0120-1234-5678-9999")
                                     << "x" + QByteArray(18, ' ') + "|0120-1234-5678-9";
        // A double-byte number cut at 16 bytes: the 16th byte would split 九.
        QTest::newRow("wide number")
            << QByteArray("x") << sj("1２３４５６７８９")
            << "x" + QByteArray(18, ' ') + "|" + sj("1２３４５６７８") + " ";
        // Trailing blanks count as passed.
        QTest::newRow("blanks") << QByteArray("ab   ") << QByteArray("1 ")
                                << "ab" + QByteArray(17, ' ') + "|1" + QByteArray(15, ' ');
        // Nothing in still gives a full-width line: the separator stays at byte 20, where a reader
        // of the line expects it.
        QTest::newRow("empty") << QByteArray() << QByteArray()
                               << QByteArray(19, ' ') + "|" + QByteArray(16, ' ');
    }
    void phoneLine()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, number);
        QFETCH(QByteArray, line);
        const QByteArray made = MakePhoneLine(name, number);
        QCOMPARE(made, line);
        QCOMPARE(made.size(), phoneline::LineBytes);
        // Fails when a cut leaves half of a double-byte character in the line.
        QVERIFY(cp932::isValid(made));
        // Cut first, then trim: the 24-byte name is cut to 18 bytes and its one fill blank goes
        // again. A name's own trailing blanks can't be told from the fill, so "ab   " comes back
        // as "ab".
        QCOMPARE(phoneline::name(made), cp932::rtrim(cp932::cut(name, 19)));
        QCOMPARE(phoneline::number(made), cp932::rtrim(cp932::cut(number, 16)));
    }

    // The file goes back byte for byte when nothing was changed, and a name longer than the
    // line goes back as the line holds it.
    void fileRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("written");
        const QByteArray yamada = "\"" + sj("山田太郎") + "\",\"03-1234-5678\"\r\n";
        QTest::newRow("山田太郎") << yamada << yamada;
        // A quote inside a field is doubled in the file and must be doubled again on writing, or
        // the field would end early at the next read.
        QTest::newRow("quote inside")
            << QByteArray("\"a\"\"b\",\"1\"\r\n") << QByteArray("\"a\"\"b\",\"1\"\r\n");
        // ソ and 表 end in 0x5C, ポ in 0x7C: trail bytes stay as they are.
        const QByteArray trails = "\"" + sj("ソ表ポ") + "\",\"2\"\r\n";
        QTest::newRow("trail bytes") << trails << trails;
        // Reading already shortens the name: 24 bytes become nine whole characters, 18 bytes, so
        // the rest is gone from the file after a write.
        QTest::newRow("24-byte name") << "\"" + sj("あいうえおかきくけこさし") + "\",\"3\"\r\n"
                                      << "\"" + sj("あいうえおかきくけ") + "\",\"3\"\r\n";
        QTest::newRow("blanks dropped")
            << QByteArray("\"ab  \",\"1  \"\r\n") << QByteArray("\"ab\",\"1\"\r\n");
        // Unquoted fields and LF line ends are read; the list orders the book, ASCII letters
        // folded.
        QTest::newRow("order") << QByteArray("Bcd,2\nabc,1\nABD,3\n")
                               << QByteArray("\"abc\",\"1\"\r\n\"ABD\",\"3\"\r\n\"Bcd\",\"2\"\r\n");
    }
    void fileRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("vdphon.txt");
        QVERIFY(testfiles::writeAll(path, file));
        const PhoneBookRead read = readPhoneBook(path);
        QVERIFY(read.complete);
        // Only the entries are handed to the writer below, so a kept line would be missing from
        // the file. These rows must have none.
        QVERIFY(read.kept.isEmpty());
        QVERIFY(writePhoneBook(path, read.lines));
        QCOMPARE(testfiles::readAll(path), written);
    }

    // A record is a name and a number ending at a line end, as for the schedule: a line that
    // makes none is kept as its bytes and written back after the entries, so no line break
    // reaches an entry and no line is lost. A final DOS end-of-file mark is no field.
    void recordsAndKeptLines_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries"); // name=number
        QTest::addColumn<QByteArrayList>("kept");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QByteArray>("written");
        const QByteArray ab = "\"a\",\"1\"\r\n\"b\",\"2\"\r\n";
        QTest::newRow("end-of-file mark")
            << ab + "\x1A" << QStringList{"a=1", "b=2"} << QByteArrayList{} << true << ab;
        // The mark directly after the closing quote does not spoil the record, while the "x" in
        // the row "text after a quote" does.
        QTest::newRow("end-of-file mark, no line end")
            << QByteArray("\"a\",\"1\"\x1A") << QStringList{"a=1"} << QByteArrayList{} << true
            << QByteArray("\"a\",\"1\"\r\n");
        // The open quote ends with its line and does not swallow the next record: "def" is still
        // an entry. It is written first, the kept line after it.
        QTest::newRow("unclosed quote")
            << QByteArray("\"abc,1\r\n\"def\",\"2\"\r\n") << QStringList{"def=2"}
            << QByteArrayList{"\"abc,1"} << true << QByteArray("\"def\",\"2\"\r\n\"abc,1\r\n");
        QTest::newRow("text after a quote")
            << QByteArray("\"a\"x,\"1\"\r\n\"b\",\"2\"\r\n") << QStringList{"b=2"}
            << QByteArrayList{"\"a\"x,\"1\""} << true
            << QByteArray("\"b\",\"2\"\r\n\"a\"x,\"1\"\r\n");
        // Four fields are not split into two entries. The line is kept whole, so "b" stays ahead
        // of "a" although entries would be sorted.
        QTest::newRow("two pairs on one line")
            << QByteArray("\"b\",\"2\",\"a\",\"1\"\r\n") << QStringList{}
            << QByteArrayList{"\"b\",\"2\",\"a\",\"1\""} << true
            << QByteArray("\"b\",\"2\",\"a\",\"1\"\r\n");
        // A name alone on its line takes its number from the next line, and the two are written
        // back as one line.
        QTest::newRow("record over two lines")
            << QByteArray("\"a\"\r\n\"1\"\r\n") << QStringList{"a=1"} << QByteArrayList{} << true
            << QByteArray("\"a\",\"1\"\r\n");
        // Kept apart by an entry in the file, the two names must not meet as one entry.
        QTest::newRow("names an entry stood between")
            << QByteArray("\"a\"\r\n\"x\",\"1\"\r\n\"b\"\r\n") << QStringList{"x=1"}
            << QByteArrayList{"\"a\"", "\"b\""} << false
            << QByteArray("\"a\"\r\n\"x\",\"1\"\r\n\"b\"\r\n");
    }
    void recordsAndKeptLines()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QFETCH(QByteArrayList, kept);
        QFETCH(bool, complete);
        QFETCH(QByteArray, written);
        // Used twice, on the file as given and on the image written from it, so entries, kept
        // lines and the complete flag must all survive a write. A failed QVERIFY or QCOMPARE
        // returns from the lambda only, and the test body goes on.
        const auto check = [&](const PhoneBookRead &read) {
            QStringList got;
            for (const QByteArray &line : read.lines) {
                QVERIFY(!line.contains('\r') && !line.contains('\n') && !line.contains('\x1A'));
                got << cp932::toUnicode(phoneline::name(line) + "=" + phoneline::number(line));
            }
            QCOMPARE(got, entries);
            QByteArrayList keptBytes;
            for (const records::KeptLine &k : read.kept)
                keptBytes << k.bytes;
            QCOMPARE(keptBytes, kept);
            QCOMPARE(read.complete, complete);
        };
        const PhoneBookRead read = readPhoneBookData(file);
        check(read);
        // Kept lines do not simply go last. With "a" and "b" both after the entry "x", the next
        // read would join them into an entry a=1-style pair, a=b, so "x" has to stay between them.
        const QByteArray image = phoneBookData(read.lines, read.kept);
        QCOMPARE(image, written);
        // Read back, the same book.
        check(readPhoneBookData(image));
    }

    void incompleteFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("lines");
        // Missing and empty files have the same bytes here; the exists column tells them apart.
        // Only the missing one counts as incomplete.
        QTest::newRow("missing") << QByteArray() << false << false << 0;
        QTest::newRow("empty") << QByteArray() << true << true << 0;
        QTest::newRow("blank lines") << QByteArray("\r\n\r\n") << true << true << 0;
        // "c" has no number before the file ends: the two entries before it are still read, but
        // the read is reported as incomplete.
        QTest::newRow("last name alone")
            << QByteArray("\"a\",\"1\"\r\n\"b\",\"2\"\r\n\"c\"\r\n") << true << false << 2;
    }
    void incompleteFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, exists);
        QFETCH(bool, complete);
        QFETCH(int, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("vdphon.txt");
        if (exists)
            QVERIFY(testfiles::writeAll(path, file));
        const PhoneBookRead read = readPhoneBook(path);
        QCOMPARE(read.complete, complete);
        QCOMPARE(read.lines.size(), lines);
    }

    void failedWriteKeepsTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(!writePhoneBook(QString(), {MakePhoneLine("a", "1")}));
        // A folder where the file should be: nothing can replace it.
        const QString blocked = dir.filePath("blocked");
        QVERIFY(QDir(dir.path()).mkdir("blocked"));
        QVERIFY(!writePhoneBook(blocked, {MakePhoneLine("a", "1")}));
        // The folder is empty, so a writer that cleared its target before writing could have
        // removed it.
        QVERIFY(QFileInfo(blocked).isDir());
    }

    void sortAndFind_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<int>("found");
        // The index counts from 0 in the sorted lines. Two names begin with や, at 2 and 3, and the
        // first one is found.
        QTest::newRow("や") << sj("や") << 2;
        QTest::newRow("case folded") << QByteArray("SUZ") << 1;
        QTest::newRow("begins no name") << sj("わ") << -1;
        // An empty prefix finds nothing, although every name could be said to begin with it.
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("whole name") << sj("やまだ") << 3;
    }
    void sortAndFind()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(int, found);
        // The records are out of order on purpose: their numbers 1 to 5 come out as 2, 3, 4, 1, 5.
        const QList<QByteArray> lines =
            readPhoneBookData("\"" + sj("やまだ") + "\",1\r\nabc,2\r\nsuzuki,3\r\n\"" + sj("やぎ") +
                              "\",4\r\n\"" + sj("ソニー") + "\",5\r\n")
                .lines;
        // ASCII before kana, kana (0x82..) before katakana (0x83..).
        QCOMPARE(phoneline::name(lines.at(0)), QByteArray("abc"));
        QCOMPARE(phoneline::name(lines.at(1)), QByteArray("suzuki"));
        QCOMPARE(phoneline::name(lines.at(2)), sj("やぎ"));
        QCOMPARE(phoneline::name(lines.at(3)), sj("やまだ"));
        QCOMPARE(phoneline::name(lines.at(4)), sj("ソニー"));
        QCOMPARE(phoneline::findPrefix(lines, prefix), found);
    }

    void dialText_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("startNo");
        QTest::addColumn<QByteArray>("dialled");
        QTest::newRow("0") << QByteArray("0") << QByteArray("0") << QByteArray("0-03-1234-5678");
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray("03-1234-5678");
        QTest::newRow("5") << QByteArray("5") << QByteArray("5") << QByteArray("5-03-1234-5678");
        // The limit lies between 8 and 9: 8 is put before the number with a hyphen, while 9 and 12
        // are left out altogether.
        QTest::newRow("12") << QByteArray("12") << QByteArray() << QByteArray("03-1234-5678");
        QTest::newRow("8") << QByteArray("8") << QByteArray("8") << QByteArray("8-03-1234-5678");
        QTest::newRow("9") << QByteArray("9") << QByteArray() << QByteArray("03-1234-5678");
        // Not a digit: counts as 0.
        QTest::newRow("*") << QByteArray("*") << QByteArray("*") << QByteArray("*-03-1234-5678");
        // Dialled as typed, yet the start number is empty: in these rows it is filled only when
        // the box holds a single byte that is also dialled.
        QTest::newRow("08") << QByteArray("08") << QByteArray() << QByteArray("08-03-1234-5678");
        QTest::newRow("two bytes") << sj("０") << QByteArray() << sj("０") + "-03-1234-5678";
    }
    void dialText()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, startNo);
        QFETCH(QByteArray, dialled);
        // The number comes with the line's fill, 12 bytes and 4 blanks, and none of the blanks may
        // reach the dialled text.
        QCOMPARE(composeDialText(prefix, "03-1234-5678    "), dialled);
        QCOMPARE(startNoFromBox(prefix), startNo);
    }
};

// The class has Q_OBJECT in a source file, so the moc output has to be included below it.
VELDA_REGISTER_TEST(PhoneBookTest)
#include "tst_phonebook.moc"
