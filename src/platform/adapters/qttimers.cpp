/*
 * Wraps a single-shot QTimer that calls the given function from the event loop, at most once per
 * start().
 */
#include "platform/adapters/qttimers.h"

#include <QTimer>

namespace {

class QtOneShot : public OneShotTimer
{
public:
    explicit QtOneShot(std::function<void()> timeout)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(timeout));
    }
    // Starting while it already runs restarts the countdown, so only the last start() fires.
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<OneShotTimer> QtTimers::oneShot(std::function<void()> timeout)
{
    return std::make_unique<QtOneShot>(std::move(timeout));
}
