/*
 * Checks a reader that cuts bytes into fields at commas and line ends, and the writer that quotes
 * fields into records. The rows of reader_data go through readAll, which flattens all records into
 * one list, so record ends don't show there. fieldDetails therefore steps through the data by hand
 * and tests the flags and line numbers of each field. The round trip feeds the writer's output
 * back into the reader, so both have to agree on quote doubling and on two-byte characters.
 */
#include "base/fields.h"
#include "fakes/testsuite.h"

namespace {
// An empty field still makes next() return true and is appended as ""; only the end of the data
// stops the loop.
QByteArrayList readAll(const QByteArray &data)
{
    QByteArrayList out;
    FieldReader reader(data);
    FieldReader::Field f;
    while (reader.next(f))
        out.append(f.text);
    return out;
}
} // namespace

class TestFields : public QObject
{
    Q_OBJECT

private slots:
    void reader_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::newRow("a record") << QByteArray("\"2024/05/02\",\"abc\",\"PM3:05 x\"\r\n")
                                  << QByteArrayList{"2024/05/02", "abc", "PM3:05 x"};
        QTest::newRow("quoted field: rest up to the comma skipped")
            << QByteArray("\"ab\"xy z,\"c\"") << QByteArrayList{"ab", "c"};
        QTest::newRow("quoted field: rest up to the line end skipped")
            << QByteArray("\"ab\" junk\r\n\"c\"") << QByteArrayList{"ab", "c"};
        QTest::newRow("comma inside quotes")
            << QByteArray("\"a,b\",c") << QByteArrayList{"a,b", "c"};
        QTest::newRow("unquoted: leading blanks skipped, trailing kept")
            << QByteArray("  ab ,  c") << QByteArrayList{"ab ", "c"};
        QTest::newRow("unquoted: a quote later on is text")
            << QByteArray("a\"b\",c") << QByteArrayList{"a\"b\"", "c"};
        QTest::newRow("line end ends a field like a comma")
            << QByteArray("a\r\nb,c\r\n") << QByteArrayList{"a", "b", "c"};
        QTest::newRow("LF and CR alone") << QByteArray("a\nb\rc") << QByteArrayList{"a", "b", "c"};
        QTest::newRow("empty quoted fields")
            << QByteArray("\"\",\"\"\r\n") << QByteArrayList{"", ""};
        // A line with a comma gives a field on both sides of it, so two commas make three empty
        // fields. A line with nothing on it gives none, as the next row shows.
        QTest::newRow("empty unquoted fields")
            << QByteArray(",,\r\n") << QByteArrayList{"", "", ""};
        QTest::newRow("empty lines give no field")
            << QByteArray("\r\na\r\n\r\n\r\nb\r\n\r\n") << QByteArrayList{"a", "b"};
        QTest::newRow("last line without CR LF")
            << QByteArray("\"a\",\"b\",\"c\"\r\n\"d\",\"e\",\"f\"")
            << QByteArrayList{"a", "b", "c", "d", "e", "f"};
        // The reader knows no record length: the short second record just yields two fields.
        QTest::newRow("incomplete last record")
            << QByteArray("\"a\",\"b\",\"c\"\r\n\"d\",\"e\"\r\n")
            << QByteArrayList{"a", "b", "c", "d", "e"};
        // Of the three quotes after hi, the first two are one quote of text and the third closes
        // the field.
        QTest::newRow("doubled quote is one quote")
            << QByteArray("\"say \"\"hi\"\"\",x") << QByteArrayList{"say \"hi\"", "x"};
        QTest::newRow("only a doubled quote") << QByteArray("\"\"\"\"\r\n") << QByteArrayList{"\""};
        // 0x83 starts a two-byte Shift-JIS character. Pairing it blindly with the next byte would
        // swallow the closing quote and join both fields.
        QTest::newRow("broken lead byte before the closing quote")
            << QByteArray("\"\x83\",\"b\"") << QByteArrayList{"\x83", "b"};
        QTest::newRow("broken lead byte before a comma")
            << QByteArray("a\x83,b") << QByteArrayList{"a\x83", "b"};
        // 0x5C and 0x7C are the backslash and the bar in ASCII, but here they are second bytes of
        // characters and must stay text.
        QTest::newRow("trail bytes 0x5C and 0x7C")
            << QByteArray("\"\x95\x5C\",\"\x83\x7C|\"") << QByteArrayList{"\x95\x5C", "\x83\x7C|"};
        QTest::newRow("unclosed quote runs to the next quote")
            << QByteArray("\"ab\r\ncd\",e") << QByteArrayList{"ab\r\ncd", "e"};
        QTest::newRow("unclosed quote at the end")
            << QByteArray("x,\"abc") << QByteArrayList{"x", "abc"};
        QTest::newRow("empty data") << QByteArray() << QByteArrayList{};
    }
    void reader()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArrayList, expected);
        QCOMPARE(readAll(data), expected);
    }

    void fieldDetails()
    {
        const QByteArray data("\"a\",b\r\n\"multi\r\nline\",\"open");
        FieldReader reader(data);
        FieldReader::Field f;
        QVERIFY(reader.next(f));
        QCOMPARE(f.line, 1);
        QVERIFY(f.quoted && f.closed && !f.endsLine);
        QVERIFY(reader.next(f));
        QVERIFY(!f.quoted && f.endsLine);
        QVERIFY(reader.next(f));
        QCOMPARE(f.text, QByteArray("multi\r\nline"));
        QCOMPARE(f.line, 2);
        QVERIFY(reader.next(f));
        QCOMPARE(f.line, 3); // the line count follows the line end inside the quotes
        // The end of the data counts as a line end, even inside an open quote.
        QVERIFY(f.quoted && !f.closed && f.endsLine);
        QCOMPARE(f.text, QByteArray("open"));
        QVERIFY(reader.atEnd());
        QVERIFY(!reader.next(f));

        // Blanks after a closing quote are layout; anything else there is text the field lost.
        FieldReader after("\"a\"  ,\"b\"x y\r\n");
        FieldReader::FieldView v;
        QVERIFY(after.next(v) && v.closed && !v.afterQuote);
        QVERIFY(after.next(v) && v.closed && v.afterQuote && v.text == "b");
    }

    void writer()
    {
        QByteArray out;
        fields::appendRecord(out, {"2024/05/02", "\x89\xEF\x8B\x63", ""});
        QCOMPARE(out, QByteArray("\"2024/05/02\",\"\x89\xEF\x8B\x63\",\"\"\r\n"));
        // The writer functions append to what the buffer holds, so it is emptied between the two
        // checks.
        out.clear();
        fields::appendQuoted(out, "a\"b");
        QCOMPARE(out, QByteArray("\"a\"\"b\""));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("commas") << QByteArray("PM3:05 a, b, c");
        // The two quotes at the end are written as four, and the closing quote makes five in a
        // row.
        QTest::newRow("quotes") << QByteArray("\"quoted\" and \"\"");
        QTest::newRow("trail bytes") << QByteArray("\x95\x5C\x83\x7C\x83\x41");
        QTest::newRow("empty") << QByteArray();
        // Blanks survive only because the writer quotes the field; the reader skips them before
        // unquoted text.
        QTest::newRow("leading blanks") << QByteArray("   x");
        QTest::newRow("broken lead byte at the end") << QByteArray("ab\x83");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, text);
        QByteArray out;
        // The text stands in the middle, then first and last in a record, so it meets a comma and
        // a line end on either side.
        fields::appendRecord(out, {"2024/05/02", text, "z"});
        fields::appendRecord(out, {text, "y", text});
        QCOMPARE(readAll(out), (QByteArrayList{"2024/05/02", text, "z", text, "y", text}));
    }
};

VELDA_REGISTER_TEST(TestFields)
#include "tst_fields.moc"
