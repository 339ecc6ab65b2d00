#pragma once
// The content lines that iCalendar (RFC 5545), vCalendar 1.0 and vCard (2.1, 3.0, 4.0) are made
// of: "NAME;PARAM=value;...:value", folded over several lines, grouped by BEGIN and END into
// components. Read as bytes, so the text of a value is decoded only once its charset is known,
// and every line keeps its line number for the reports. Written with lines folded at 75 octets
// without splitting a character.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace ics {

struct ContentLine
{
    int line = 0;    // 1-based line of the file where it starts
    QByteArray name; // upper case, without a group ("item1.TEL" is "TEL")
    // Upper-case names; a bare parameter (vCard 2.1 "TEL;HOME;VOICE:", "QUOTED-PRINTABLE")
    // has the name "TYPE" and, for the encodings, "ENCODING".
    QList<std::pair<QByteArray, QByteArray>> params;
    QByteArray value; // as written, unfolded

    // The first value of a parameter, or nothing.
    std::optional<QByteArray> param(QByteArrayView name) const;
    bool quotedPrintable() const;
};

struct Component
{
    QByteArray name; // upper case: VCALENDAR, VEVENT, VCARD ...
    int begin = 0;   // line of its BEGIN
    QList<ContentLine> properties;
    QList<Component> children;

    // The first property of that name, or nothing.
    const ContentLine *property(QByteArrayView name) const;
};

// The components of a file, in file order. Lines end in CR LF, LF or CR; a line that starts
// with a blank or a tab goes on the line before; a quoted-printable value whose line ends in
// "=" goes on over the next line. Lines outside any component and END lines that close none
// are left out.
QList<Component> readComponents(QByteArrayView data);

// A TEXT value with its backslash escapes undone (\\ \; \, \n \N); split gives the parts of a
// list at each comma not escaped (or at `separator`).
QByteArray unescapeText(QByteArrayView value);
QList<QByteArray> splitList(QByteArrayView value, char separator = ',');
// The reverse, for writing: backslash, semicolon, comma and line ends escaped.
QByteArray escapeText(QByteArrayView text);

// Quoted-printable bytes ("=89=EF", soft line breaks) undone.
QByteArray decodeQuotedPrintable(QByteArrayView value);

// The value's characters: quoted-printable undone, then read in its CHARSET (UTF-8 when none
// is given; Shift_JIS and its aliases as code page 932, ISO-8859-1, US-ASCII). Nothing, with
// the reason in *error, for a charset not known here or bytes that are not of it.
std::optional<QString> decodedText(const ContentLine &line, QByteArrayView value, QString *error);
// The bytes of the value in code page 932 when its CHARSET says it is written so, taken as
// they are (an organizer or phone wrote them; decoding and encoding again could change them).
std::optional<QByteArray> shiftJisBytes(const ContentLine &line, QByteArrayView value);

// Appends one content line, folded at 75 octets (a fold never splits a UTF-8 character) and
// ended by CR LF.
void appendLine(QByteArray &out, QByteArrayView line);

} // namespace ics
