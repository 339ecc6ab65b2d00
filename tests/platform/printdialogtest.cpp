#include "platform/adapters/qtprompter.h"
#include "tests.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Answers the next print dialog from the event loop, so that no test waits for a person.
void answerPrintDialog(QTimer &timer, std::function<void(QPrintDialog *)> act)
{
    QObject::connect(&timer, &QTimer::timeout, [&timer, act] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            timer.stop();
            act(dialog);
        }
    });
    timer.start(10);
}

// The dialog's output file field, as the user fills it in (Qt's own name for it).
QLineEdit *fileField(QPrintDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
}

bool drawSomething(QPagedPaintDevice &device)
{
    QPainter p(&device);
    if (!p.isActive())
        return false;
    p.drawText(QPointF(100, 100), QStringLiteral("page"));
    return p.end();
}

} // namespace

// What the user sets up in the dialog (here a file and A5 paper) is the device painted on; a
// file that cannot be written is a failure, not a print.
void PrintDialogTest::printsOnThePrinterOfTheDialog_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("done");
    QTest::newRow("a file") << "out.pdf" << true;
    QTest::newRow("a folder that is not there") << "none/out.pdf" << false;
}
void PrintDialogTest::printsOnThePrinterOfTheDialog()
{
    QFETCH(QString, file);
    QFETCH(bool, done);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(file);
    QTimer timer;
    bool fieldFound = false;
    answerPrintDialog(timer, [&](QPrintDialog *dialog) {
        if (QLineEdit *field = fileField(dialog)) {
            fieldFound = true;
            field->setText(pdf);
        }
        dialog->printer()->setPageSize(QPageSize(QPageSize::A5));
        dialog->accept();
    });
    QtPrompter prompter;
    QPageSize::PageSizeId paper = QPageSize::Custom;
    const Prompter::Printed printed =
        prompter.print(QStringLiteral("VELDA"), [&](QPagedPaintDevice &device) {
            paper = device.pageLayout().pageSize().id();
            return drawSomething(device);
        });
    QVERIFY(fieldFound);
    QCOMPARE(printed, done ? Prompter::Printed::Done : Prompter::Printed::Failed);
    QCOMPARE(paper, QPageSize::A5);
    QCOMPARE(QFileInfo(pdf).size() > 0, done);
}

// Where no printer is set up the dialog can only print to a file: it offers one named after the
// document (no folder of its own, which cannot be printed to).
void PrintDialogTest::withoutAPrinterOffersAFile()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is set up here");
    QTimer timer;
    QString offered;
    answerPrintDialog(timer, [&](QPrintDialog *dialog) {
        if (QLineEdit *field = fileField(dialog))
            offered = field->text();
        dialog->reject();
    });
    QtPrompter prompter;
    QCOMPARE(prompter.print(QStringLiteral("VELDA 2026/12/27"),
                            [](QPagedPaintDevice &) { return true; }),
             Prompter::Printed::Cancelled);
    QVERIFY2(offered.endsWith(QStringLiteral("/VELDA-2026-12-27.pdf")), qPrintable(offered));
}

void PrintDialogTest::cancelPrintsNothing()
{
    QTimer timer;
    answerPrintDialog(timer, [](QPrintDialog *dialog) { dialog->reject(); });
    QtPrompter prompter;
    bool painted = false;
    QCOMPARE(prompter.print(QStringLiteral("VELDA"),
                            [&](QPagedPaintDevice &) { return painted = true; }),
             Prompter::Printed::Cancelled);
    QVERIFY(!painted);
}

void PrintDialogTest::unattendedShowsNoDialog()
{
    QtPrompter prompter;
    prompter.setUnattended();
    bool painted = false;
    // A dialog would wait here for an answer that never comes.
    QCOMPARE(prompter.print(QStringLiteral("VELDA"),
                            [&](QPagedPaintDevice &) { return painted = true; }),
             Prompter::Printed::Cancelled);
    QVERIFY(!painted);
}
