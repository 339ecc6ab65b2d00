#include "platform/adapters/systemclock.h"

#include <QDateTime>

DateTime SystemClock::now() const
{
    // One reading gives both date and time, so midnight cannot fall between them.
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    return {Date::fromYmd(d.year(), d.month(), d.day()), tm.hour(), tm.minute(), tm.second()};
}
