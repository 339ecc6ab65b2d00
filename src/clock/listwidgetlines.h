#pragma once
// A list box of entry texts as the lines of a reminder, its lines byte-backed
// (forms/bytelist), so nothing is encoded back from the display.
//
// In a sorted list box the items are ordered by their text as it was added, with ASCII
// letters folded; marking a line later keeps it where it stands.

#include "clock/reminderlist.h"

class QListWidget;

class ListWidgetLines : public ReminderList
{
public:
    explicit ListWidgetLines(QListWidget &list);

    // Adds a line (at its sorted place when the list box sorts).
    void append(const QByteArray &text);

    qsizetype count() const override;
    QByteArray line(qsizetype i) const override;
    void setLine(qsizetype i, const QByteArray &text) override;

private:
    QListWidget &m_list;
};
