#pragma once
// The public holidays: fifteen fixed "MM/DD" dates, the same in every year. The week view
// and the month calendar show them in red; a holiday on a Sunday puts its red mark on the
// Monday after it (the Sunday is red anyway).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <array>

struct HolidayTable
{
    // Empty until FillHolidayTable; an empty entry matches no day.
    std::array<QByteArray, 15> entries;
};

// Stores the fifteen dates, in their fixed order ("07/20" stands last).
void FillHolidayTable(HolidayTable &table);

// True when monthDay ("MM/DD") equals one of the entries; both sides are compared without
// their trailing blanks, exactly otherwise.
bool IsHoliday(const HolidayTable &table, QByteArrayView monthDay);

// For a day in cell `cell` of a grid of seven columns that starts on Sunday: the cell whose
// text turns red because the day is a holiday - the day's own cell, or the next cell when
// the day stands in the Sunday column - or -1 when the day is no holiday.
int holidayMarkCell(const HolidayTable &table, int cell, QByteArrayView monthDay);

// The same rule over a whole grid: monthDays[n] is the "MM/DD" of the day in cell n, empty
// for a cell that is not looked at (the calendar's days of other months). Element n of the
// result tells whether cell n's text is red from holidays. A mark that would fall beyond
// the last cell is dropped.
QList<bool> holidayRedCells(const HolidayTable &table, const QList<QByteArray> &monthDays);
