#include "platform/adapters/qtprompter.h"
#include "tests.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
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
} // namespace

// What the user sets up in the dialog (here a file and A5 paper) is the device painted on.
void PrintDialogTest::printsOnThePrinterOfTheDialog()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QTimer timer;
    answerPrintDialog(timer, [&](QPrintDialog *dialog) {
        dialog->printer()->setOutputFileName(pdf);
        dialog->printer()->setPageSize(QPageSize(QPageSize::A5));
        dialog->accept();
    });
    QtPrompter prompter;
    QPageSize::PageSizeId paper = QPageSize::Custom;
    const bool printed = prompter.print(QStringLiteral("VELDA"), [&](QPagedPaintDevice &device) {
        paper = device.pageLayout().pageSize().id();
        QPainter p(&device);
        p.drawText(QPointF(100, 100), QStringLiteral("page"));
    });
    QVERIFY(printed);
    QCOMPARE(paper, QPageSize::A5);
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void PrintDialogTest::cancelPrintsNothing()
{
    QTimer timer;
    answerPrintDialog(timer, [](QPrintDialog *dialog) { dialog->reject(); });
    QtPrompter prompter;
    bool painted = false;
    QVERIFY(!prompter.print(QStringLiteral("VELDA"), [&](QPagedPaintDevice &) { painted = true; }));
    QVERIFY(!painted);
}

void PrintDialogTest::unattendedShowsNoDialog()
{
    QtPrompter prompter;
    prompter.setUnattended();
    bool painted = false;
    // A dialog would wait here for an answer that never comes.
    QVERIFY(!prompter.print(QStringLiteral("VELDA"), [&](QPagedPaintDevice &) { painted = true; }));
    QVERIFY(!painted);
}
