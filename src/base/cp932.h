#pragma once
// Code page 932 (Shift-JIS) byte strings. Every width, cut and comparison in the program
// counts these bytes; text is turned into a QString only where a widget shows it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace cp932 {

// 0x81-0x9F and 0xE0-0xFC start a double-byte character.
constexpr bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
// The second byte of a double-byte character: 0x40-0x7E or 0x80-0xFC ("\", "|" and ASCII
// letters among them).
constexpr bool isTrailByte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// Length in bytes of the character that starts at pos: 2 for a lead byte followed by a valid
// trail byte, 1 otherwise (a broken lead byte counts alone).
qsizetype charLength(QByteArrayView s, qsizetype pos);

// The first n bytes of s, one less when the n-th byte would split a double-byte character.
QByteArray cut(QByteArrayView s, qsizetype n);
// s followed by blanks up to n bytes; s itself when it is n bytes or longer.
QByteArray pad(QByteArrayView s, qsizetype n);
// s without its trailing blanks.
QByteArray rtrim(QByteArrayView s);

// Compares with single-byte ASCII letters folded to lower case; trail bytes are never
// folded, and bytes compare unsigned (ASCII before kana and kanji). <0, 0 or >0.
int compareFolded(QByteArrayView a, QByteArrayView b);
// The same rule byte by byte; compareFolded gives its result a word at a time.
int compareFoldedBytewise(QByteArrayView a, QByteArrayView b);
// True when s begins with prefix under the same folding.
bool startsWithFolded(QByteArrayView s, QByteArrayView prefix);

// Position of the first byte equal to c that is not the trail byte of a double-byte
// character, searching from `from`; -1 when there is none.
qsizetype indexOfChar(QByteArrayView s, char c, qsizetype from = 0);

// True once the system converter for code page 932 has been found and works.
bool converterAvailable();

// Decodes for display. Bytes that are not valid code page 932 show as U+FFFD; this text is
// never encoded back into stored data.
QString toUnicode(QByteArrayView s);

// Encodes typed text; nothing when some character cannot be held by code page 932.
std::optional<QByteArray> fromUnicode(const QString &s);
// The first character of s that code page 932 cannot hold, or an empty string.
QString firstUnencodable(const QString &s);

// True when s decodes without any invalid byte sequence.
bool isValid(QByteArrayView s);

} // namespace cp932
