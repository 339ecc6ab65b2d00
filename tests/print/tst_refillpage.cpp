#include "fakes/programrun.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"
#include "print/refillpage.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The printed page as velda-tool writes it, read back through poppler: rendered to pixels,
// each day's box holds ink where the day has entries and none where it has none; its text
// read back stands inside the box of its day.
namespace {

const QString &Tool = programrun::VeldaTool;

using programrun::run;
using programrun::Run;

// Two weeks from Sunday 2026/12/27, across New Year's Day (a holiday). Days 1, 5 and 10
// have entries; day 10 more than its box holds; the others none.
QByteArray schedule()
{
    QByteArray s =
        scheduleRecord("2026/12/28", QStringLiteral("仕事"), QStringLiteral("納会Alpha"));
    s += scheduleRecord("2027/01/01", QStringLiteral("家"), QStringLiteral("初詣Bravo"));
    for (int i = 0; i < 40; ++i)
        s += scheduleRecord("2027/01/06", QStringLiteral("会議"),
                            QStringLiteral("Charlie%1").arg(i));
    return s;
}
const QList<int> daysWithEntries{1, 5, 10};

bool isInk(QRgb c)
{
    return qGray(c) < 160;
}

int inkIn(const QImage &image, const QRectF &points, double scale)
{
    // Kept a pixel and a half off the edges, where the box's own lines are drawn.
    const QRect r = QRectF(points.topLeft() * scale, points.size() * scale)
                        .toAlignedRect()
                        .adjusted(2, 2, -2, -2);
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += isInk(image.pixel(x, y));
    return ink;
}

struct Word
{
    QRectF box;
    QString text;
};

// pdftotext -bbox: every word with its box in points from the page's top-left corner.
QList<Word> words(const QString &pdf, const QString &html)
{
    if (run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, html}).status != 0)
        return {};
    const QString text = QString::fromUtf8(testfiles::readAll(html));
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> found;
    for (const auto &m : re.globalMatch(text)) {
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        found.append({QRectF(a, b), m.captured(5)});
    }
    return found;
}

} // namespace

class RefillPageTest : public QObject
{
    Q_OBJECT
private slots:
    void page_data();
    void page();
    void badArguments_data();
    void badArguments();
};

void RefillPageTest::page_data()
{
    QTest::addColumn<bool>("a5");
    QTest::addColumn<QString>("size");
    QTest::newRow("A4") << false << QStringLiteral("(A4)");
    QTest::newRow("A5") << true << QStringLiteral("(A5)");
}

void RefillPageTest::page()
{
    QFETCH(bool, a5);
    QFETCH(QString, size);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("SCHEDULE.TXT"));
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    QVERIFY(testfiles::writeAll(file, schedule()));
    // A Wednesday: the page starts on the Sunday of its week.
    QStringList args{QStringLiteral("print"), file, QStringLiteral("--week"),
                     QStringLiteral("2026/12/30"), pdf};
    if (a5)
        args << QStringLiteral("--a5");
    const Run r = run(Tool, args);
    QVERIFY2(r.status == 0, r.err.constData());

    const Run info = run(QStringLiteral("pdfinfo"), {pdf});
    QCOMPARE(info.status, 0);
    QVERIFY2(info.out.contains("Pages:           1"), info.out.constData());
    QVERIFY2(QString::fromUtf8(info.out).contains(size), info.out.constData());

    // Rendered at 144 dots per inch: two pixels a point.
    constexpr double scale = 2;
    const QString png = dir.filePath(QStringLiteral("page"));
    QCOMPARE(run(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), pdf, png})
                 .status,
             0);
    const QImage image(png + QStringLiteral(".png"));
    QVERIFY(!image.isNull());
    const refill::Layout l = refill::layoutFor(refill::pageLayout(a5));
    const QSizeF paper = refill::pageLayout(a5).fullRectPoints().size();
    QVERIFY(qAbs(image.width() - paper.width() * scale) < 2);
    for (int i = 0; i < 14; ++i) {
        const int ink = inkIn(image, l.entries[i], scale);
        if (daysWithEntries.contains(i))
            QVERIFY2(ink > 20, qPrintable(QStringLiteral("day %1 shows no entries").arg(i)));
        else
            QVERIFY2(ink == 0, qPrintable(QStringLiteral("ink in the empty day %1").arg(i)));
    }
    // Nothing between the two columns, where an entry too long for its box would run.
    const QRectF gap(l.day[0].right(), l.day[0].top(), l.day[7].left() - l.day[0].right(),
                     l.day[6].bottom() - l.day[0].top());
    QCOMPARE(inkIn(image, gap, scale), 0);

    // The text as read back: each entry, the holiday, the captions where they belong.
    const QList<Word> found = words(pdf, dir.filePath(QStringLiteral("page.html")));
    QVERIFY(!found.isEmpty());
    const struct
    {
        QString text;
        QRectF box;
    } expected[] = {
        {QStringLiteral("納会Alpha"), l.entries[1]}, {QStringLiteral("初詣Bravo"), l.entries[5]},
        {QStringLiteral("Charlie0"), l.entries[10]}, {QStringLiteral("元日"), l.day[5]},
        {QStringLiteral("2026/12"), l.caption[0]},   {QStringLiteral("2027/01"), l.caption[1]},
    };
    for (const auto &e : expected) {
        const auto w = std::find_if(found.begin(), found.end(),
                                    [&](const Word &w) { return w.text.contains(e.text); });
        QVERIFY2(w != found.end(), qPrintable(e.text + QStringLiteral(" not on the page")));
        QVERIFY2(e.box.contains(w->box.center()),
                 qPrintable(e.text + QStringLiteral(" outside its box")));
    }
    // The day that holds more than its box shows how many are left unshown.
    const auto more = std::find_if(found.begin(), found.end(),
                                   [](const Word &w) { return w.text.contains(u'他'); });
    QVERIFY(more != found.end());
    QVERIFY(l.entries[10].contains(more->box.center()));
    QVERIFY(std::none_of(found.begin(), found.end(),
                         [](const Word &w) { return w.text.contains(u"Charlie39"); }));
}

void RefillPageTest::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no week") << QStringList{QStringLiteral("FILE"), QStringLiteral("OUT")}
                             << QStringLiteral("usage:");
    QTest::newRow("not a date") << QStringList{QStringLiteral("FILE"), QStringLiteral("--week"),
                                               QStringLiteral("2026/13/40"), QStringLiteral("OUT")}
                                << QStringLiteral("not a date");
    QTest::newRow("no schedule") << QStringList{QStringLiteral("MISSING"), QStringLiteral("--week"),
                                                QStringLiteral("2026/12/27"), QStringLiteral("OUT")}
                                 << QStringLiteral("cannot read");
    QTest::newRow("unwritable") << QStringList{QStringLiteral("FILE"), QStringLiteral("--week"),
                                               QStringLiteral("2026/12/27"),
                                               QStringLiteral("no/such/folder/OUT")}
                                << QStringLiteral("cannot write");
}

void RefillPageTest::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(testfiles::writeAll(dir.filePath(QStringLiteral("FILE")), schedule()));
    for (QString &a : args)
        if (a == QLatin1String("FILE") || a == QLatin1String("OUT") ||
            a.startsWith(QLatin1String("no/")) || a == QLatin1String("MISSING"))
            a = dir.filePath(a);
    const Run r = run(Tool, QStringList{QStringLiteral("print")} + args);
    QCOMPARE(r.status, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("OUT"))));
}

VELDA_REGISTER_TEST(RefillPageTest)
VELDA_TEST_MAIN(QGuiApplication)
#include "tst_refillpage.moc"
