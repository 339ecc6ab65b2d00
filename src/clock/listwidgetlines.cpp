/*
 * Passes the reminder's line reads and writes on to a list widget through the bytelist helpers.
 */
#include "clock/listwidgetlines.h"

#include "forms/bytelist.h"

#include <QListWidget>

ListWidgetLines::ListWidgetLines(QListWidget &list)
    : m_list(list)
{}

void ListWidgetLines::append(const QByteArray &text)
{
    bytelist::appendSorted(&m_list, text);
}

qsizetype ListWidgetLines::count() const
{
    return m_list.count();
}

QByteArray ListWidgetLines::line(qsizetype i) const
{
    return bytelist::bytesAt(&m_list, int(i));
}

void ListWidgetLines::setLine(qsizetype i, const QByteArray &text)
{
    // The row must exist: item() returns null for others.
    bytelist::setBytes(m_list.item(int(i)), text);
}
