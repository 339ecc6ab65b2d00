/*
 * Sends each notification as an asynchronous D-Bus call and keeps the id from the reply. Click and
 * close signals may concern other programs' notifications, so a click runs the handler only for a
 * kept id, and a close removes the id. Replies and signals are delivered through the event loop,
 * so notify returns before the id is known.
 */
#include "platform/adapters/desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// The icon and desktop entry an installed copy has, named by the application id.
const QString AppId = QStringLiteral("invalid.velda.Velda");
} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString &summary, const QString &body)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // The body is plain text: a notification server may read markup in it.
    QString plain = body;
    // Ampersands go first; replaced later, they would also hit those in the entities just made for
    // the angle brackets.
    plain.replace(u'&', QLatin1String("&amp;"))
        .replace(u'<', QLatin1String("&lt;"))
        .replace(u'>', QLatin1String("&gt;"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), AppId},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    // The types must match the Notify signature: uint 0 replaces no earlier notification, int -1
    // leaves the timeout to the server, and the actions are pairs of key and label.
    call << QStringLiteral("VELDA") << uint(0) << AppId << summary << plain
         << QStringList{QStringLiteral("default"), QStringLiteral("表示")} << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isValid())
            m_ours.insert(reply.value());
        // Deferred, because this runs inside the watcher's own signal.
        watcher->deleteLater();
    });
}

void DesktopNotifier::actionInvoked(uint id, const QString &action)
{
    if (!m_ours.contains(id) || action != QLatin1String("default"))
        return;
    if (m_activated)
        m_activated();
}

void DesktopNotifier::notificationClosed(uint id, uint)
{
    m_ours.remove(id);
}
