#include "mainwin/daylines.h"

#include "forms/bytelist.h"
#include "schedule/scheduleentry.h"

namespace daylines {

QList<QByteArray> texts(const QListWidget *list)
{
    QList<QByteArray> out = bytelist::lines(list);
    // A day line is the entry string from byte 12 on, so its text starts at byte 9.
    constexpr qsizetype textPos = entry::TextPos - entry::ItemPos;
    for (QByteArray &line : out)
        line = line.size() > textPos ? line.sliced(textPos) : QByteArray();
    return out;
}

} // namespace daylines
