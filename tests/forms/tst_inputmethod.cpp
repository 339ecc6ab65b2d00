// Japanese input: the fields that take Japanese accept the input method, the number fields
// take none and ask for Latin input, on the widgets the windows really create.

#include "fakes/testsuite.h"
#include "forms/inpcategform.h"
#include "forms/inptelform.h"
#include "forms/setform.h"
#include "forms/weekform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

class InputMethodTest : public QObject
{
    Q_OBJECT
private slots:
    void hints_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("japanese");
        const struct
        {
            const char *window, *control;
            bool japanese;
        } rows[] = {
            {"WEEK", "inpText1", true},
            {"WEEK", "inpCombo2", true},
            {"WEEK", "inpCombo1", true},
            {"WEEK", "serCombo2", true},
            {"WEEK", "teleText1", true},
            {"WEEK", "teleText2", true},
            {"WEEK", "teleText3", false},
            {"WEEK", "teleText4", false},
            {"WEEK", "catText1", true},
            {"WEEK", "catText2", true},
            // The item dialog leaves the input method as it is: on, for the full-width item.
            {"INPCATEG", "Text1", true},
            {"SETFORM", "Text2", true},
            {"SETFORM", "Text1", false},
            {"INPTEL", "Text2", true},
            {"INPTEL", "Text1", false},
        };
        for (const auto &r : rows)
            QTest::addRow("%s %s", r.window, r.control)
                << QString::fromLatin1(r.window) << QString::fromLatin1(r.control) << r.japanese;
    }

    void hints()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(bool, japanese);
        std::unique_ptr<QWidget> w;
        if (window == "WEEK")
            w = std::make_unique<WeekForm>();
        else if (window == "SETFORM")
            w = std::make_unique<SetForm>();
        else if (window == "INPTEL")
            w = std::make_unique<InpTelForm>();
        else
            w = std::make_unique<InpCategForm>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QWidget *c = w->findChild<QWidget *>(control);
        QVERIFY2(c, qPrintable(control));
        // What takes the keys: an editable combo box's line edit, else the control.
        QWidget *input = c;
        if (auto *combo = qobject_cast<QComboBox *>(c)) {
            QVERIFY(combo->isEditable());
            input = combo->lineEdit();
        }
        const Qt::InputMethodHints latin =
            Qt::ImhPreferLatin | Qt::ImhLatinOnly | Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly;
        QCOMPARE(input->testAttribute(Qt::WA_InputMethodEnabled), japanese);
        if (japanese)
            QCOMPARE(input->inputMethodHints() & latin, Qt::InputMethodHints());
        else
            QVERIFY(input->inputMethodHints() & Qt::ImhPreferLatin);
    }
};

VELDA_REGISTER_TEST(InputMethodTest)
#include "tst_inputmethod.moc"
