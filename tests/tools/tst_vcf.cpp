// The phone book as vCards: velda-tool export-vcf and import-vcf, read by python3-vobject.

#include "fakes/programrun.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString &Tool = programrun::VeldaTool;
// The full path keeps a python3 found earlier in PATH, which may lack the system's modules, from
// being used.
const QString Python = QStringLiteral("/usr/bin/python3");
using testfiles::readAll;

using programrun::run;
using programrun::Run;
// Each line in lines must bring its own CRLF, since END:VCARD is appended directly. BEGIN takes
// the first line of a card, so its first property stands on the second; the line numbers expected
// in refusals_data() count on this.
QByteArray card(const QByteArray &lines)
{
    return "BEGIN:VCARD\r\n" + lines + "END:VCARD\r\n";
}
} // namespace

// Each test runs the tool as a separate process on files in its own temporary directory, so no
// state passes between tests. Judgement is by exit status, output and the bytes of the written
// file. Qt Test calls a slot ending in _data before the slot of the same name and repeats the
// latter for each row.
class VcfTest : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void vobjectReadsTheNamesAndNumbers();
    void cardsFromElsewhere_data();
    void cardsFromElsewhere();
    void refusals_data();
    void refusals();
    void merge();
};

void VcfTest::roundTrip_data()
{
    // The order matters because import-vcf sorts what it writes, as merge() shows: a row out of
    // order would come back rearranged and fail the byte comparison.
    QTest::addColumn<QByteArray>("book"); // in the order the panel writes it
    QTest::newRow("names and numbers")
        << sj("\"Yamada Hanako\",\"090-1111-2222\"\r\n\"山田太郎\",\"03-1234-5678\"\r\n");
    // 19 bytes: nine double-byte characters and a letter; ソ and 表 end in the byte of "\";
    // a blank in front; bytes that are no character.
    QTest::newRow("full names, backslash bytes, blanks, no character")
        << "\"  x\",\"1\"\r\n\"a\xFF\x85\",\"2\"\r\n" +
               sj("\"ソ表ソ表ソ表ソ表ソa\",\"0123456789012345\"\r\n");
    // Both characters separate values in a vCard, so they come back only if export and import
    // agree on escaping them.
    QTest::newRow("commas and semicolons") << QByteArray("\"a,b;c\",\"1;2,3\"\r\n");
}

void VcfTest::roundTrip()
{
    QFETCH(QByteArray, book);
    QTemporaryDir dir;
    QVERIFY(testfiles::writeAll(dir.filePath("in.txt"), book));
    const Run e = run(Tool, {"export-vcf", dir.filePath("in.txt"), dir.filePath("a.vcf")});
    QVERIFY2(e.status == 0, e.err.constData());
    // size() counts bytes, so a kanji in UTF-8 takes three of the 75. Splitting at LF leaves the
    // CR on the line.
    for (const QByteArray &l : readAll(dir.filePath("a.vcf")).split('\n'))
        QVERIFY2(l.size() <= 76, l.constData()); // 75 octets and the CR
    const Run i = run(Tool, {"import-vcf", dir.filePath("a.vcf"), dir.filePath("back.txt")});
    QVERIFY2(i.status == 0, i.err.constData());
    // Compared as bytes, not as decoded text, so that a changed byte in the name that is no
    // character also shows.
    QCOMPARE(readAll(dir.filePath("back.txt")), book);
}

