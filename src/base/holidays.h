#pragma once
// Japanese public holidays as the holiday law had them in each year from its start on
// 1948/07/20: the holidays themselves (fixed days, the Mondays they became, the equinoxes),
// the days they moved to, the substitute holiday after a Sunday holiday, the ordinary day
// between two holidays and the one-time days of the imperial ceremonies. The week view and
// the month calendar show these days in red; velda-tool lists them.

#include "base/dates.h"

#include <QList>
#include <QString>

namespace holidays {

struct Holiday
{
    Date date;
    QString name; // "元日", "振替休日", "国民の休日", ...

    bool operator==(const Holiday &) const = default;
};

// The holidays of a year in date order; none before 1948/07/20.
QList<Holiday> ofYear(int year);

// The name of the holiday on this day, empty for an ordinary day. Years are worked out once
// and kept, so asking day by day stays cheap.
QString nameOf(const Date &date);
inline bool isHoliday(const Date &date)
{
    return !nameOf(date).isEmpty();
}

// The day of the spring (month 3) or autumn (month 9) equinox in the year, from the
// approximation the official announcements follow; good from 1900 to 2150.
int equinoxDay(int year, int month);

} // namespace holidays
