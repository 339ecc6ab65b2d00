/*
 * Builds the program's windows from their tables and checks them against fixed expectations:
 * sizes, fonts, colours, stacking order, starting states and pixels of the drawn frames and lists.
 * Slots ending in _data supply the rows for the slot of the same name without the suffix, which
 * QtTest runs once per row on a freshly built window. Many tests set WA_DontShowOnScreen before
 * show(), so the controls count as visible and are laid out without a window appearing. Stacking
 * is judged by the order of siblings, or by asking the window which child lies at a point. The
 * look is installed once, before the other tests run.
 */
#include "fakes/testsuite.h"
#include "forms/fonts.h"
#include "forms/formlabel.h"
#include "forms/formshape.h"
#include "forms/images.h"
#include "forms/inpcategform.h"
#include "forms/inptelform.h"
#include "forms/option3d.h"
#include "forms/setform.h"
#include "forms/smallform.h"
#include "forms/startform.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "forms/weekholders.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <memory>

using forms::indexed;

namespace {

// True when a lies in front of b among the children of one container.
bool inFront(const QWidget *a, const QWidget *b)
{
    // A missing control or a different container gives false, so a wrong name fails the QVERIFY
    // around the call instead of crashing it.
    if (!a || !b || a->parentWidget() != b->parentWidget())
        return false;
    // Qt paints siblings in the order of the parent's child list, the last one on top, and raise()
    // moves a widget to the end of that list. A higher index therefore means further in front.
    const QObjectList &kids = a->parentWidget()->children();
    return kids.indexOf(a) > kids.indexOf(b);
}

// The control seen at the centre of w (what a click there would reach), in window terms.
QWidget *seenAt(QWidget *window, QWidget *w)
{
    // The result is the innermost visible child at that point, which may be a child of w and not w
    // itself; callers that test a panel pass it through isWithin(). It is null where the window
    // has no visible child.
    return window->childAt(w->mapTo(window, w->rect().center()));
}

// Climbs from w through its parents. A widget counts as within itself, and a null w, as seenAt()
// may return, gives false.
bool isWithin(const QWidget *w, const QWidget *ancestor)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

std::unique_ptr<FormWindow> makeWindow(const QString &name)
{
    // The names here are the row labels of the data slots, not the object names of the windows:
    // "SMALL" builds the window whose objectName is "samll".
    if (name == "START")
        return std::make_unique<StartForm>();
    if (name == "WEEK")
        return std::make_unique<WeekForm>();
    if (name == "SETFORM")
        return std::make_unique<SetForm>();
    if (name == "SMALL")
        return std::make_unique<SmallForm>();
    if (name == "INPCATEG")
        return std::make_unique<InpCategForm>();
    // Anything not matched above ends here, "INPTEL" included. A mistyped name in a data row would
    // thus silently test the phone window, so a new window needs its own branch.
    return std::make_unique<InpTelForm>();
}

// The list drawn as it shows on screen.
QImage rendered(QAbstractItemView *list)
{
    // A new QImage has undefined contents, so it is filled before drawing; otherwise two pictures
    // of the same list could differ by chance.
    QImage image(list->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Item views put off their layout until the event loop runs. Forcing it here makes the picture
    // show the text set just before, without waiting for events.
    list->doItemsLayout();
    list->render(&image);
    return image;
}

} // namespace

// Each slot builds the windows it needs and drops them at its end, so no controls are shared
// between tests; the installed look is the one thing they have in common.
class TestForms : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot once before the test slots, so the look is in place before a window
    // is built or a font is measured.
    void initTestCase() { forms::installLook(); }

    void units()
    {
        // The lowest byte is red, then green, then blue: 0x80FF has 0xFF as red, 0x80 as green and
        // 0 as blue, giving (255, 128, 0).
        QCOMPARE(forms::vbColor(0xFF), QColor(255, 0, 0));
        QCOMPARE(forms::vbColor(0xFF0000), QColor(0, 0, 255));
        QCOMPARE(forms::vbColor(0x80FF), QColor(255, 128, 0));
        // A pixel is 15 twips: 195 / 15 = 13, 240 / 15 = 16, 8910 / 15 = 594 and 6330 / 15 = 422.
        // These values divide evenly, so rounding plays no part until the next check.
        QCOMPARE(forms::twipsRect(195, 240, 8910, 6330), QRect(13, 16, 594, 422));
        // Neighbours that meet in twips meet in pixels, whatever the rounding.
        const QRect a = forms::twipsRect(0, 17, 100, 1000);
        // The second rectangle starts where the first ends: 0 + 100 = 100 across and 17 + 1000 =
        // 1017 down. Neither is a multiple of 15, so both edges have to be rounded the same way.
        const QRect b = forms::twipsRect(100, 1017, 100, 100);
        // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1 to
        // reach the neighbour's first pixel.
        QCOMPARE(a.right() + 1, b.left());
        QCOMPARE(a.bottom() + 1, b.top());
    }

