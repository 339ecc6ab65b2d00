#include "platform/adapters/outsidedestroy.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

OutsideDestroy::OutsideDestroy(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

OutsideDestroy::~OutsideDestroy()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool OutsideDestroy::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
    // When Qt destroys a window of its own, the window has let go of its native handle before
    // the notice comes; a window that still holds the handle lost it to someone else. (Asking
    // winId() of a window without a handle would make one: handle() is checked first.)
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w->handle() && w->winId() == WId(gone)) {
            QMetaObject::invokeMethod(this, &OutsideDestroy::windowDestroyed, Qt::QueuedConnection);
            break;
        }
    }
    return false;
}
