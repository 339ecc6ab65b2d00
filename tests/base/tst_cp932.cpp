/*
 * Checks the cp932 byte-string helpers against literal bytes, above all on text where a
 * double-byte character's second byte looks like an ASCII letter, a bar or a backslash. Most
 * checks are tables: Qt Test calls the slot ending in _data first, then runs the slot of the same
 * name once for each row. The expected values describe one shared way of walking the bytes, in
 * which a lead byte takes the next byte with it only if that byte can be a trail byte. A
 * randomised test then holds the folding compare to its byte-wise twin, and the last slots cover
 * conversion to and from Unicode.
 */
#include "base/cp932.h"
#include "fakes/testsuite.h"

#include <QRandomGenerator>

// ア 0x83 0x41, ヂ 0x83 0x61, ソ 0x83 0x5C, 表 0x95 0x5C, ポ 0x83 0x7C.
class TestCp932 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs slots in the order they are declared, so a converter that is not available
    // shows here before the conversion rows fail.
    void converter() { QVERIFY(cp932::converterAvailable()); }

    // The limit n counts bytes, not characters. When it falls inside a double-byte character the
    // whole character goes, so the result may be one byte shorter than n.
    void cut_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << QByteArray("abcdef") << 4 << QByteArray("abcd");
        QTest::newRow("shorter than n") << QByteArray("ab") << 8 << QByteArray("ab");
        QTest::newRow("zero") << QByteArray("ab") << 0 << QByteArray();
        // The literal is in two pieces because a hex escape takes every hex digit that follows:
        // written as one, \x5Cb would be a single escape too large for a char.
        QTest::newRow("trail 0x5C kept whole") << QByteArray("a\x83\x5C"
                                                             "b")
                                               << 3 << QByteArray("a\x83\x5C");
        // With n = 2 the cut would fall between 0x83 and 0x5C, so only "a" is left. Keeping the
        // 0x83 would leave half a character at the end.
        QTest::newRow("trail 0x5C not split") << QByteArray("a\x83\x5C"
                                                            "b")
                                              << 2 << QByteArray("a");
        QTest::newRow("trail 0x7C not split")
            << QByteArray("\x83\x7C\x83\x7C") << 3 << QByteArray("\x83\x7C");
        QTest::newRow("trail 0x41 not split") << QByteArray("x\x83\x41") << 2 << QByteArray("x");
        QTest::newRow("trail 0x7A not split") << QByteArray("x\x83\x7A") << 2 << QByteArray("x");
        // A lead byte with nothing after it counts as one byte and is kept if it fits; cut does
        // not repair broken text.
        QTest::newRow("lone lead byte at end") << QByteArray("ab\x83") << 3 << QByteArray("ab\x83");
        QTest::newRow("lone lead byte cut") << QByteArray("ab\x83") << 2 << QByteArray("ab");
        // A quote (0x22) cannot be a trail byte, so 0x83 stands alone and the quote stays a
        // character of its own.
        QTest::newRow("lead byte before quote counts alone")
            << QByteArray("\x83\"x") << 1 << QByteArray("\x83");
        QTest::newRow("half-width kana single")
            << QByteArray("\xB1\xB2\xB3") << 2 << QByteArray("\xB1\xB2");
    }
    void cut()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, n);
        QFETCH(QByteArray, expected);
        QCOMPARE(cp932::cut(text, n), expected);
    }

    // The width of pad is in bytes: the two bytes of one kana get six blanks to reach 8. Text
    // already longer than the width comes back whole, so pad does not promise a maximum length.
    void padAndTrim()
    {
        QCOMPARE(cp932::pad("\x83\x41", 8), QByteArray("\x83\x41      "));
        QCOMPARE(cp932::pad("abcdefghij", 8), QByteArray("abcdefghij"));
        QCOMPARE(cp932::rtrim("  ab  "), QByteArray("  ab"));
        // A full-width blank (0x81 0x40) is a character, not a blank.
        QCOMPARE(cp932::rtrim("a\x81\x40 "), QByteArray("a\x81\x40"));
        QCOMPARE(cp932::rtrim("   "), QByteArray());
    }

    // Positions are byte offsets, and only a byte that is a character by itself can match. In 0x83
    // 0x7C followed by a bar, the 0x7C at offset 1 is a trail byte, so the answer is 2.
    void indexOfChar_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("c");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain bar") << QByteArray("ab|c") << '|' << 2;
        QTest::newRow("0x7C trail is no bar") << QByteArray("\x83\x7C") << '|' << -1;
        QTest::newRow("bar after 0x7C trail") << QByteArray("\x83\x7C|") << '|' << 2;
        QTest::newRow("0x5C trail is no backslash") << QByteArray("\x95\x5C") << '\\' << -1;
        QTest::newRow("lead byte before quote") << QByteArray("\x83\"") << '"' << 1;
        QTest::newRow("lone lead byte at end") << QByteArray("a\x83") << '\x83' << 1;
        QTest::newRow("0x41 trail is no A") << QByteArray("\x83\x41"
                                                          "A")
                                            << 'A' << 2;
    }
    void indexOfChar()
    {
        QFETCH(QByteArray, text);
        QFETCH(char, c);
        QFETCH(int, expected);
        QCOMPARE(cp932::indexOfChar(text, c), qsizetype(expected));
    }

    // The sign is compared exactly, so compareFolded has to return -1, 0 or 1 and not just some
    // negative or positive number.
    void compareFolded_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("ascii case folded") << QByteArray("Abc") << QByteArray("aBC") << 0;
        // The trail bytes are 0x41 and 0x61, the codes of "A" and "a". Folding them would make two
        // different kana equal.
        QTest::newRow("ア vs ヂ: trail never folded")
            << QByteArray("\x83\x41") << QByteArray("\x83\x61") << -1;
        QTest::newRow("ヂ vs ア") << QByteArray("\x83\x61") << QByteArray("\x83\x41") << 1;
        QTest::newRow("folding resumes after a double-byte character")
            << QByteArray("\x83\x41x") << QByteArray("\x83\x41X") << 0;
        // Bytes have to compare as unsigned: 0x7A is below 0x83, but where char is signed 0x83
        // would be negative and sort first.
        QTest::newRow("ascii before kana") << QByteArray("z") << QByteArray("\x83\x41") << -1;
        QTest::newRow("ascii before kanji") << QByteArray("~") << QByteArray("\x95\x5C") << -1;
        // This row fixes the direction of the fold. Folding to upper case would compare 0x41 with
        // 0x5F and turn the result to -1.
        QTest::newRow("letters fold below underscore")
            << QByteArray("A") << QByteArray("_") << 1; // 'a' (0x61) > '_' (0x5F)
        QTest::newRow("prefix sorts first")
            << QByteArray("2024/05") << QByteArray("2024/05/02") << -1;
        QTest::newRow("lone lead byte then letter") << QByteArray("\x83")
                                                    << QByteArray("\x83"
                                                                  "a")
                                                    << -1;
    }
    void compareFolded()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, expected);
        QCOMPARE(cp932::compareFolded(a, b), expected);
    }

    // The word-at-a-time compare against the byte-wise rule, on strings built from the bytes
    // where the rule turns: letters of both cases next to their neighbours, lead bytes at
    // both ends of their ranges, bytes that can and cannot be trail bytes. Long shared
    // prefixes put the difference at every position of a word.
    void compareFoldedWordwiseMatchesBytewise()
    {
        // Besides the letters there are pairs that differ only in the case bit 0x20, such as 0x40
        // and 0x60 or 0x5B and 0x7B. A fold that reached past A to Z would wrongly make them
        // equal.
        static const char bytes[] = "Aa@[`{Zz_|0\x81\x9F\xE0\xFC\x40\x7E\x7F\x80\xFD\x5C";
        // The length is given so that the literal's closing zero byte stays out of the alphabet.
        const QByteArray alphabet(bytes, sizeof bytes - 1);
        // The fixed seed gives the same strings on each run, so a failure can be repeated.
        QRandomGenerator rng(5);
        auto randomString = [&](int length) {
            QByteArray s;
            for (int i = 0; i < length; ++i)
                s.append(alphabet[rng.bounded(int(alphabet.size()))]);
            return s;
        };
        // The shared part has 0 to 19 bytes and each tail 0 to 3, so strings run from empty to 22
        // bytes and often differ in length.
        for (int round = 0; round < 50000; ++round) {
            const QByteArray common = randomString(rng.bounded(20));
            const QByteArray a = common + randomString(rng.bounded(4));
            QByteArray b = common + randomString(rng.bounded(4));
            if (rng.bounded(3) == 0) {
                // The same text with the case of some letters changed.
                b = a;
                for (char &c : b) {
                    // Letters are flipped by value alone, trail bytes included. 0x81 0x41 may
                    // become 0x81 0x61, a different character, so the expected result is not
                    // simply 0 but is asked of the byte-wise compare.
                    if (rng.bounded(2) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                        c ^= 0x20;
                }
            }
            const int expected = cp932::compareFoldedBytewise(a, b);
            if (cp932::compareFolded(a, b) != expected)
                QFAIL(qPrintable(
                    QStringLiteral("%1 vs %2")
                        .arg(QString::fromLatin1(a.toHex()), QString::fromLatin1(b.toHex()))));
        }
    }

    // The second argument is the prefix. It follows the same folding rule as the compare, an empty
    // prefix fits any text, and a text shorter than the prefix does not match.
    void startsWithFolded()
    {
        QVERIFY(cp932::startsWithFolded("2024/05/02|Abc", "2024/05/02|aBC"));
        QVERIFY(!cp932::startsWithFolded("\x83\x61", "\x83\x41"));
        QVERIFY(!cp932::startsWithFolded("ab", "abc"));
        QVERIFY(cp932::startsWithFolded("abc", ""));
    }

    // Each row is checked in both directions, so it needs a character whose bytes lead back to the
    // same character.
    void conversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("PM3:05 abc") << QByteArray("PM3:05 abc");
        QTest::newRow("kana") << QStringLiteral("ア") << QByteArray("\x83\x41");
        QTest::newRow("kanji with 0x5C trail") << QStringLiteral("表") << QByteArray("\x95\x5C");
        QTest::newRow("kana with 0x7C trail") << QStringLiteral("ポ") << QByteArray("\x83\x7C");
        QTest::newRow("half-width kana") << QStringLiteral("ｱ") << QByteArray("\xB1");
        QTest::newRow("weekday") << QStringLiteral("金") << QByteArray("\x8B\xE0");
        // The character is the full-width tilde U+FF5E, which Windows code page 932 pairs with
        // 0x81 0x60. Other Shift_JIS tables use U+301C for these bytes, so a converter built on
        // them would fail here.
        QTest::newRow("wave dash") << QStringLiteral("～") << QByteArray("\x81\x60");
    }
    void conversion()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(cp932::fromUnicode(text), std::optional<QByteArray>(bytes));
        QCOMPARE(cp932::toUnicode(bytes), text);
        QVERIFY(cp932::isValid(bytes));
    }

    // One character that does not fit makes the whole conversion return nullopt, with no
    // substitute put in. The emoji is two UTF-16 units, and firstUnencodable has to return both,
    // not half a pair.
    void refusesWhatItCannotHold()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QCOMPARE(cp932::fromUnicode(QStringLiteral("a") + emoji), std::nullopt);
        QCOMPARE(cp932::firstUnencodable(QStringLiteral("予定") + emoji + QStringLiteral("b")),
                 emoji);
        QCOMPARE(cp932::firstUnencodable(QStringLiteral("予定")), QString());
        // A conversion that failed leaves nothing behind for the next one.
        QCOMPARE(cp932::fromUnicode(QStringLiteral("ア")), std::optional<QByteArray>("\x83\x41"));
    }

    // Decoding, unlike encoding, does not refuse: a lone lead byte becomes one U+FFFD and the text
    // goes on. The quote after 0x83 must survive, as it is not part of the broken character.
    void brokenBytesShowAsReplacement()
    {
        QVERIFY(!cp932::isValid("a\x83"));
        QCOMPARE(cp932::toUnicode("a\x83"),
                 QStringLiteral("a") + QChar(QChar::ReplacementCharacter));
        QCOMPARE(cp932::toUnicode("\x83\"b"),
                 QString(QChar(QChar::ReplacementCharacter)) + QStringLiteral("\"b"));
        QCOMPARE(cp932::toUnicode("\x83\x41"), QStringLiteral("ア"));
    }
};

// The class is defined in a .cpp file, so the code moc generates for it has to be included below;
// without it the program does not link.
VELDA_REGISTER_TEST(TestCp932)
#include "tst_cp932.moc"