    // The rows are labelled with the original face names; several faces share one substitute, for
    // instance the three Mincho faces all map to IPAMincho.
    void fontSubstitutes_data()
    {
        QTest::addColumn<forms::Face>("face");
        QTest::addColumn<QString>("family");
        QTest::newRow("標準明朝") << forms::Face::M << "IPAMincho";
        QTest::newRow("ＭＳ 明朝") << forms::Face::MM << "IPAMincho";
        QTest::newRow("ＭＳ Ｐ明朝") << forms::Face::PM << "IPAMincho";
        QTest::newRow("標準ゴシック") << forms::Face::G << "IPAGothic";
        QTest::newRow("ＭＳ Ｐゴシック") << forms::Face::PG << "IPAGothic";
        QTest::newRow("Times New Roman") << forms::Face::TNR << "Liberation Serif";
        QTest::newRow("MS Serif") << forms::Face::SER << "Liberation Serif";
    }
    void fontSubstitutes()
    {
        QFETCH(forms::Face, face);
        QFETCH(QString, family);
        // QFontInfo reports the font that was really matched, while QFont::family() would only
        // repeat the request. The substitute fonts must therefore be available where the test
        // runs.
        QCOMPARE(QFontInfo(forms::formFont(face, 9)).family(), family);
    }

    // The day lists line up item and text columns by bytes: a single-byte character is half
    // as wide as a double-byte one.
    void dayListsHaveFixedPitch()
    {
        WeekForm w;
        for (const QString &name : {indexed("List1", 0), indexed("lastList1", 3)}) {
            // The pairs have equal byte counts in a double-byte encoding: "AB" and "日" take 2,
            // both names take 8 + 2 spaces + the bar = 11, and "仕事" with four spaces and the bar
            // takes 4 + 4 + 1 = 9, like "Meeting |".
            const QFontMetrics fm(w.control(name)->font());
            QCOMPARE(fm.horizontalAdvance("AB"), fm.horizontalAdvance("日"));
            QCOMPARE(fm.horizontalAdvance("山田 太郎 |"), fm.horizontalAdvance("鈴木 花子 |"));
            QCOMPARE(fm.horizontalAdvance("仕事    |"), fm.horizontalAdvance("Meeting |"));
        }
    }

