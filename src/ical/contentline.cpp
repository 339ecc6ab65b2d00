/*
 * Turns raw calendar bytes into a tree of components, and text back into folded lines, decoding
 * nothing until a caller asks. readComponents splits the bytes into physical lines, joins the
 * folded ones, has parseLine cut each into name, parameters and value, and nests the result with a
 * stack of open components. The other functions work on single values: splitList leaves escapes in
 * place, so it has to run before unescapeText, and decodedText undoes quoted-printable before it
 * looks at the charset. Lines that cannot be parsed are passed over, while text that cannot be
 * decoded gives a reason.
 */
#include "ical/contentline.h"

#include "base/cp932.h"

#include <QStringDecoder>

namespace ics {

// The comparison is exact, so the name has to be given in upper case, as parseLine stores it.
std::optional<QByteArray> ContentLine::param(QByteArrayView n) const
{
    for (const auto &[k, v] : params) {
        if (k == n)
            return v;
    }
    return std::nullopt;
}

bool ContentLine::quotedPrintable() const
{
    // Parameter values keep their written case, hence toUpper; each ENCODING is looked at, not
    // just the first.
    for (const auto &[k, v] : params) {
        if (k == "ENCODING" && v.toUpper() == "QUOTED-PRINTABLE")
            return true;
    }
    return false;
}

// The pointer leads into the properties list and is valid only while that list is unchanged.
const ContentLine *Component::property(QByteArrayView n) const
{
    for (const ContentLine &p : properties) {
        if (p.name == n)
            return &p;
    }
    return nullptr;
}

namespace {

// The views point into data, which has to outlive them. Blank lines stay in the list as empty
// views, so that index + 1 is the line number in the file.
QList<QByteArrayView> physicalLines(QByteArrayView data)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '\n' && data[i] != '\r')
            continue;
        lines.append(data.sliced(start, i - start));
        // CR LF is one line end; counting the LF again would add an empty line and shift the later
        // line numbers.
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        lines.append(data.sliced(start));
    return lines;
}

bool isEncodingName(const QByteArray &upper)
{
    return upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "B" || upper == "8BIT" ||
           upper == "7BIT";
}

// Name and parameters up to the first colon outside double quotes; false when there is none.
bool parseLine(const QByteArray &text, ContentLine &out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] != ';' && text[i] != ':')
        ++i;
    if (i >= n)
        return false;
    // A group prefix goes: "item1.tel" becomes "TEL".
    QByteArray name = text.left(i).trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    if (name.isEmpty())
        return false;
    out.name = name;
    while (i < n && text[i] == ';') {
        ++i;
        const qsizetype start = i;
        bool quoted = false;
        // A semicolon or colon between double quotes belongs to the value, so TZID="A:B" is not
        // cut at its inner colon.
        while (i < n && (quoted || (text[i] != ';' && text[i] != ':'))) {
            if (text[i] == '"')
                quoted = !quoted;
            ++i;
        }
        if (i >= n)
            return false;
        const QByteArray param = text.mid(start, i - start);
        const qsizetype eq = param.indexOf('=');
        QByteArray key, value;
        if (eq < 0) {
            value = param.trimmed();
            key = isEncodingName(value.toUpper()) ? "ENCODING" : "TYPE";
        } else {
            key = param.left(eq).trimmed().toUpper();
            value = param.mid(eq + 1);
            value.replace('"', QByteArray());
        }
        // A parameter such as "=x" has an empty name and is left out.
        if (!key.isEmpty())
            out.params.append({key, value});
    }
    // Both loops stop at the colon here, so the value is what follows it, possibly nothing.
    out.value = text.mid(i + 1);
    return true;
}

} // namespace

QList<Component> readComponents(QByteArrayView data)
{
    const QList<QByteArrayView> lines = physicalLines(data);
    QList<Component> top;
    QList<Component> open;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Taken before continuation lines advance i, so a report names the line where the folded
        // line starts.
        const int lineNo = int(i + 1);
        QByteArray text = lines[i].toByteArray();
        // Joining happens on bytes, with just one blank removed, so a character split by a fold is
        // whole again before it is decoded.
        while (i + 1 < lines.size() && !lines[i + 1].isEmpty() &&
               (lines[i + 1][0] == ' ' || lines[i + 1][0] == '\t'))
            text += lines[++i].sliced(1);
        ContentLine line;
        line.line = lineNo;
        if (!parseLine(text, line))
            continue;
        // A soft line break of quoted-printable: the value goes on at the start of the next line.
        while (line.quotedPrintable() && line.value.endsWith('=') && i + 1 < lines.size()) {
            // "ab=" followed by "cd" becomes "abcd"; the loop goes on while the joined value still
            // ends in "=".
            line.value.chop(1);
            line.value += lines[++i];
        }
        if (line.name == "BEGIN") {
            open.append(Component{line.value.trimmed().toUpper(), lineNo, {}, {}});
            continue;
        }
        if (line.name == "END") {
            const QByteArray name = line.value.trimmed().toUpper();
            // Searches from the innermost open component outwards; an END that matches none is
            // ignored.
            qsizetype k = open.size() - 1;
            while (k >= 0 && open[k].name != name)
                --k;
            if (k < 0)
                continue;
            // Components left open inside it end with it.
            while (open.size() > k) {
                // With VCALENDAR, VEVENT and VALARM open, END:VEVENT first moves VALARM into
                // VEVENT, then VEVENT into VCALENDAR.
                Component c = open.takeLast();
                if (open.isEmpty())
                    top.append(std::move(c));
                else
                    open.last().children.append(std::move(c));
            }
            continue;
        }
        if (!open.isEmpty())
            open.last().properties.append(std::move(line));
    }
    // A file cut short: what was open still counts.
    while (!open.isEmpty()) {
        Component c = open.takeLast();
        if (open.isEmpty())
            top.append(std::move(c));
        else
            open.last().children.append(std::move(c));
    }
    return top;
}

