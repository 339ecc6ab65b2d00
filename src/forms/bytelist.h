#pragma once
// Lists whose lines keep their code page 932 bytes: a list box line shows the decoded text and
// carries the bytes in Qt::UserRole, so nothing is ever encoded back from the display (code
// page 932 does not round-trip every byte pair). Every list of entries, day lines, items or
// phone lines uses these, and so do the combo boxes filled from byte texts.
//
// A line put in by other code (without bytes) is read from its shown text.
//
// A line shows at most its first shownBytes bytes (never half a double-byte character): no
// list is nearly that wide, and laying out a line of megabytes would stop the window for
// seconds. Its bytes stay whole.

#include <QByteArray>
#include <QList>

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace bytelist {

// The role that holds a line's bytes.
inline constexpr int BytesRole = 0x0100; // Qt::UserRole
// The most bytes of a line that are shown.
inline constexpr qsizetype shownBytes = 256;

QByteArray bytes(const QListWidgetItem *item);
// The bytes of line `row`; empty when there is no such line.
QByteArray bytesAt(const QListWidget *list, int row);
// Every line's bytes, in list order.
QList<QByteArray> lines(const QListWidget *list);

// A line at the end (or before `row`).
void append(QListWidget *list, const QByteArray &line);
void insert(QListWidget *list, int row, const QByteArray &line);
// A line for a list box that sorts itself: it stands at its place by its bytes as they were
// added, ASCII letters folded; changing the line later (setBytes) keeps it where it stands.
void appendSorted(QListWidget *list, const QByteArray &line);
// New bytes (and shown text) for a line already there.
void setBytes(QListWidgetItem *item, const QByteArray &line);

// The row of the first line equal to `line`, trailing blanks aside; `hint` first when it
// matches; -1 when there is none.
int find(const QListWidget *list, const QByteArray &line, int hint = -1);

// Refills a combo box with `items` (each shown decoded, its bytes as the item data), a blank
// first line when `blankFirst`; nothing stays chosen and an editable box shows no text.
void fillCombo(QComboBox *box, const QList<QByteArray> &items, bool blankFirst);

} // namespace bytelist
