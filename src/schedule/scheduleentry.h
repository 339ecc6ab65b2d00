#pragma once
// The in-memory entry string: "YYYY/MM/DD", "|", the item blank-filled to 8 bytes, "|", the
// text. Views take fixed tails of it: a day list shows it from byte 12 on (item, "|", text),
// today's list holds the text from byte 21 on.

#include <QByteArray>
#include <QByteArrayView>

namespace entry {

constexpr qsizetype DateLength = 10;
constexpr qsizetype ItemLength = 8;
constexpr qsizetype ItemPos = DateLength + 1; // 0-based start of the item field
constexpr qsizetype TextPos = ItemPos + ItemLength + 1;

// Appends the entry string built from its three fields to out.
void append(QByteArray &out, QByteArrayView date, QByteArrayView item, QByteArrayView text);

// The fields of an entry string (views into it). Strings shorter than the fixed layout give
// what they hold.
QByteArrayView date(QByteArrayView entry);
QByteArrayView item(QByteArrayView entry); // with its padding blanks
QByteArrayView text(QByteArrayView entry);
// The line of a day list: the string from byte 12 on.
QByteArrayView dayLine(QByteArrayView entry);

} // namespace entry

// date & "|" & item padded to 8 bytes & "|" & text.
QByteArray MakeEntry(QByteArrayView date, QByteArrayView item, QByteArrayView text);