QByteArray unescapeText(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash as the last byte has nothing to escape and stays as it is.
        if (c != '\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const char next = value[++i];
        if (next == 'n' || next == 'N')
            out += '\n';
        else if (next == '\\' || next == ';' || next == ',')
            out += next;
        else {
            // An unknown escape keeps its backslash, so no byte is lost.
            out += '\\';
            out += next;
        }
    }
    return out;
}

// The value "a\,b,c" gives "a\,b" and "c", with the escape still in it. An empty value gives one
// empty part, not an empty list.
QList<QByteArray> splitList(QByteArrayView value, char separator)
{
    QList<QByteArray> parts;
    QByteArray part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            part += value[i];
            part += value[++i];
        } else if (value[i] == separator) {
            parts.append(std::exchange(part, QByteArray()));
        } else {
            part += value[i];
        }
    }
    parts.append(part);
    return parts;
}

QByteArray escapeText(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            out += "\\n";
            // CR LF becomes a single "\n" escape, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray decodeQuotedPrintable(QByteArrayView value)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Without two hex digits after it, "=" is copied as an ordinary byte; "=41" gives 4 * 16 +
        // 1 = 65, the letter A.
        if (value[i] == '=' && i + 2 < value.size() && hex(value[i + 1]) >= 0 &&
            hex(value[i + 2]) >= 0) {
            out += char(hex(value[i + 1]) * 16 + hex(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

namespace {

bool isShiftJisName(const QByteArray &upper)
{
    for (const char *n : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "MS932", "WINDOWS-31J",
                          "MS_KANJI", "X-SJIS", "CSSHIFTJIS", "CSWINDOWS31J"})
        if (upper == n)
            return true;
    return false;
}

} // namespace

std::optional<QByteArray> shiftJisBytes(const ContentLine &line, QByteArrayView value)
{
    const std::optional<QByteArray> charset = line.param("CHARSET");
    if (!charset || !isShiftJisName(charset->toUpper()))
        return std::nullopt;
    return line.quotedPrintable() ? decodeQuotedPrintable(value) : value.toByteArray();
}

// error has to point to a string, since a failure writes to it without a check.
std::optional<QString> decodedText(const ContentLine &line, QByteArrayView value, QString *error)
{
    const QByteArray bytes =
        line.quotedPrintable() ? decodeQuotedPrintable(value) : value.toByteArray();
    const QByteArray charset = line.param("CHARSET").value_or("UTF-8").toUpper();
    if (isShiftJisName(charset)) {
        if (!cp932::isValid(bytes)) {
            *error = QStringLiteral("%1 is not Shift_JIS text").arg(QString::fromLatin1(line.name));
            return std::nullopt;
        }
        return cp932::toUnicode(bytes);
    }
    if (charset == "UTF-8" || charset == "UTF8" || charset == "US-ASCII" || charset == "ASCII") {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(bytes);
        // The decoder puts replacement characters where bytes are malformed, so without this test
        // damaged text would pass as text.
        if (utf8.hasError()) {
            *error = QStringLiteral("%1 is not UTF-8 text").arg(QString::fromLatin1(line.name));
            return std::nullopt;
        }
        return text;
    }
    if (charset == "ISO-8859-1" || charset == "LATIN1" || charset == "WINDOWS-1252")
        return QString::fromLatin1(bytes);
    *error = QStringLiteral("%1: character set %2 is not read here (UTF-8 or Shift_JIS are)")
                 .arg(QString::fromLatin1(line.name), QString::fromLatin1(charset));
    return std::nullopt;
}

// The first piece holds 75 bytes and later ones 74, because the leading blank counts too: 160
// ASCII bytes become 75, 74 and 11.
void appendLine(QByteArray &out, QByteArrayView line)
{
    constexpr qsizetype Limit = 75;
    qsizetype pos = 0;
    qsizetype room = Limit;
    while (line.size() - pos > room) {
        qsizetype cut = pos + room;
        // Not inside a UTF-8 character: step back over continuation bytes.
        while (cut > pos && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        // When every byte in reach is a continuation byte there is no boundary to step back to;
        // the hard cut keeps the loop moving forward.
        if (cut == pos)
            cut = pos + room;
        out += line.sliced(pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        room = Limit - 1;
    }
    out += line.sliced(pos);
    out += "\r\n";
}

} // namespace ics
