#pragma once
// One line of the phone book list: the name blank-filled or cut to 19 bytes, "|", the number
// blank-filled or cut to 16 bytes (36 bytes in all, code page 932). A cut never splits a
// double-byte character: it keeps one byte less and the blank fill makes up the width.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace phoneline {

constexpr qsizetype NameBytes = 19;
constexpr qsizetype NumberPos = NameBytes + 1; // after the "|"
constexpr qsizetype NumberBytes = 16;
constexpr qsizetype LineBytes = NumberPos + NumberBytes;

// The name part, blanks included (the first 19 bytes).
QByteArray namePart(QByteArrayView line);
// The number part without its trailing blanks.
QByteArray number(QByteArrayView line);
// The name part without its trailing blanks.
QByteArray name(QByteArrayView line);

// The book's order: ASCII letters folded, bytes compared unsigned (ASCII, then kana, then
// kanji).
bool lessInBook(QByteArrayView a, QByteArrayView b);
// The first line that begins with prefix, ASCII letters folded; -1 when none does or the
// prefix is empty.
qsizetype findPrefix(const QList<QByteArray> &lines, QByteArrayView prefix);

} // namespace phoneline

// The list line for a name and a number, measured on the texts as passed (trailing blanks
// included).
QByteArray MakePhoneLine(QByteArrayView name, QByteArrayView number);

// The text sent to the dialer: the outside-line prefix, "-" and the number when the prefix is
// not empty and the number it begins with is below 9 (a prefix that does not begin with a
// digit counts as 0); otherwise the number alone. Trailing blanks of both are dropped.
QByteArray composeDialText(QByteArrayView prefix, QByteArrayView number);

// The outside-line prefix kept in STARTNO from the text of its box: the text when it is
// exactly one byte and not the digit 9, otherwise empty. The prefix is meant to be 0-8 (or a
// sign such as "*"); 9 would never be dialled, so it is not kept either.
QByteArray startNoFromBox(QByteArrayView text);
