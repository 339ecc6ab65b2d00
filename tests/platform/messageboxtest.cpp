/*
 * Checks how a Prompter message is turned into a QMessageBox and how the pressed button is turned
 * back into an answer. The boxes are configured and inspected but never shown, so no test waits
 * for a user. Two tests run over data tables, with one row for each message or button press. The
 * last test installs the Japanese Qt translation for the whole application and takes it out again,
 * so that the other tests are not affected by it.
 */
#include "platform/adapters/qtprompter.h"
#include "platform/adapters/qttranslations.h"
#include "tests.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

using B = Prompter::Buttons;
using I = Prompter::Icon;
using A = Prompter::Answer;
// QTest keeps the cells of a data table by meta type, so Prompter's own types have to be declared
// here before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Prompter::Message)
Q_DECLARE_METATYPE(Prompter::Buttons)
Q_DECLARE_METATYPE(Prompter::Answer)

void MessageBoxTest::boxStyle_data()
{
    // The message is the input; the other four columns are what the configured box must show. The
    // preselected button and the escape button have separate columns because they may differ.
    QTest::addColumn<Prompter::Message>("message");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButton>("preselected");
    QTest::addColumn<QMessageBox::StandardButton>("escape");

    QTest::newRow("refusal") << Prompter::Message{"VELDA", "x", B::Ok, I::Exclamation, A::Ok}
                             << QMessageBox::StandardButtons(QMessageBox::Ok)
                             << QMessageBox::Warning << QMessageBox::Ok << QMessageBox::Ok;
    // The question preselects No, so pressing Enter without reading deletes nothing.
    QTest::newRow("delete question")
        << Prompter::Message{"VELDA", "削除しますか？", B::YesNo, I::Question, A::No}
        << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::Question << QMessageBox::No
        << QMessageBox::No;
    QTest::newRow("serial error") << Prompter::Message{"Communications Error",
                                                       "Device already opened", B::Ok, I::Stop,
                                                       A::Ok}
                                  << QMessageBox::StandardButtons(QMessageBox::Ok)
                                  << QMessageBox::Critical << QMessageBox::Ok << QMessageBox::Ok;
    QTest::newRow("yes no cancel")
        << Prompter::Message{"t", "x", B::YesNoCancel, I::Question, A::Cancel}
        << (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << QMessageBox::Question
        << QMessageBox::Cancel << QMessageBox::Cancel;
    // Here the two buttons differ: Retry is preselected, but Escape still means Cancel.
    QTest::newRow("retry") << Prompter::Message{"t", "x", B::RetryCancel, I::None, A::Retry}
                           << (QMessageBox::Retry | QMessageBox::Cancel) << QMessageBox::NoIcon
                           << QMessageBox::Retry << QMessageBox::Cancel;
    // A preselection that is not among the buttons falls back to the first one.
    QTest::newRow("preselection not offered")
        << Prompter::Message{"t", "x", B::YesNo, I::Information, A::Ok}
        << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::Information << QMessageBox::Yes
        << QMessageBox::No;
}

// Runs once for each row of boxStyle_data on a fresh box, so no setting carries over from one row
// to the next.
void MessageBoxTest::boxStyle()
{
    QFETCH(Prompter::Message, message);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButton, preselected);
    QFETCH(QMessageBox::StandardButton, escape);

    QMessageBox box;
    QtPrompter::configure(box, message);
    QCOMPARE(box.windowTitle(), message.title);
    QCOMPARE(box.text(), message.text);
    QCOMPARE(box.standardButtons(), buttons);
    QCOMPARE(box.icon(), icon);
    // defaultButton() returns a QPushButton pointer and button() a QAbstractButton pointer;
    // QCOMPARE wants one type on both sides, hence the cast.
    QCOMPARE(static_cast<QAbstractButton *>(box.defaultButton()), box.button(preselected));
    QCOMPARE(box.escapeButton(), box.button(escape));
}

// Each row gives the button reported by the box, the set that was offered and the answer expected.
// The set matters because the same NoButton means No for YesNo but Cancel for OkCancel.
void MessageBoxTest::answers_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("pressed");
    QTest::addColumn<Prompter::Buttons>("buttons");
    QTest::addColumn<Prompter::Answer>("answer");

    QTest::newRow("ok") << QMessageBox::Ok << B::Ok << A::Ok;
    QTest::newRow("yes") << QMessageBox::Yes << B::YesNo << A::Yes;
    QTest::newRow("no") << QMessageBox::No << B::YesNo << A::No;
    QTest::newRow("cancel of three") << QMessageBox::Cancel << B::YesNoCancel << A::Cancel;
    QTest::newRow("retry") << QMessageBox::Retry << B::RetryCancel << A::Retry;
    // A box closed without a button counts as its escape button, never as Yes.
    QTest::newRow("closed yes/no") << QMessageBox::NoButton << B::YesNo << A::No;
    QTest::newRow("closed ok/cancel") << QMessageBox::NoButton << B::OkCancel << A::Cancel;
    // Yes was not among the offered OK and Cancel, so it must not come through as Yes; it counts
    // as Cancel.
    QTest::newRow("foreign button") << QMessageBox::Yes << B::OkCancel << A::Cancel;
}

void MessageBoxTest::answers()
{
    QFETCH(QMessageBox::StandardButton, pressed);
    QFETCH(Prompter::Buttons, buttons);
    QFETCH(Prompter::Answer, answer);
    QCOMPARE(QtPrompter::answerFor(pressed, buttons), answer);
}

// Message texts may hold characters that look like markup. The box must show the b tags literally,
// and the single carriage return must arrive as a newline.
void MessageBoxTest::textIsPlainAndCarriageReturnsBreakLines()
{
    QMessageBox box;
    QtPrompter::configure(box, {"ダイアル中です", "<b>0-03</b> に電話しています\r\"はい\"で継続",
                                B::YesNo, I::Question, A::No});
    QCOMPARE(box.textFormat(), Qt::PlainText);
    QCOMPARE(box.text(), QString("<b>0-03</b> に電話しています\n\"はい\"で継続"));
}

void MessageBoxTest::standardTextsAreJapanese()
{
    QTranslator *translator = installQtTranslations();
    QVERIFY2(translator, "Qt's Japanese translation (qt6-translations-l10n) is not installed");
    // A failing QVERIFY2 returns from the function at once. The guard still removes and deletes
    // the translator then, so later tests do not run with Japanese button texts.
    auto removeAgain = qScopeGuard([translator] {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    });
    QMessageBox box;
    QtPrompter::configure(box, {"t", "x", B::YesNo, I::Question, A::No});
    // The texts are searched rather than compared whole, since a button text can also carry a
    // shortcut mark such as an ampersand.
    const QString yes = box.button(QMessageBox::Yes)->text();
    const QString no = box.button(QMessageBox::No)->text();
    QVERIFY2(yes.contains(QStringLiteral("はい")), qPrintable(yes));
    QVERIFY2(no.contains(QStringLiteral("いいえ")), qPrintable(no));

    QFileDialog dialog;
    // Only Qt's own dialog is built from child widgets that can be looked up; a native one would
    // have no label to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    QVERIFY(label);
    // The check is only that the English text is gone, so it does not depend on the exact wording
    // of the translation.
    QVERIFY2(!label->text().contains(QStringLiteral("File name")), qPrintable(label->text()));
}
