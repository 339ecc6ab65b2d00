#pragma once
// Notices when the window system destroys one of the program's top-level windows from outside
// (a desktop that makes a client go, `xdotool windowclose`, a compositor that crashed): Qt
// itself does not, and would keep running a program without a window.

#include <QAbstractNativeEventFilter>
#include <QObject>

class OutsideDestroy
    : public QObject
    , public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Watches the application's X11 events from now on; nothing happens on other platforms.
    explicit OutsideDestroy(QObject *parent = nullptr);
    ~OutsideDestroy() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // A window Qt still holds was destroyed by someone else. Emitted from the event loop.
    void windowDestroyed();
};
