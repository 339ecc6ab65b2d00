/*
 * Runs one calendar sync at a time on its own thread. start() posts the job to a worker object
 * living there, and the result is posted back to this object's thread, which emits finished.
 * m_busy needs no lock as long as start() is called on that thread too.
 */
#include "sync/backgroundsync.h"

#include "sync/secrets.h"

namespace caldav {

BackgroundSync::BackgroundSync(QObject *parent)
    : QObject(parent)
    , m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("sync"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

BackgroundSync::~BackgroundSync()
{
    // A running job must return before quit() takes effect, so wait() blocks until then.
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait();
}

bool BackgroundSync::start(SyncJob job)
{
    if (m_busy)
        return false;
    m_busy = true;
    QMetaObject::invokeMethod(m_worker, [this, job = std::move(job)] {
        SyncResult r;
        QString password;
        bool ready = true;
        // Without a user the secret store isn't asked and the password stays empty.
        if (!job.user.isEmpty()) {
            QString error;
            const std::optional<QString> p = readSecret(secretKey(job.user, job.url), &error);
            if (p) {
                password = *p;
            } else {
                ready = false;
                r.fault = Fault::Login;
                r.message = QStringLiteral("no password in the secret store: %1").arg(error);
            }
        }
        if (ready) {
            DavClient client(QUrl(job.url), job.user, password, job.timeoutMs);
            r = syncCalendar(client, job.entries, job.state, job.carried);
        }
        QMetaObject::invokeMethod(this, [this, r = std::move(r)] {
            // Cleared before the signal, so a handler of finished can call start() again.
            m_busy = false;
            emit finished(r);
        });
    });
    return true;
}

} // namespace caldav
