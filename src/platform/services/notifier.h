#pragma once
// Desktop notifications: a reminder or the chime also reaches a user whose window is not in
// front. Where the desktop has no notification service, posting does nothing.

#include <QString>

class Notifier
{
public:
    virtual ~Notifier() = default;
    // Posts a notification with the program's icon; never waits for the desktop.
    virtual void notify(const QString &summary, const QString &body) = 0;
};
