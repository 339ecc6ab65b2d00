/*
 * Builds the entry string and cuts it back into fields by position alone, so a "|" inside the text
 * stays part of it.
 */
#include "schedule/scheduleentry.h"

namespace entry {

void append(QByteArray &out, QByteArrayView date, QByteArrayView item, QByteArrayView text)
{
    out.append(date);
    out.append('|');
    out.append(item);
    // A longer item goes in uncut and would push the text's start past TextPos, where text() looks
    // for it.
    if (item.size() < ItemLength)
        out.append(ItemLength - item.size(), ' ');
    out.append('|');
    out.append(text);
}

QByteArrayView date(QByteArrayView entry)
{
    return entry.first(std::min(entry.size(), DateLength));
}

QByteArrayView item(QByteArrayView entry)
{
    if (entry.size() <= ItemPos)
        return {};
    return entry.sliced(ItemPos, std::min(entry.size() - ItemPos, ItemLength));
}

QByteArrayView text(QByteArrayView entry)
{
    return entry.size() <= TextPos ? QByteArrayView() : entry.sliced(TextPos);
}

QByteArrayView dayLine(QByteArrayView entry)
{
    return entry.size() <= ItemPos ? QByteArrayView() : entry.sliced(ItemPos);
}

} // namespace entry

QByteArray MakeEntry(QByteArrayView date, QByteArrayView item, QByteArrayView text)
{
    QByteArray out;
    // The 2 is for the bars: a full date, 3-byte item and 5-byte text take 10 + 8 + 5 + 2 = 25.
    out.reserve(date.size() + std::max(item.size(), entry::ItemLength) + text.size() + 2);
    entry::append(out, date, item, text);
    return out;
}