void VcfTest::vobjectReadsTheNamesAndNumbers()
{
    // The interpreter is looked for first; the import is tried only if it exists.
    if (!QFile::exists(Python) || run(Python, {"-c", "import vobject"}).status != 0)
        QSKIP("Python module vobject is not installed (scripts/install-deps installs it)");
    QTemporaryDir dir;
    QVERIFY(
        testfiles::writeAll(dir.filePath("in.txt"), sj("\"  先頭\",\"0120\"\r\n\"a,b;c\",\"1\"\r\n"
                                                       "\"山田太郎\",\"03-1234-5678\"\r\n")));
    QCOMPARE(run(Tool, {"export-vcf", dir.filePath("in.txt"), dir.filePath("a.vcf")}).status, 0);
    // After -c, sys.argv[1] is the card file. The brackets make blanks at the start of a name
    // visible, and a card without FN or TEL ends the script with an error.
    const Run r = run(Python, {"-c", R"(
import sys, vobject
for c in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):
    print('[' + c.fn.value + ']', ','.join(t.value for t in c.tel_list))
)",
                               dir.filePath("a.vcf")});
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(QString::fromUtf8(r.out),
             QStringLiteral("[  先頭] 0120\n[a,b;c] 1\n[山田太郎] 03-1234-5678\n"));
}

void VcfTest::cardsFromElsewhere_data()
{
    QTest::addColumn<QByteArray>("vcf");
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<QString>("summary");
    // An older phone: vCard 2.1, the name in Shift_JIS, quoted-printable, bare parameters.
    QTest::newRow("vCard 2.1, Shift_JIS")
        << card("VERSION:2.1\r\nN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8ER=93c;=91=BE"
                "=98Y\r\nFN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8ER=93c=91=BE=\r\n"
                "=98Y\r\nTEL;CELL;VOICE:090-1111-2222\r\n")
        << sj("\"山田太郎\",\"090-1111-2222\"\r\n") << "1 card taken as 1 entry";
    // The tel: prefix is dropped, and each TEL makes an entry of its own under the same name.
    QTest::newRow("vCard 4.0, a number as a URI, two numbers")
        << card("VERSION:4.0\r\nFN:Hanako\r\nTEL;VALUE=uri;TYPE=cell:tel:+81-90-1234-5678\r\n"
                "TEL;TYPE=home:03-1111-2222\r\n")
        << QByteArray("\"Hanako\",\"+81-90-1234-5678\"\r\n\"Hanako\",\"03-1111-2222\"\r\n")
        << "1 card taken as 2 entries";
    QTest::newRow("vCard 3.0 with N only; a card without a number")
        << card("VERSION:3.0\r\nN:Suzuki;Ichiro;;;\r\nTEL:0120-00-0000\r\n") +
               card("VERSION:3.0\r\nFN:nobody\r\nEMAIL:x@example.invalid\r\n")
        << QByteArray("\"Suzuki Ichiro\",\"0120-00-0000\"\r\n")
        << "2 cards taken as 1 entry; 1 without a number left out (line 6)";
}

void VcfTest::cardsFromElsewhere()
{
    QFETCH(QByteArray, vcf);
    QFETCH(QByteArray, book);
    QFETCH(QString, summary);
    QTemporaryDir dir;
    QVERIFY(testfiles::writeAll(dir.filePath("a.vcf"), vcf));
    const Run r = run(Tool, {"import-vcf", dir.filePath("a.vcf"), dir.filePath("book.txt")});
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(readAll(dir.filePath("book.txt")), book);
    // The newline is part of the match, so nothing may follow the summary on its line.
    QVERIFY2(r.out.startsWith(dir.filePath("a.vcf").toUtf8() + ": " + summary.toUtf8() + '\n'),
             r.out.constData());
}

