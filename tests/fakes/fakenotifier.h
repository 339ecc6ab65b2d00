/*
 * Keeps notifications in a list, in call order, for tests to read back.
 */
#pragma once
#include "platform/services/notifier.h"

#include <QStringList>

// Records every notification as "summary|body".
class FakeNotifier : public Notifier
{
public:
    void notify(const QString &summary, const QString &body) override
    {
        // An empty body still leaves the separator: "Saved" gives "Saved|".
        posted.append(summary + u'|' + body);
    }
    QStringList posted;
};