    // Code that chains assignments through change handlers relies on changed() being delivered
    // inside setCaption(), and on an equal caption staying silent. The order of the log proves the
    // first, its unchanged length the second.
    void labelReportsRealChangesAtOnce()
    {
        FormLabel a;
        FormLabel b;
        QStringList seen;
        // A change handler that assigns another label: the chain runs inside setCaption().
        connect(&a, &FormLabel::changed, &a, [&] {
            seen << "a:" + a.caption();
            b.setCaption(a.caption() + "!");
            seen << "a done";
        });
        connect(&b, &FormLabel::changed, &b, [&] { seen << "b:" + b.caption(); });
        a.setCaption("2024/05/02");
        // "b:" stands before "a done": b's handler ran to its end while a's handler was still
        // inside b.setCaption(). A queued delivery would put it last.
        QCOMPARE(seen, QStringList({"a:2024/05/02", "b:2024/05/02!", "a done"}));
        // Assigning the caption it already has must not report, so the log stays at three entries.
        // Handlers that set each other's labels would otherwise have nothing to stop them.
        a.setCaption("2024/05/02");
        QCOMPARE(seen.size(), 3);

        QSignalSpy clicks(&a, &FormLabel::clicked);
        QSignalSpy doubles(&a, &FormLabel::doubleClicked);
        a.resize(40, 20);
        QTest::mouseClick(&a, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(doubles.size(), 0);
        QTest::mouseDClick(&a, Qt::LeftButton);
        QCOMPARE(doubles.size(), 1);
    }

    // Setting a value from code must report through valueClicked() just as the mouse does, but
    // only when the value changes. The test also shows that options exclude each other within
    // their frame and not across frames.
    void optionValueSetByProgramReportsLikeAClick()
    {
        SetForm w;
        auto *blue = w.control<Option3D>(indexed("Option3D1", 0));
        auto *red = w.control<Option3D>(indexed("Option3D1", 3));
        auto *chimeOn = w.control<Option3D>(indexed("Option3D3", 0));
        QSignalSpy redReports(red, &Option3D::valueClicked);
        red->setValue(true);
        QCOMPARE(redReports.size(), 1);
        QCOMPARE(redReports.at(0).at(0).toBool(), true);
        // The option is already on, so the second call reports nothing and the count stays at 1.
        red->setValue(true);
        QCOMPARE(redReports.size(), 1);
        // Same frame: one group; another frame: its own group.
        blue->setValue(true);
        // Turning blue on turned red off without a signal from red: the count checked after the
        // click below is 2, one for setValue(true) and one for the click, with nothing for the
        // loss of the value.
        QVERIFY(blue->value());
        QVERIFY(!red->value());
        chimeOn->setValue(true);
        QVERIFY(blue->value());

        w.setAttribute(Qt::WA_DontShowOnScreen);
        w.show();
        QSignalSpy blueReports(blue, &Option3D::valueClicked);
        // The click goes 6 pixels in from the left edge at half height. It must select red again
        // and release blue, as setValue() did the other way round.
        QTest::mouseClick(red, Qt::LeftButton, {}, QPoint(6, red->height() / 2));
        QCOMPARE(redReports.size(), 2);
        QVERIFY(red->value() && !blue->value());

        QCOMPARE(w.control<Option3D>(indexed("Option3D2", 1))->tag(), "885");
        QVERIFY(w.control<Option3D>(indexed("Optionstart", 1))->value());
    }

    // Captions stand in front of their tabs, month numbers in front of their shapes, and the
    // day scroller in front of the middle of the year scroller.
    void captionsInFrontOfTheirTabs()
    {
        WeekForm w;
        // The order of this array is the order of the tabs: the caption at position k belongs to
        // Shape7(k), so "Label14" at position 5 stands on Shape7(5). The label numbers do not run
        // in step with the tabs.
        const char *strip[12] = {"Label10", "Label18", "Label19", "Label20", "Label26", "Label14",
                                 "Label21", "Label22", "Label23", "Label24", "Label25", "Label15"};
        for (int k = 0; k < 12; ++k) {
            auto *label = w.control<FormLabel>(strip[k]);
            auto *tab = w.control<FormShape>(indexed("Shape7", k));
            QVERIFY2(inFront(label, tab), strip[k]);
            // Being in front means little unless the two overlap, so the geometry is checked as
            // well; this also catches a caption paired with the wrong tab.
            QVERIFY(label->geometry().intersects(tab->geometry()));
        }
        // The month labels form one array of 24 over two arrays of shapes: label9(0) to label9(11)
        // stand on Shape1(0) to Shape1(11), label9(12) to label9(23) on Shape3(0) to Shape3(11).
        for (int k = 0; k < 12; ++k) {
            QVERIFY(inFront(w.control(indexed("label9", k)), w.control(indexed("Shape1", k))));
            QVERIFY(inFront(w.control(indexed("label9", k + 12)), w.control(indexed("Shape3", k))));
        }
        QVERIFY(inFront(w.control(indexed("Label16", 0)), w.control(indexed("Shape1", 12))));

        auto *days = w.control<QScrollBar>("HScroll2");
        auto *years = w.control<QScrollBar>("HScroll1");
        QVERIFY(inFront(days, years));
        // The two scroll bars share the same horizontal centre, so the smaller stacking index
        // would hide the day scroller's middle; the order checked above decides which one gets the
        // click.
        QCOMPARE(days->geometry().center().x(), years->geometry().center().x());
        w.setAttribute(Qt::WA_DontShowOnScreen);
        w.show();
        // lastPicture1 starts outside the window. It is moved to its place, 4970 / 15 = 331 pixels
        // across and 270 / 15 = 18 down, so that the hit test runs with the panel where the user
        // sees it.
        w.control("lastPicture1")->move(forms::twipsToPx(4970), forms::twipsToPx(270));
        QCOMPARE(seenAt(&w, days), days);

        SetForm s;
        QVERIFY(inFront(s.control("Label26"), s.control(indexed("Shape7", 4))));
        QVERIFY(inFront(s.control("Label33"), s.control(indexed("Shape7", 12))));
        QCOMPARE(s.control<FormShape>(indexed("Shape7", 4))->fillColor(), forms::vbColor(0xC0C0C0));
    }

    // Some labels and lists only carry state. They must keep and report their contents although
    // they never show, and WeekHolders must start with the same texts as the layout's labels.
    void holdersNeverSeenYetKeepTheirTexts()
    {
        WeekForm w;
        w.setAttribute(Qt::WA_DontShowOnScreen);
        w.show();
        // Never exposed (not shown on screen): shown and laid out is what the holders need.
        QCoreApplication::processEvents();
        QVERIFY(w.isVisible());

        // The map goes from control name to starting bytes. The names are checked with contains()
        // first because value() returns empty bytes for an unknown name too, which would let the
        // empty "Label7" pass even if it were absent.
        const QMap<QString, QByteArray> texts = WeekForm::stateHolderTexts();
        for (const char *name :
             {"Label5", "Label6", "Label7", "Label8", "Label27", "Label28", "Label29", "Label30",
              "Label34", "inpLabel1", "inpLabel3", "inpLabel4"})
            QVERIFY2(texts.contains(name), name);
        QCOMPARE(texts.value("Label27"), QByteArray("COPY"));
        QCOMPARE(texts.value("inpLabel3"), QByteArray("Label3"));
        QCOMPARE(texts.value("Label7"), QByteArray());

        // The observable holders start where the layout's labels do.
        WeekHolders holders;
        // The loop below walks the holders and cannot notice a text that has no holder; comparing
        // the counts does.
        QCOMPARE(qsizetype(holders.all().size()), texts.size());
        for (const auto &[name, holder] : holders.all())
            QCOMPARE(holder->text(), texts.value(name));

        // isVisible() does not consider covering or position: a widget behind another or outside
        // the window still counts as visible. False here means the label itself or one of its
        // parents is hidden. The pointer is checked first because the lines after it use it.
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            auto *label = w.control<FormLabel>(it.key());
            QVERIFY2(label, qPrintable(it.key()));
            QVERIFY2(!label->isVisible(), qPrintable(it.key()));
            QCOMPARE(label->bytes(), it.value());
        }
        // Covered holders lie under the week view; the others outside the window.
        auto *view = w.control("Panel3D1");
        // These lie wholly inside the area of Panel3D1 and behind it, so the view would cover them
        // even if they were shown.
        for (const char *name : {"Label2", "Label7", "List2"}) {
            QVERIFY(view->geometry().contains(w.control(name)->geometry()));
            QVERIFY(inFront(view, w.control(name)));
        }
        for (const char *name : {"Label5", "Label8", "Label30", "List3"})
            QVERIFY(!w.rect().contains(w.control(name)->geometry()));

        // Holders inside the panels, too.
        for (const char *name : {"serLabel1", "teleLabel2", "teleLabel4", "calendLabel3",
                                 "calendLabel5", "catLabel2", "catLabel10", "catLabel35"})
            QVERIFY2(!w.control(name)->isVisible(), name);
        // Holders start with meaningful texts, not empty ones, and code reading them before the
        // first assignment gets these.
        QCOMPARE(w.control<FormLabel>("teleLabel2")->caption(), "-1");
        QCOMPARE(w.control<FormLabel>("calendLabel3")->caption(), "today");

        auto *schedule = w.control<QListWidget>("List2");
        auto *todayList = w.control<QListWidget>("List3");
        // The later date is added first on purpose. List2 sorts its lines as text, and dates
        // written year first sort by time, so "2024/04/30" must come out as item 0 although the
        // list is hidden.
        schedule->addItems({"2024/05/02|仕事    |PM3:00 会議", "2024/04/30|私用    |歯医者"});
        todayList->addItem("PM3:00 会議");
        w.control<FormLabel>("Label8")->setCaption("2024/05/02|仕事    |PM3:00 会議");
        // One turn of the event loop lets pending work run, so that a control shown late by its
        // new contents would be caught by the next check.
        QTest::qWait(1);
        QVERIFY(!schedule->isVisible() && !todayList->isVisible());
        QCOMPARE(schedule->count(), 2);
        QCOMPARE(schedule->item(0)->text(), "2024/04/30|私用    |歯医者");
        QCOMPARE(todayList->count(), 1);
        QCOMPARE(w.control<FormLabel>("Label8")->caption(), "2024/05/02|仕事    |PM3:00 会議");
        QVERIFY(!w.control("Label8")->isVisible());
    }

