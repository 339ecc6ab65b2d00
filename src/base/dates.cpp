/*
 * Converts between day counts and calendar fields, and turns dates and clock times into the
 * program's texts. Date holds just a day count, so the year, month, day and weekday are worked out
 * anew on each call. Month and year steps go back through fromYmd, which carries overflow, while
 * parse refuses a day that does not exist. DateTime adds seconds within the day and passes whole
 * days on to Date.
 */
#include "base/dates.h"

#include <QList>
#include <cstdio>

namespace ch = std::chrono;

namespace {
int floorDiv(int a, int b)
{
    // Rounds down where plain division would round toward zero; b must be positive. For a = -1 and
    // b = 12 it gives -(12 / 12) = -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
} // namespace

Date Date::fromYmd(int y, int m, int d)
{
    // Bring the month into 1..12 first, then let the day run over from the month's first day.
    const int m0 = m - 1;
    // Month 0 gives m0 = -1 and carry -1, so month becomes -1 + 12 + 1 = 12 of the year before.
    const int carry = floorDiv(m0, 12);
    const int month = m0 - carry * 12 + 1;
    const ch::year_month_day first{ch::year{y + carry}, ch::month(unsigned(month)), ch::day{1}};
    return Date(ch::sys_days(first) + ch::days(d - 1));
}

std::optional<Date> Date::parse(QByteArrayView text)
{
    int y = 0, m = 0, d = 0;
    const QList<QByteArrayView> parts = [&] {
        QList<QByteArrayView> out;
        qsizetype start = 0;
        // Runs one step past the last byte so that the final part, which no slash ends, is stored
        // too.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == '/') {
                out.append(text.sliced(start, i - start));
                start = i + 1;
            }
        }
        return out;
    }();
    if (parts.size() != 3)
        return std::nullopt;
    auto number = [](QByteArrayView v, int maxDigits, int &out) {
        if (v.isEmpty() || v.size() > maxDigits)
            return false;
        out = 0;
        for (char c : v) {
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    // The digit limits also keep the sums in number far from overflow; the year needs exactly four
    // digits.
    if (!number(parts[0], 4, y) || parts[0].size() != 4 || !number(parts[1], 2, m) ||
        !number(parts[2], 2, d))
        return std::nullopt;
    // Built directly, not through fromYmd, so that 2023/02/29 is refused instead of becoming 1
    // March.
    const ch::year_month_day ymd{ch::year{y}, ch::month(unsigned(m)), ch::day{unsigned(d)}};
    if (!ymd.ok())
        return std::nullopt;
    return Date(ch::sys_days(ymd));
}

int Date::year() const
{
    return int(ch::year_month_day(m_days).year());
}
int Date::month() const
{
    return int(unsigned(ch::year_month_day(m_days).month()));
}
int Date::day() const
{
    return int(unsigned(ch::year_month_day(m_days).day()));
}
int Date::weekday() const
{
    return int(ch::weekday(m_days).c_encoding()) + 1;
}

Date Date::addMonths(int n) const
{
    // The day is not held to the month's end: 2023/01/31 plus one month is 31 February, thus
    // 2023/03/03.
    return fromYmd(year(), month() + n, day());
}
Date Date::addYears(int n) const
{
    return fromYmd(year() + n, month(), day());
}
Date Date::weekStart() const
{
    return addDays(1 - weekday());
}

QByteArray Date::toText() const
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", year(), month(), day());
    return QByteArray(buf);
}

QByteArray Date::monthDayText() const
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d/%02d", month(), day());
    return QByteArray(buf);
}

DateTime DateTime::addSeconds(long long n) const
{
    long long total = ((long long)hour * 60 + minute) * 60 + second + n;
    // Rounds down so the rest stays within 0 to 86399: one second before midnight, total -1, gives
    // dayShift -1 and 23:59:59.
    long long dayShift = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    total -= dayShift * 86400;
    DateTime t;
    t.date = date.addDays(int(dayShift));
    t.hour = int(total / 3600);
    t.minute = int(total / 60 % 60);
    t.second = int(total % 60);
    return t;
}

long long DateTime::secondsTo(const DateTime &o) const
{
    const long long a = (long long)date.days().time_since_epoch().count() * 86400 +
                        (hour * 60 + minute) * 60 + second;
    const long long b = (long long)o.date.days().time_since_epoch().count() * 86400 +
                        (o.hour * 60 + o.minute) * 60 + o.second;
    // Positive when o is the later time.
    return b - a;
}

namespace clocktext {

QByteArray weekdayName(int weekday)
{
    // 日 月 火 水 木 金 土 in code page 932
    static const char *const names[7] = {"\x93\xfa", "\x8c\x8e", "\x89\xce", "\x90\x85",
                                         "\x96\xd8", "\x8b\xe0", "\x93\x79"};
    if (weekday < 1 || weekday > 7)
        return {};
    return QByteArray(names[weekday - 1], 2);
}

QByteArray time12(int hour, int minute)
{
    char buf[16];
    const int h = hour % 12 == 0 ? 12 : hour % 12;
    std::snprintf(buf, sizeof buf, "%s%d:%02d", hour < 12 ? "AM" : "PM", h, minute);
    return QByteArray(buf);
}

QByteArray time12After(int hour, int minute, int minutesAhead)
{
    const long long day = 24 * 60;
    long long total = ((long long)hour * 60 + minute + minutesAhead) % day;
    // The remainder keeps the sign of a negative sum: 0:02 less 5 minutes is -3, then 1437, shown
    // as PM11:57.
    if (total < 0)
        total += day;
    return time12(int(total / 60), int(total % 60));
}

QByteArray dateLine(const Date &d)
{
    return " " + d.toText() + "(" + weekdayName(d.weekday()) + ")";
}

QByteArray smallDateLine(const DateTime &t)
{
    return t.date.toText() + "(" + weekdayName(t.date.weekday()) + ") " + time12(t.hour, t.minute);
}

} // namespace clocktext
