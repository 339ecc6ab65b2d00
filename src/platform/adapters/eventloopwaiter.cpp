#include "platform/adapters/eventloopwaiter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {
qint64 steadyMs()
{
    // The monotonic clock, which a change of the system time does not move.
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}
} // namespace

EventLoopWaiter::EventLoopWaiter()
    : m_start(steadyMs())
{}

qint64 EventLoopWaiter::elapsedMs() const
{
    return steadyMs() - m_start;
}

void EventLoopWaiter::pause(int ms)
{
    ms = qMax(0, ms);
    if (!QCoreApplication::instance()) {
        QThread::msleep(quint64(ms));
        return;
    }
    // A nested loop rather than a sleep: the windows repaint, and code that must not tear
    // down what the waiting caller uses sees a deeper loop level, as under a message box.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