    // The second column tells whether the panel is already in front of the week view when moved
    // into place. Only lastPicture1 is; the others stay behind it until they are raised.
    void lastYearPanelShowsOverTheWeekView_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("seenBeforeRaise");
        QTest::newRow("lastPicture1") << "lastPicture1" << true;
        QTest::newRow("serPicture1") << "serPicture1" << false;
        QTest::newRow("telePicture1") << "telePicture1" << false;
        QTest::newRow("calendPicture1") << "calendPicture1" << false;
        QTest::newRow("catPicture1") << "catPicture1" << false;
        QTest::newRow("inpPicture1 in the left slot") << "inpPicture1" << false;
    }
    void lastYearPanelShowsOverTheWeekView()
    {
        QFETCH(QString, panel);
        QFETCH(bool, seenBeforeRaise);
        WeekForm w;
        w.setAttribute(Qt::WA_DontShowOnScreen);
        w.show();
        QWidget *p = w.control(panel);
        QVERIFY(p->isVisible());
        // The panels are parked to the right of the visible area and count as shown there. The
        // week window is 621 pixels wide and 9465 twips are 631, so nothing of them peeks in.
        QVERIFY(p->x() >= w.width()); // created outside the visible area
        QVERIFY(p->geometry().left() >= forms::twipsToPx(9465));
        // The input panel is tested in the left slot at 265 twips, the others in the right one at
        // 4970 twips.
        const int left = panel == "inpPicture1" ? 265 : 4970;
        p->move(forms::twipsToPx(left), forms::twipsToPx(270));
        // The centre of a panel may be taken by one of its own controls, so the test asks for
        // anything within the panel.
        QCOMPARE(isWithin(seenAt(&w, p), p), seenBeforeRaise);
        p->raise();
        QVERIFY(isWithin(seenAt(&w, p), p));
    }

    // Every icon size is drawn at its size: none is a blow-up of the 32 pixel art, whose
    // blocks of whole pixels a large icon would otherwise show; the window offers them all.
    void iconsDrawnAtEachSize()
    {
        const QImage art = forms::programIcon(32);
        QCOMPARE(art.size(), QSize(32, 32));
        for (int size : {16, 48, 64, 128, 256}) {
            const QImage icon = forms::programIcon(size);
            QCOMPARE(icon.size(), QSize(size, size));
            // Only whole multiples of 32 can be an exact blow-up of the small art, with blocks of
            // 2, 4 or 8 pixels. For 16 and 48 just the size is checked.
            if (size > 32 && size % 32 == 0) {
                const QImage blownUp =
                    art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                QVERIFY(icon != blownUp);
                // The same picture: the page's corner is white and the band navy.
                QCOMPARE(icon.pixelColor(size * 26 / 32, size * 37 / 64), QColor(Qt::white));
                // The sample points scale with the icon: at 64 pixels the white one is (52, 37)
                // and the navy one (32, 12), at 128 they are (104, 74) and (64, 24).
                QCOMPARE(icon.pixelColor(size / 2, size * 6 / 32), QColor(0, 0, 0x80));
            }
        }
        const QList<QSize> sizes = forms::programWindowIcon().availableSizes();
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    }

    // "client" is the size without the window frame, and "fixed" means the user cannot resize the
    // window.
    void windows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("frameless");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("START") << "START"
                               << "start" << QSize(226, 126) << true << true;
        QTest::newRow("WEEK") << "WEEK"
                              << "weekly" << QSize(621, 440) << false << true;
        QTest::newRow("SETFORM") << "SETFORM"
                                 << "setform" << QSize(621, 440) << false << true;
        QTest::newRow("SMALL") << "SMALL"
                               << "samll" << QSize(225, 99) << true << true;
        QTest::newRow("INPCATEG") << "INPCATEG"
                                  << "inpcategory" << QSize(129, 74) << false << false;
        QTest::newRow("INPTEL") << "INPTEL"
                                << "inptel" << QSize(179, 117) << false << false;
    }
    void windows()
    {
        QFETCH(QString, window);
        QFETCH(QString, objectName);
        QFETCH(QSize, client);
        QFETCH(bool, frameless);
        QFETCH(bool, fixed);
        auto w = makeWindow(window);
        QCOMPARE(w->objectName(), objectName);
        QCOMPARE(w->size(), client);
        QCOMPARE(bool(w->windowFlags() & Qt::FramelessWindowHint), frameless);
        // A window is fixed when its minimum and maximum size are equal; Qt has no separate flag
        // that this table could ask for.
        QCOMPARE(w->minimumSize() == w->maximumSize(), fixed);
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(bool(w->windowFlags() & Qt::WindowMinimizeButtonHint), window == "WEEK");
        // Every row of the table became a control with its name, once.
        for (const auto &row : w->table()) {
            // The search covers all levels of nesting and asks for QObject, since timers are rows
            // of the table but not widgets. A count of 0 means a row was not built, 2 or more that
            // a name is used twice, which would make lookup by name ambiguous.
            const int found = w->findChildren<QObject *>(row.name).size();
            QVERIFY2(found == 1, qPrintable(window + ": " + row.name));
        }
    }

    // One or more samples per window, covering different kinds of control. An empty family with
    // 0.0 points marks a row whose font is not checked. The rectangles are in pixels relative to
    // the control's parent, so those inside a panel do not change when the panel moves.
    void controls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::newRow("start title")
            << "START"
            << "Label11(0)"
            << "FormLabel" << QRect(69, 26, 117, 29) << "Liberation Serif" << 17.25;
        QTest::newRow("start icon") << "START"
                                    << "Image1"
                                    << "FormPicture" << QRect(48, 22, 32, 32) << "" << 0.0;
        QTest::newRow("day list 8")
            << "WEEK"
            << "List1(8)"
            << "QListWidget" << QRect(353, 84, 228, 54) << "IPAMincho" << 9.75;
        QTest::newRow("heading 13")
            << "WEEK"
            << "Label1(13)"
            << "FormLabel" << QRect(322, 355, 27, 24) << "Liberation Serif" << 15.0;
        QTest::newRow("TEL tab") << "WEEK"
                                 << "Shape7(10)"
                                 << "FormShape" << QRect(508, 1, 45, 17) << "" << 0.0;
        QTest::newRow("phone panel") << "WEEK"
                                     << "telePicture1"
                                     << "PlainPanel" << QRect(668, 13, 273, 407) << "" << 0.0;
        QTest::newRow("calendar cell 41")
            << "WEEK"
            << "calendLabel13(41)"
            << "FormLabel" << QRect(176, 204, 26, 26) << "Liberation Serif" << 12.0;
        QTest::newRow("category frame")
            << "WEEK"
            << "catFrame3D1"
            << "Frame3D" << QRect(3, 51, 266, 173) << "IPAGothic" << 9.0;
        QTest::newRow("calendar slash") << "WEEK"
                                        << "calendLine1"
                                        << "FormLine" << QRect(40, 28, 6, 13) << "" << 0.0;
        QTest::newRow("settings bitmap") << "SETFORM"
                                         << "Image3(1)"
                                         << "FormPicture" << QRect(275, 5, 41, 409) << "" << 0.0;
        QTest::newRow("port option") << "WEEK"
                                     << "ComPrt(2)"
                                     << "Option3D" << QRect(7, 29, 52, 15) << "IPAMincho" << 9.0;
        QTest::newRow("small list") << "SMALL"
                                    << "List1"
                                    << "QListWidget" << QRect(5, 5, 215, 67) << "IPAMincho" << 9.75;
        QTest::newRow("item box") << "INPCATEG"
                                  << "Text1"
                                  << "QLineEdit" << QRect(20, 21, 89, 27) << "IPAGothic" << 9.0;
        QTest::newRow("TEL caption") << "INPTEL"
                                     << "Label31"
                                     << "FormLabel" << QRect(11, 60, 27, 15) << "IPAGothic" << 9.75;
    }
    void controls()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QFETCH(QString, family);
        QFETCH(double, points);
        auto w = makeWindow(window);
        QWidget *c = w->control(name);
        QVERIFY(c);
        // The name must be that of the exact class: a control built as a plain QLabel, or as some
        // other base class, fails even if it sits in the right place.
        QCOMPARE(c->metaObject()->className(), className);
        QCOMPARE(c->geometry(), geometry);
        if (!family.isEmpty()) {
            // The family is the one really matched, the size the one requested, so fractional
            // sizes such as 9.75 are compared without the rounding of the matched font.
            QCOMPARE(QFontInfo(c->font()).family(), family);
            QCOMPARE(c->font().pointSizeF(), points);
        }
    }

    // An editable combo box keeps what is typed: no completion from its list.
    void editableBoxesNeverComplete_data()
    {
        QTest::addColumn<QString>("box");
        for (const char *box : {"inpCombo1", "inpCombo2", "serCombo2"})
            QTest::newRow(box) << QString(box);
    }
    void editableBoxesNeverComplete()
    {
        QFETCH(QString, box);
        WeekForm w;
        auto *combo = w.control<QComboBox>(box);
        combo->addItems({"MEETING", "MEAL"});
        // The first item added to an empty combo box becomes current, which would fill the edit
        // field with "MEETING". Both the selection and the text are cleared so that typing starts
        // from nothing.
        combo->setCurrentIndex(-1);
        combo->clearEditText();
        w.show();
        w.activateWindow();
        // A widget gets keyboard focus only in an active window, so this test shows the window for
        // real instead of using WA_DontShowOnScreen.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        combo->setFocus();
        QVERIFY(combo->lineEdit()->hasFocus());
        QTest::keyClicks(combo->lineEdit(), "MEE");
        // "MEE" is the start of "MEETING". With completion on, the field would read "MEETING" with
        // "TING" selected; both checks together rule that out.
        QCOMPARE(combo->currentText(), QString("MEE"));
        QCOMPARE(combo->lineEdit()->selectedText(), QString());
    }

    // A line longer than its list is cut at the list's edge, never shortened to end in an
    // ellipsis: where the longest line that still fits shows its letters, the long line shows
    // the same letters.
    void listsCutLongLinesAtTheirEdge_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("list");
        QTest::newRow("day list") << "WEEK" << indexed("List1", 0);
        QTest::newRow("last-year list") << "WEEK" << indexed("lastList1", 0);
        QTest::newRow("search results") << "WEEK"
                                        << "serList1";
        QTest::newRow("phone list") << "WEEK"
                                    << "telelist1";
        QTest::newRow("today's list") << "SMALL"
                                      << "List1";
    }
    // Compares three pictures of the same list: empty, with a line far too long, and with the
    // first shorter line that looks different. Letters visible in the last must also be visible in
    // the long one; an ellipsis would have replaced some of them near the edge.
    void listsCutLongLinesAtTheirEdge()
    {
        QFETCH(QString, window);
        QFETCH(QString, list);
        const std::unique_ptr<FormWindow> w = makeWindow(window);
        auto *l = w->control<QAbstractItemView>(list);
        // The search results are a view over a model of their own: a one-line model stands in.
        auto *widget = qobject_cast<QListWidget *>(l);
        // setModel() does not take ownership, so the model stays a local of this test. It is used
        // only when the control is not a QListWidget.
        QStringListModel lines;
        if (widget)
            widget->setSortingEnabled(false);
        else
            l->setModel(&lines);
        // Keeps the list at a single line: the first call adds it, later calls replace its text,
        // so the pictures differ in nothing but that line.
        auto setLine = [&](const QString &text) {
            if (!widget)
                lines.setStringList({text});
            else if (widget->count() == 0)
                widget->addItem(text);
            else
                widget->item(0)->setText(text);
        };
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        // Taken before the first line is set, as the background against which ink is measured.
        const QImage blank = rendered(l);
        setLine(QString(300, QLatin1Char('X')));
        const QImage full = rendered(l);
        // Shorter and shorter until the line no longer reaches the edge.
        QImage fits;
        // While the line still runs past the edge, dropping a letter changes nothing in view and
        // the picture equals full. The first difference is the longest line whose end shows. If
        // none differs down to one letter, fits stays null and the check below fails.
        for (int n = 299; n > 0 && fits.isNull(); --n) {
            setLine(QString(n, QLatin1Char('X')));
            const QImage image = rendered(l);
            if (image != full)
                fits = image;
        }
        QVERIFY(!fits.isNull());
        // Ink: clearly darker than the empty list there (edges may shade a little apart).
        auto ink = [&](const QImage &image, int x, int y, int by) {
            return qGray(blank.pixel(x, y)) - qGray(image.pixel(x, y)) > by;
        };
        // The threshold is stricter for picking a pixel than for finding it again. On a white list
        // a letter pixel of grey 100 is 155 darker and counts; in the long line it may be as light
        // as 190, 65 darker, and still pass.
        int letterPixels = 0;
        for (int y = 0; y < fits.height(); ++y) {
            for (int x = 0; x < fits.width(); ++x) {
                if (!ink(fits, x, y, 128))
                    continue;
                ++letterPixels;
                QVERIFY2(ink(full, x, y, 64), qPrintable(QString("at %1, %2").arg(x).arg(y)));
            }
        }
        // Without letters in the picture the loop above would have compared nothing and passed.
        QVERIFY(letterPixels > 0);
    }

    // The category lists lay their items out in four columns over their full height: twenty
    // items show sixteen at once, four rows to a column.
    void categoryListsUseTheirFullHeight_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("main items") << "catList1";
        QTest::newRow("sub items") << "catList2";
    }
    // Adds more items than fit and counts what the layout makes of them, both whole items in view
    // and items in the first column.
    void categoryListsUseTheirFullHeight()
    {
        QFETCH(QString, list);
        WeekForm w;
        auto *l = w.control<QListWidget>(list);
        for (int k = 1; k <= 20; ++k)
            l->addItem(QString("項目%1").arg(k));
        w.setAttribute(Qt::WA_DontShowOnScreen);
        w.show();
        l->doItemsLayout();
        int seen = 0, firstColumn = 0;
        const int left = l->visualItemRect(l->item(0)).left();
        for (int k = 0; k < l->count(); ++k) {
            const QRect r = l->visualItemRect(l->item(k));
            // Only items lying entirely inside the viewport count as seen; one cut at the edge
            // does not.
            if (l->viewport()->rect().contains(r))
                ++seen;
            if (r.left() == left)
                ++firstColumn;
        }
        // Twenty items at four to a column make five columns. Four columns are in view, 4 * 4 = 16
        // items, and the fifth holds the items at rows 16 to 19.
        QCOMPARE(firstColumn, 4);
        QCOMPARE(seen, 16);
        // The column beyond the edge is reached by scrolling sideways.
        l->setCurrentRow(19);
        // Making row 19 current scrolls it into view, which brings in the fifth column.
        QVERIFY(l->viewport()->rect().contains(l->visualItemRect(l->item(19))));
    }

    // A 3-D panel's bevel stands on its outermost pixels: light along the top and left edge,
    // the shadow along the right and bottom edge.
    void panelBevelsOnTheirEdges_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("panel");
        QTest::newRow("START Panel3D1") << "START"
                                        << "Panel3D1";
        QTest::newRow("SMALL Panel3D1") << "SMALL"
                                        << "Panel3D1";
        QTest::newRow("SMALL Panel3D2") << "SMALL"
                                        << "Panel3D2";
        for (const char *name : {"Panel3D1", "Panel3D2", "Panel3D3"})
            QTest::newRow(qPrintable(QString("SETFORM ") + name)) << "SETFORM" << QString(name);
        for (const char *name : {"Panel3D1", "Panel3D2", "Panel3D3", "calendPanel3D1"})
            QTest::newRow(qPrintable(QString("WEEK ") + name)) << "WEEK" << QString(name);
    }
    void panelBevelsOnTheirEdges()
    {
        QFETCH(QString, window);
        QFETCH(QString, panel);
        const std::unique_ptr<FormWindow> w = makeWindow(window);
        QWidget *p = w->control(panel);
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        const QImage image = p->grab().toImage();
        // The samples are taken at the middle of each side, away from the corners where light and
        // shadow meet. The last pixel has index width - 1 or height - 1.
        const int right = image.width() - 1, bottom = image.height() - 1;
        const QRgb light = qRgb(255, 255, 255), shadow = qRgb(128, 128, 128);
        QCOMPARE(image.pixel(right / 2, 0), light);
        QCOMPARE(image.pixel(0, bottom / 2), light);
        QCOMPARE(image.pixel(right, bottom / 2), shadow);
        QCOMPARE(image.pixel(right / 2, bottom), shadow);
    }

    // A 3-D frame's etched line runs along its own edges: shadow outside, light inside on the
    // left; on the right and at the bottom the light line is the outermost one.
    void frameLinesOnTheirEdges_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("frame");
        for (const char *name :
             {"teleFrame3D1", "teleFrame3D2", "calendFrame3D1", "catFrame3D1", "catFrame3D2"})
            QTest::newRow(qPrintable(QString("WEEK ") + name)) << "WEEK" << QString(name);
        for (const char *name :
             {"startstyle", "Frame3D5", "Frame3D4", "Frame3D3(0)", "Frame3D2", "Frame3D1"})
            QTest::newRow(qPrintable(QString("SETFORM ") + name)) << "SETFORM" << QString(name);
    }
    void frameLinesOnTheirEdges()
    {
        QFETCH(QString, window);
        QFETCH(QString, frame);
        const std::unique_ptr<FormWindow> w = makeWindow(window);
        QWidget *f = w->control(frame);
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        const QImage image = f->grab().toImage();
        // For catFrame3D1, 266 by 173 pixels, right is 265, bottom 172 and y 129 when one image
        // pixel is one widget pixel. The line is two pixels thick: columns 0 and 1 on the left,
        // 264 and 265 on the right, rows 171 and 172 at the bottom. The top edge is not sampled.
        const int right = image.width() - 1, bottom = image.height() - 1, y = bottom * 3 / 4;
        const QRgb light = qRgb(255, 255, 255), shadow = qRgb(128, 128, 128);
        QCOMPARE(image.pixel(0, y), shadow);
        QCOMPARE(image.pixel(1, y), light);
        QCOMPARE(image.pixel(right - 1, y), shadow);
        QCOMPARE(image.pixel(right, y), light);
        QCOMPARE(image.pixel(right / 2, bottom - 1), shadow);
        QCOMPARE(image.pixel(right / 2, bottom), light);
    }

    // Starting values the table gives the controls, read from windows that are never shown.
    void initialStates()
    {
        WeekForm w;
        QVERIFY(w.control<QListWidget>("List2")->isSortingEnabled());
        QVERIFY(!w.control<QListWidget>(indexed("List1", 0))->isSortingEnabled());
        QCOMPARE(w.control<QListWidget>("catList1")->property("columns").toInt(), 4);
        QVERIFY(!w.control("inpCommand6")->isEnabled());
        QVERIFY(!w.control("catText1")->isEnabled());
        QVERIFY(w.control<FormLabel>(indexed("Label1", 3))->hasBorder());
        QCOMPARE(w.control<FormLabel>(indexed("Label1", 6))->textColor(), forms::vbColor(0xFF0000));
        QCOMPARE(w.control<FormLabel>(indexed("Label12", 7))->caption(), "日");
        // isHidden() is used because the window has not been shown: isVisible() would be false for
        // each of its controls, while isHidden() tells which of them were hidden explicitly.
        QVERIFY(w.control(indexed("calendLabel13", 39))->isHidden());
        QVERIFY(!w.control(indexed("calendLabel13", 38))->isHidden());
        QVERIFY(w.control(indexed("Shape1", 4))->isHidden());
        QVERIFY(!w.control(indexed("Shape1", 13))->isHidden());
        QCOMPARE(w.control<QScrollBar>("inpHScroll1")->maximum(), 720);
        QCOMPARE(w.control<QScrollBar>("inpHScroll1")->pageStep(), 60);
        QCOMPARE(w.control<QTimer>("Timer1")->interval(), 1000);
        // The property carries the setting from the table, the attribute its effect; both are
        // checked, since a property alone would not keep the input method away.
        QCOMPARE(w.control("teleText4")->property("ime").toString(), "off");
        QVERIFY(!w.control("teleText4")->testAttribute(Qt::WA_InputMethodEnabled));

        // Category items are at most 8 bytes: four double-byte characters.
        auto *item = w.control<QLineEdit>("catText1");
        // Four double-byte characters make 8 bytes and fit; one "A" more makes 9. The answer must
        // be Invalid and not Intermediate, as a line edit refuses a keystroke only for Invalid.
        // Eight single-byte letters fit as well, so bytes are counted, not characters.
        QString text = "仕事仕事";
        int pos = 0;
        QCOMPARE(item->validator()->validate(text, pos), QValidator::Acceptable);
        text = "仕事仕事A";
        QCOMPARE(item->validator()->validate(text, pos), QValidator::Invalid);
        text = "abcdefgh";
        QCOMPARE(item->validator()->validate(text, pos), QValidator::Acceptable);

        InpCategForm c;
        // The default button is the one Enter presses in a dialog.
        QVERIFY(c.control<QPushButton>("Command1")->isDefault());
        SmallForm s;
        QCOMPARE(s.control<QTimer>("Timer1")->interval(), 6000);
        // Here the panel must be in front of the label, the reverse of the captions on the tabs.
        QVERIFY(inFront(s.control("Panel3D2"), s.control("Label1")));
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc include has to follow its definition. The main
// is given QApplication because widgets cannot be created with less.
VELDA_REGISTER_TEST(TestForms)
VELDA_TEST_MAIN(QApplication)
#include "tst_forms.moc"
