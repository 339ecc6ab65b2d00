#pragma once
// One sync at a time on a thread of its own, so the window never waits on the network: the
// caller hands over a copy of the entries and the state, and gets the result back on its own
// thread. The password is read from the secret store there too, and never leaves it.

#include "sync/syncengine.h"

#include <QObject>
#include <QThread>
#include <functional>

namespace caldav {

struct SyncJob
{
    QString url;
    QString user; // empty: no login
    QList<QByteArray> entries;
    SyncState state;
    QList<Carry> carried;
    int timeoutMs = 30000;
};

class BackgroundSync : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundSync(QObject *parent = nullptr);
    // A sync under way is given up (its requests aborted) and waited for.
    ~BackgroundSync() override;

    bool busy() const { return m_busy; }
    // Nothing when a sync is under way.
    bool start(SyncJob job);

signals:
    void finished(const caldav::SyncResult &result);

private:
    QThread m_thread;
    QObject *m_worker;
    bool m_busy = false;
};

} // namespace caldav
