#pragma once
// Today's list List3: the texts of today's entries, a line the reminder has announced marked
// in front so that it never comes again.

#include <QByteArray>
#include <QList>

namespace todaylist {

// The reminder's mark in front of an announced line.
inline constexpr char reminderMark[] = "OK.. ";

// Today's list anew from `texts` (today's entries in the order they are shown); lines the
// reminder has marked keep their mark.
void rebuildToday(QList<QByteArray> &today, const QList<QByteArray> &texts);

} // namespace todaylist
