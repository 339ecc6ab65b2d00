// The windows built from their tables as assistive technology sees them: every control that
// shows has a name and the role of what it is.
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/inpcategform.h"
#include "forms/inptelform.h"
#include "forms/setform.h"
#include "forms/smallform.h"
#include "forms/startform.h"
#include "forms/weekform.h"

#include <QAccessible>
#include <QTest>
#include <memory>

namespace {

std::unique_ptr<FormWindow> makeWindow(const QString &name)
{
    if (name == "weekly")
        return std::make_unique<WeekForm>();
    if (name == "setform")
        return std::make_unique<SetForm>();
    if (name == "samll")
        return std::make_unique<SmallForm>();
    if (name == "start")
        return std::make_unique<StartForm>();
    if (name == "inpcategory")
        return std::make_unique<InpCategForm>();
    return std::make_unique<InpTelForm>();
}

const QStringList windowNames{"weekly", "setform", "samll", "start", "inpcategory", "inptel"};

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT
private slots:
    // What a screen reader would pass over in silence: a control of the table that shows and
    // has no name. Decoration (shapes, lines, the decorative bitmap, the settings dialog's strip
    // that repeats the main window's look) is left out of what it presents; hidden state
    // holders show nothing.
    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString &w : windowNames)
            QTest::newRow(qPrintable(w)) << w;
    }
    void everyControlIsNamed()
    {
        QFETCH(QString, window);
        const std::unique_ptr<FormWindow> w = makeWindow(window);
        w->show(); // what is not on the screen counts as invisible
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QStringList unnamed;
        int presented = 0;
        for (const forms::ControlRow &row : w->table()) {
            QWidget *c = w->control(row.name);
            if (!c || !c->isVisibleTo(w.get()))
                continue;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c);
            QVERIFY2(a, qPrintable(row.name));
            if (a->state().invisible) {
                QVERIFY2(row.kind == forms::Kind::Shape || row.kind == forms::Kind::Line ||
                             row.picture == forms::Image::DecorBitmap || row.decoration,
                         qPrintable(row.name + " is left out but decorates nothing"));
                continue;
            }
            ++presented;
            if (a->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << row.name;
        }
        QVERIFY(presented > 0);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(' ')));
    }

    // The settings dialog's strip repeats the main window's tabs and does nothing there: it is
    // left out, with its shapes, while the dialog's own labels stay.
    void decorationIsLeftOut()
    {
        SetForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto invisible = [&](const char *name) {
            return QAccessible::queryAccessibleInterface(w.need(name))->state().invisible;
        };
        QVERIFY(invisible("Label33")); // "New"
        QVERIFY(invisible("Shape7(1)"));
        QVERIFY(invisible("Image3(1)")); // the striped bitmap
        QVERIFY(!invisible("Label8"));   // データファイル名
        QVERIFY(!invisible("Image1"));   // the icon of the preview
    }

    // Names say what a control is for: the label beside it, or its purpose from the table, and
    // a value a label shows goes with it.
    void namesAndRoles_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shows"); // a label's caption, set before asking
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        const int text = QAccessible::EditableText;
        QTest::newRow("entry text") << "weekly"
                                    << "inpText1"
                                    << "" << text << "予定の内容";
        QTest::newRow("time scroll bar, its label") << "weekly"
                                                    << "inpHScroll1"
                                                    << "" << int(QAccessible::ScrollBar) << "時間";
        QTest::newRow("item box") << "weekly"
                                  << "inpCombo2"
                                  << "" << int(QAccessible::ComboBox) << "項目";
        QTest::newRow("search word") << "weekly"
                                     << "serCombo2"
                                     << "" << int(QAccessible::ComboBox) << "サブ項目か言葉で探す";
        QTest::newRow("phone list") << "weekly"
                                    << "telelist1"
                                    << "" << int(QAccessible::List) << "電話帳";
        QTest::newRow("outside-line digit, its label") << "weekly"
                                                       << "teleText4"
                                                       << "" << text << "外線";
        QTest::newRow("remaining items, its label and value")
            << "weekly"
            << "catLabel3"
            << "16" << int(QAccessible::StaticText) << "残り項目数 16";
        QTest::newRow("calendar year") << "weekly"
                                       << "calendlabel2"
                                       << "2024" << int(QAccessible::StaticText) << "2024年";
        QTest::newRow("date of the input panel")
            << "weekly"
            << "inpLabel9"
            << "2024/05/02" << int(QAccessible::StaticText) << "日付 2024/05/02";
        QTest::newRow("a caption names itself")
            << "weekly"
            << "catLabel4"
            << "" << int(QAccessible::StaticText) << "残り項目数";
        QTest::newRow("side panel") << "weekly"
                                    << "serPicture1"
                                    << "" << int(QAccessible::Pane) << "検索";
        QTest::newRow("frame") << "weekly"
                               << "catFrame3D1"
                               << "" << int(QAccessible::Grouping) << "入力項目の設定";
        QTest::newRow("phone number, its label") << "inptel"
                                                 << "Text1"
                                                 << "" << text << "TEL";
        QTest::newRow("name, its label") << "inptel"
                                         << "Text2"
                                         << "" << text << "名前";
        QTest::newRow("one of four 変更 buttons")
            << "setform"
            << "Command4"
            << "" << int(QAccessible::Button) << "アラームのWAVEファイルを変更";
        QTest::newRow("chime file, its label")
            << "setform"
            << "Label6"
            << "ding.wav" << int(QAccessible::StaticText) << "時報WAVEファイル名 ding.wav";
        QTest::newRow("icon") << "setform"
                              << "Image2(0)"
                              << "" << int(QAccessible::Graphic) << "VELDA のアイコン";
        QTest::newRow("entry count") << "samll"
                                     << "Label4"
                                     << "3" << int(QAccessible::StaticText) << "今日の予定 3 件";
    }
    void namesAndRoles()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, shows);
        QFETCH(int, role);
        QFETCH(QString, name);
        const std::unique_ptr<FormWindow> w = makeWindow(window);
        QWidget *c = w->need(control);
        if (!shows.isEmpty())
            w->need<FormLabel>(control)->setCaption(shows);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c);
        QVERIFY(a);
        QCOMPARE(int(a->role()), role);
        QCOMPARE(a->text(QAccessible::Name), name);
    }
};

VELDA_REGISTER_TEST(AccessibilityTest)
#include "tst_accessibility.moc"
