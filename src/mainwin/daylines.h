#pragma once
// The lines of a day list (List1(i), lastList1(j)) are byte-backed list lines
// (forms/bytelist); a day line is the entry string from its item field on.

#include <QByteArray>
#include <QList>

class QListWidget;

namespace daylines {

// The texts of every line (after the item field and "|"), in list order.
QList<QByteArray> texts(const QListWidget *list);

} // namespace daylines