void VcfTest::refusals_data()
{
    QTest::addColumn<QByteArray>("vcf");
    QTest::addColumn<QStringList>("reported");
    const QByteArray good = card("VERSION:3.0\r\nFN:ok\r\nTEL:1\r\n"); // lines 1-5
    QTest::newRow("name over 19 bytes, number over 16")
        << good + card("VERSION:3.0\r\nFN:十文字の名前はここまで\r\nTEL:1\r\n") +
               card("VERSION:3.0\r\nFN:x\r\nTEL:01234567890123456\r\n")
        << QStringList{"a.vcf:8: name \"十文字の名前はここまで\" longer than 19 bytes",
                       "a.vcf:14: number \"01234567890123456\" longer than 16 bytes"};
    QTest::newRow("emoji") << good + card("VERSION:3.0\r\nFN:友 😀\r\nTEL:1\r\n")
                           << QStringList{"a.vcf:8: code page 932 cannot hold \"😀\" in the name"};
    // No property is there to point at, so the line is that of BEGIN.
    QTest::newRow("no name") << good + card("VERSION:3.0\r\nTEL:1\r\n")
                             << QStringList{"a.vcf:6: card without a name"};
    // The declared character set alone causes the refusal, though the name itself is plain ASCII.
    QTest::newRow("charset not read here")
        << good + card("VERSION:2.1\r\nFN;CHARSET=ISO-2022-JP:x\r\nTEL:1\r\n")
        << QStringList{"a.vcf:8: FN: character set ISO-2022-JP is not read here"};
}

void VcfTest::refusals()
{
    QFETCH(QByteArray, vcf);
    QFETCH(QStringList, reported);
    QTemporaryDir dir;
    QVERIFY(testfiles::writeAll(dir.filePath("a.vcf"), vcf));
    const Run r = run(Tool, {"import-vcf", dir.filePath("a.vcf"), dir.filePath("book.txt")});
    QCOMPARE(r.status, 1);
    const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    // The exact count shows that every bad card is reported in one run and the good one is not; it
    // also keeps the index below within the list.
    QCOMPARE(lines.size(), reported.size() + 1); // and what was not written
    for (qsizetype i = 0; i < reported.size(); ++i)
        QVERIFY2(lines[i].contains(reported[i]), qPrintable(lines[i]));
    // One bad card stops the whole import: the good card ahead of it is not written either.
    QVERIFY(!QFile::exists(dir.filePath("book.txt")));
}

void VcfTest::merge()
{
    QTemporaryDir dir;
    const QString book = dir.filePath("book.txt");
    QVERIFY(testfiles::writeAll(book, sj("\"伊藤\",\"1\"\r\n\"山田\",\"2\"\r\n")));
    QVERIFY(testfiles::writeAll(dir.filePath("a.vcf"),
                                card("VERSION:3.0\r\nFN:山田\r\nTEL:2\r\n") +
                                    card("VERSION:3.0\r\nFN:佐藤\r\nTEL:3\r\n")));
    // An existing book is refused with status 2, unlike the 1 for bad cards, unless --merge or
    // --replace is given.
    QCOMPARE(run(Tool, {"import-vcf", dir.filePath("a.vcf"), book}).status, 2); // would replace
    Run r = run(Tool, {"import-vcf", dir.filePath("a.vcf"), book, "--merge"});
    QVERIFY2(r.status == 0, r.err.constData());
    QVERIFY2(r.out.endsWith(book.toUtf8() + ": 1 entries added, 1 already there\n"),
             r.out.constData());
    // 山田 with number 2 is in both and stays single; 佐藤 is sorted in between the two old entries.
    const QByteArray merged = sj("\"伊藤\",\"1\"\r\n\"佐藤\",\"3\"\r\n\"山田\",\"2\"\r\n");
    QCOMPARE(readAll(book), merged);
    // Merging the same cards again must change nothing.
    r = run(Tool, {"import-vcf", dir.filePath("a.vcf"), book, "--merge"});
    QVERIFY2(r.out.endsWith(": 0 entries added, 2 already there\n"), r.out.constData());
    QCOMPARE(readAll(book), merged);
    // Replacing drops 伊藤, which only the old book had.
    QCOMPARE(run(Tool, {"import-vcf", dir.filePath("a.vcf"), book, "--replace"}).status, 0);
    QCOMPARE(readAll(book), sj("\"佐藤\",\"3\"\r\n\"山田\",\"2\"\r\n"));
}

// The moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file.
VELDA_REGISTER_TEST(VcfTest)
#include "tst_vcf.moc"
