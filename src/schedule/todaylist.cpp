/*
 * Rebuilds today from texts, carrying over the reminder marks. A mark is used up when matched:
 * with one marked line and two equal texts, only the first text gets it.
 */
#include "schedule/todaylist.h"

namespace todaylist {

void rebuildToday(QList<QByteArray> &today, const QList<QByteArray> &texts)
{
    QList<QByteArray> marked;
    for (const QByteArray &line : today) {
        if (line.startsWith(reminderMark))
            marked.append(line.sliced(qsizetype(sizeof(reminderMark) - 1)));
    }
    today.clear();
    for (const QByteArray &t : texts) {
        const qsizetype m = marked.indexOf(t);
        if (m >= 0) {
            marked.removeAt(m);
            today.append(QByteArray(reminderMark) + t);
        } else {
            today.append(t);
        }
    }
}

} // namespace todaylist
