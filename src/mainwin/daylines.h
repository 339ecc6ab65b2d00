#pragma once
// The lines of a day list (List1(i), lastList1(j)) as code page 932 bytes. Each line keeps
// its bytes in the item's Qt::UserRole (a QByteArray) beside the text shown; a line without
// them is taken from its shown text.

#include <QByteArray>
#include <QList>

class QListWidget;
class QListWidgetItem;

namespace daylines {

QByteArray bytes(const QListWidgetItem *item);
QByteArray bytesAt(const QListWidget *list, int row);
void append(QListWidget *list, const QByteArray &line);
// The texts of every line (after the item field and "|"), in list order.
QList<QByteArray> texts(const QListWidget *list);
// The row of the first line equal to `line` (trailing blanks aside), `hint` when it matches;
// -1 when there is none.
int find(const QListWidget *list, const QByteArray &line, int hint);

} // namespace daylines
