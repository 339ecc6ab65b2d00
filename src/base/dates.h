#pragma once
// Calendar dates without time, on std::chrono, and the clock texts of the program.
//
// Arithmetic normalises out-of-range values: day 0 is the last day of the previous month,
// month 13 is January of the next year, 29 February of a common year becomes 1 March.
// Weekdays run from 1 = Sunday to 7 = Saturday; a week starts on Sunday.

#include <QByteArray>
#include <chrono>
#include <optional>

class Date
{
public:
    Date() = default; // 1900/01/01
    explicit Date(std::chrono::sys_days d)
        : m_days(d)
    {}
    // Normalises: Date::fromYmd(2024, 13, 0) is 2024/12/31.
    static Date fromYmd(int year, int month, int day);
    // "YYYY/MM/DD" (also accepts one-digit month and day); nothing for other text.
    static std::optional<Date> parse(QByteArrayView text);

    int year() const;
    int month() const;
    int day() const;
    int weekday() const; // 1 = Sunday ... 7 = Saturday

    Date addDays(int n) const { return Date(m_days + std::chrono::days(n)); }
    // Adds to the month (or year) and normalises the day as fromYmd does.
    Date addMonths(int n) const;
    Date addYears(int n) const;
    Date weekStart() const; // the Sunday of this date's week

    std::chrono::sys_days days() const { return m_days; }
    int daysTo(Date other) const { return int((other.m_days - m_days).count()); }

    QByteArray toText() const;       // "YYYY/MM/DD"
    QByteArray monthDayText() const; // "MM/DD"

    auto operator<=>(const Date &) const = default;

private:
    std::chrono::sys_days m_days{std::chrono::year{1900} / 1 / 1};
};

struct DateTime
{
    Date date;
    int hour = 0;   // 0-23
    int minute = 0; // 0-59
    int second = 0; // 0-59

    auto operator<=>(const DateTime &) const = default;
    DateTime addSeconds(long long n) const;
    long long secondsTo(const DateTime &other) const;
};

namespace clocktext {

// One-character weekday 日 月 火 水 木 金 土 in code page 932, for weekday 1-7.
QByteArray weekdayName(int weekday);
// "AM/PMh:nn": hour 1-12 without leading zero (12 for hours 0 and 12), two-digit minutes.
QByteArray time12(int hour, int minute);
// The time of day minutesAhead minutes after hour:minute (before it when negative), as
// time12: minutes carry into the hour and hours wrap round midnight (23:58 plus 5 is AM12:03).
QByteArray time12After(int hour, int minute, int minutesAhead);
// " yyYY/MM/DD(AAA)" - the main window's date line: a blank, the date, the weekday.
QByteArray dateLine(const Date &d);
// "YYYY/mm/dd(aaa) AM/PMh:nn" - the small clock window's date line.
QByteArray smallDateLine(const DateTime &t);

} // namespace clocktext
