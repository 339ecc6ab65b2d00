#include "base/holidays.h"

#include "base/cp932.h"

void FillHolidayTable(HolidayTable &table)
{
    static const char *const dates[15] = {"01/01", "01/15", "02/11", "03/21", "04/29",
                                          "05/03", "05/04", "05/05", "09/15", "09/23",
                                          "10/10", "11/03", "11/23", "12/23", "07/20"};
    for (int i = 0; i < 15; ++i)
        table.entries[i] = dates[i];
}

bool IsHoliday(const HolidayTable &table, QByteArrayView monthDay)
{
    const QByteArray key = cp932::rtrim(monthDay);
    if (key.isEmpty())
        return false;
    for (const QByteArray &entry : table.entries) {
        if (cp932::rtrim(entry) == key)
            return true;
    }
    return false;
}

int holidayMarkCell(const HolidayTable &table, int cell, QByteArrayView monthDay)
{
    if (!IsHoliday(table, monthDay))
        return -1;
    return cell % 7 == 0 ? cell + 1 : cell;
}

QList<bool> holidayRedCells(const HolidayTable &table, const QList<QByteArray> &monthDays)
{
    QList<bool> red(monthDays.size(), false);
    for (int n = 0; n < int(monthDays.size()); ++n) {
        const int mark = holidayMarkCell(table, n, monthDays[n]);
        if (mark >= 0 && mark < int(red.size()))
            red[mark] = true;
    }
    return red;
}
