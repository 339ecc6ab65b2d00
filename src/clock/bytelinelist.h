#pragma once
// Today's list of the main window (List3) as the lines of a reminder.

#include "clock/reminderlist.h"

#include <QList>

class ByteLineList : public ReminderList
{
public:
    explicit ByteLineList(QList<QByteArray> &lines)
        : m_lines(lines)
    {}
    qsizetype count() const override { return m_lines.size(); }
    QByteArray line(qsizetype i) const override { return m_lines.at(i); }
    void setLine(qsizetype i, const QByteArray &text) override { m_lines[i] = text; }

private:
    QList<QByteArray> &m_lines;
};
