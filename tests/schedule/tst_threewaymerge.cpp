#include "fakes/testsuite.h"
#include "schedule/threewaymerge.h"

#include <QTest>
#include <algorithm>

namespace {
// One letter an entry: "ab" is the entries a and b.
QList<QByteArrayView> side(const QByteArray &letters)
{
    QList<QByteArrayView> out;
    for (qsizetype i = 0; i < letters.size(); ++i)
        out.append(QByteArrayView(letters).sliced(i, 1));
    return out;
}

QByteArray sorted(const QList<QByteArrayView> &entries)
{
    QByteArray out;
    for (const QByteArrayView e : entries)
        out += e;
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

class TestThreeWayMerge : public QObject
{
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("ours");
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QByteArray>("merged");
        QTest::newRow("nothing changed")
            << QByteArray("ab") << QByteArray("ab") << QByteArray("ab") << QByteArray("ab");
        QTest::newRow("added on each side")
            << QByteArray("a") << QByteArray("ab") << QByteArray("ac") << QByteArray("abc");
        QTest::newRow("deleted there, unchanged here")
            << QByteArray("ab") << QByteArray("ab") << QByteArray("a") << QByteArray("a");
        QTest::newRow("deleted here, unchanged there")
            << QByteArray("ab") << QByteArray("a") << QByteArray("ab") << QByteArray("a");
        QTest::newRow("deleted on both sides")
            << QByteArray("ab") << QByteArray("a") << QByteArray("a") << QByteArray("a");
        QTest::newRow("added the same on both sides: once")
            << QByteArray("a") << QByteArray("ab") << QByteArray("ab") << QByteArray("ab");
        // A change is the old entry deleted and the new one added: on both sides, both new
        // forms stay and nothing is guessed.
        QTest::newRow("changed on both sides")
            << QByteArray("ab") << QByteArray("ax") << QByteArray("ay") << QByteArray("axy");
        QTest::newRow("changed here, deleted there")
            << QByteArray("ab") << QByteArray("ax") << QByteArray("a") << QByteArray("ax");
        QTest::newRow("a second copy added here, the first deleted there")
            << QByteArray("ab") << QByteArray("abb") << QByteArray("a") << QByteArray("ab");
        QTest::newRow("one of two copies deleted there")
            << QByteArray("abb") << QByteArray("abb") << QByteArray("ab") << QByteArray("ab");
        QTest::newRow("no base: everything kept once")
            << QByteArray() << QByteArray("ab") << QByteArray("bc") << QByteArray("abc");
        QTest::newRow("everything deleted there")
            << QByteArray("abc") << QByteArray("abcd") << QByteArray() << QByteArray("d");
    }
    void rule()
    {
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, ours);
        QFETCH(QByteArray, theirs);
        QFETCH(QByteArray, merged);
        QCOMPARE(sorted(threeway::mergedEntries(side(base), side(ours), side(theirs))), merged);
        // Both sides are treated alike.
        QCOMPARE(sorted(threeway::mergedEntries(side(base), side(theirs), side(ours))), merged);
    }

    // The edits turn ours into the merge: the copies to take out by their place in ours, the
    // last ones of a kind first, in ascending order.
    void editsOfOurs()
    {
        const QByteArray base("abc"), ours("abbc"), theirs("ac");
        const threeway::Merge m =
            threeway::mergeThreeWay(threeway::baseKeys(side(base)), side(ours), side(theirs));
        QCOMPARE(m.removeFromOurs, (std::vector<qsizetype>{2}));
        QVERIFY(m.addFromTheirs.isEmpty());
    }
};

VELDA_REGISTER_TEST(TestThreeWayMerge)
#include "tst_threewaymerge.moc"
