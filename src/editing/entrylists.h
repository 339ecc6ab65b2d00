#pragma once
// Keeping the schedule list List2, the day lists and today's list List3 in step: finding the
// exact entry to change or remove, and today's list after a line of today went away.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

#include "base/dates.h"
#include "schedule/todaylist.h"

class MainState;
class ScheduleList;

namespace entrylists {

// Makes `entry` the selected entry (Label8) and the current entry of List2. The prefix search
// of Label8 ignores letter case and runs only when Label8 changes; this also finds the entry
// when Label8 already held the text, and prefers the entry that matches exactly (letter case
// and all, trailing blanks aside), so a change or a delete never hits a neighbour.
void selectEntry(MainState &state, const QByteArray &entry);

// The position of the entry in list that equals `entry` (trailing blanks aside): `hint` when
// it matches, otherwise the first exact match among the entries of that day; -1 when none.
qsizetype exactIndex(const ScheduleList &list, QByteArrayView entry, qsizetype hint);

using todaylist::reminderMark;

// Removes the first line of today's list that holds `text` (with or without the reminder's
// mark). False when none does.
bool removeTodayText(QList<QByteArray> &today, QByteArrayView text);

// Today's list anew from the texts of today's day list, in its order.
using todaylist::rebuildToday;

} // namespace entrylists

namespace entrylists {

// Day i (0-13) of the week view: the week start Label5 plus i days; nothing while Label5 holds
// no date.
std::optional<Date> weekDay(const MainState &state, int i);
// Day j (0-6) of the last-year panel, counted from its base Label30.
std::optional<Date> lastYearDay(const MainState &state, int j);
// Today as "YYYY/MM/DD".
QByteArray todayText(const MainState &state);

} // namespace entrylists
