#include "base/holidays.h"

#include <QHash>
#include <QMutex>
#include <algorithm>

namespace holidays {

namespace {

constexpr int Sunday = 1;
constexpr int Monday = 2;

Date nthMonday(int year, int month, int n)
{
    const Date first = Date::fromYmd(year, month, 1);
    return first.addDays((Monday - first.weekday() + 7) % 7 + 7 * (n - 1));
}

// The days the law names, with the years each rule was in force. The substitute holiday and
// the day between two holidays follow from these.
QList<Holiday> namedDays(int year)
{
    QList<Holiday> days;
    const auto add = [&](const Date &d, const QString &name) {
        days.append({d, name});
    };
    const auto fixed = [&](int month, int day, const QString &name) {
        add(Date::fromYmd(year, month, day), name);
    };

    if (year >= 1949) {
        fixed(1, 1, QStringLiteral("元日"));
        if (year < 2000)
            fixed(1, 15, QStringLiteral("成人の日"));
        else
            add(nthMonday(year, 1, 2), QStringLiteral("成人の日"));
    }
    if (year >= 1967)
        fixed(2, 11, QStringLiteral("建国記念の日"));
    if (year >= 2020)
        fixed(2, 23, QStringLiteral("天皇誕生日"));
    if (year >= 1949)
        fixed(3, equinoxDay(year, 3), QStringLiteral("春分の日"));
    if (year >= 1949 && year <= 1988)
        fixed(4, 29, QStringLiteral("天皇誕生日"));
    else if (year >= 1989 && year <= 2006)
        fixed(4, 29, QStringLiteral("みどりの日"));
    else if (year >= 2007)
        fixed(4, 29, QStringLiteral("昭和の日"));
    if (year >= 1949) {
        fixed(5, 3, QStringLiteral("憲法記念日"));
        if (year >= 2007)
            fixed(5, 4, QStringLiteral("みどりの日"));
        fixed(5, 5, QStringLiteral("こどもの日"));
    }
    // The summer days moved for the Tokyo games of 2020, and again when the games were put off
    // to 2021.
    if (year == 2020) {
        fixed(7, 23, QStringLiteral("海の日"));
        fixed(7, 24, QStringLiteral("スポーツの日"));
        fixed(8, 10, QStringLiteral("山の日"));
    } else if (year == 2021) {
        fixed(7, 22, QStringLiteral("海の日"));
        fixed(7, 23, QStringLiteral("スポーツの日"));
        fixed(8, 8, QStringLiteral("山の日"));
    } else {
        if (year >= 1996 && year <= 2002)
            fixed(7, 20, QStringLiteral("海の日"));
        else if (year >= 2003)
            add(nthMonday(year, 7, 3), QStringLiteral("海の日"));
        if (year >= 2016)
            fixed(8, 11, QStringLiteral("山の日"));
    }
    if (year >= 1966 && year <= 2002)
        fixed(9, 15, QStringLiteral("敬老の日"));
    else if (year >= 2003)
        add(nthMonday(year, 9, 3), QStringLiteral("敬老の日"));
    if (year >= 1948)
        fixed(9, equinoxDay(year, 9), QStringLiteral("秋分の日"));
    if (year >= 1966 && year <= 1999)
        fixed(10, 10, QStringLiteral("体育の日"));
    else if (year >= 2000 && year <= 2019)
        add(nthMonday(year, 10, 2), QStringLiteral("体育の日"));
    else if (year >= 2022)
        add(nthMonday(year, 10, 2), QStringLiteral("スポーツの日"));
    if (year >= 1948) {
        fixed(11, 3, QStringLiteral("文化の日"));
        fixed(11, 23, QStringLiteral("勤労感謝の日"));
    }
    if (year >= 1989 && year <= 2018)
        fixed(12, 23, QStringLiteral("天皇誕生日"));

    // Days of the imperial ceremonies, each made a holiday by a law of its own; those of 2019
    // count as holidays for the rules below, which makes 4/30 and 5/2 days between holidays.
    if (year == 1959)
        fixed(4, 10, QStringLiteral("皇太子明仁親王の結婚の儀"));
    if (year == 1989)
        fixed(2, 24, QStringLiteral("昭和天皇の大喪の礼"));
    if (year == 1990)
        fixed(11, 12, QStringLiteral("即位礼正殿の儀"));
    if (year == 1993)
        fixed(6, 9, QStringLiteral("皇太子徳仁親王の結婚の儀"));
    if (year == 2019) {
        fixed(5, 1, QStringLiteral("天皇の即位の日"));
        fixed(10, 22, QStringLiteral("即位礼正殿の儀"));
    }

    // The law came into force on 1948/07/20; nothing before counts.
    const Date start = Date::fromYmd(1948, 7, 20);
    days.removeIf([&](const Holiday &h) { return h.date < start; });
    std::sort(days.begin(), days.end(),
              [](const Holiday &a, const Holiday &b) { return a.date < b.date; });
    return days;
}

QList<Holiday> computeYear(int year)
{
    const QList<Holiday> named = namedDays(year);
    const auto isNamed = [&](const Date &d) {
        return std::any_of(named.begin(), named.end(),
                           [&](const Holiday &h) { return h.date == d; });
    };
    QList<Holiday> all = named;

    // A holiday on a Sunday gives a substitute holiday (from 1973/04/12): until 2006 the
    // Monday after it; from 2007 the first day after it that is no holiday itself, so a Sunday
    // 5/3 makes Wednesday 5/6 free.
    QList<Date> substitutes;
    const Date substituteStart = Date::fromYmd(1973, 4, 12);
    for (const Holiday &h : named) {
        if (h.date.weekday() != Sunday || h.date < substituteStart)
            continue;
        Date d = h.date.addDays(1);
        if (year >= 2007) {
            while (isNamed(d))
                d = d.addDays(1);
        } else if (isNamed(d)) {
            continue;
        }
        if (d.year() == year && !substitutes.contains(d)) {
            substitutes.append(d);
            all.append({d, QStringLiteral("振替休日")});
        }
    }

    // An ordinary day between two holidays is a holiday too (from the amendment of
    // 1985/12/27); until 2006 not when it was a Sunday.
    if (year >= 1986) {
        for (const Holiday &h : named) {
            const Date d = h.date.addDays(1);
            if (d.year() != year || isNamed(d) || substitutes.contains(d))
                continue;
            if (!isNamed(d.addDays(1)))
                continue;
            if (year < 2007 && d.weekday() == Sunday)
                continue;
            all.append({d, QStringLiteral("国民の休日")});
        }
    }
    std::sort(all.begin(), all.end(),
              [](const Holiday &a, const Holiday &b) { return a.date < b.date; });
    return all;
}

} // namespace

int equinoxDay(int year, int month)
{
    // The day of the equinox in Japan's time: a mean day that drifts by 0.242194 a year, put
    // back by a day every leap year. The constant steps with the century of the leap rule.
    const bool spring = month == 3;
    double base;
    int leapBase = 1980;
    if (year <= 1979) {
        base = spring ? 20.8357 : 23.2588;
        leapBase = 1983;
    } else if (year <= 2099) {
        base = spring ? 20.8431 : 23.2488;
    } else {
        base = spring ? 21.8510 : 24.2488;
    }
    // Integer division truncates towards zero, which the formula's years before 1983 rely on.
    return int(base + 0.242194 * (year - 1980) - (year - leapBase) / 4);
}

QList<Holiday> ofYear(int year)
{
    static QMutex mutex;
    static QHash<int, QList<Holiday>> years;
    QMutexLocker lock(&mutex);
    auto it = years.find(year);
    if (it == years.end())
        it = years.insert(year, computeYear(year));
    return *it;
}

QString nameOf(const Date &date)
{
    for (const Holiday &h : ofYear(date.year())) {
        if (h.date == date)
            return h.name;
    }
    return {};
}

} // namespace holidays
