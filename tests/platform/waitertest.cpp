#include "platform/adapters/eventloopwaiter.h"
#include "tests.h"

#include <QPainter>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {
class CountingWidget : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};
} // namespace

void WaiterTest::pauseRepaintsAndRunsTimers()
{
    CountingWidget w;
    w.resize(100, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    w.paints = 0;

    EventLoopWaiter waiter;
    const int outerLevel = QThread::currentThread()->loopLevel();
    int levelInTimer = -1;
    QTimer::singleShot(5, [&] { levelInTimer = QThread::currentThread()->loopLevel(); });
    w.update();
    const qint64 before = waiter.elapsedMs();
    waiter.pause(100);
    QVERIFY(waiter.elapsedMs() - before >= 100);
    QVERIFY(w.paints > 0);
    // Code that would tear down the window (the end from outside) sees a nested loop, as
    // under a message box, and waits for it to end.
    QVERIFY(levelInTimer > outerLevel);
}
