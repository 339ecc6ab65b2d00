#pragma once
// Notifications through the freedesktop notification service (org.freedesktop.Notifications
// on the session bus). Clicking one of ours runs the activation handler, which brings the
// program's window forward. Without the service (or without a session bus) the calls fail
// quietly and nothing else changes.

#include "platform/services/notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <functional>

class DesktopNotifier
    : public QObject
    , public Notifier
{
    Q_OBJECT
public:
    explicit DesktopNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                             QObject *parent = nullptr);

    void notify(const QString &summary, const QString &body) override;
    void setActivationHandler(std::function<void()> handler) { m_activated = std::move(handler); }

private slots:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QSet<uint> m_ours; // ids of our notifications still on the screen
    std::function<void()> m_activated;
};
