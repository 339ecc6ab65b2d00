#pragma once
// The lines a reminder looks through: the main window's today's list and the small clock
// window's list box both hold the texts of today's entries as code page 932 bytes.

#include <QByteArray>
#include <QtGlobal>

class ReminderList
{
public:
    virtual ~ReminderList() = default;
    virtual qsizetype count() const = 0;
    virtual QByteArray line(qsizetype i) const = 0;
    // Replaces line i in place.
    virtual void setLine(qsizetype i, const QByteArray &text) = 0;
};
