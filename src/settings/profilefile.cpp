/*
 * Reads and edits an ini file as a list of lines that keep their bytes, so that comments, order
 * and spacing survive a save wherever nothing was written. load and setContent split the bytes,
 * parseLine notes whether a line is a section, a key or neither, and the reading and writing
 * methods find their line through findSection and findKey. writeString changes memory only; save
 * puts the lines on disk. The free functions at the end load the file anew on each call.
 */
#include "settings/profilefile.h"

#include "base/cp932.h"
#include "platform/files/atomicsave.h"
#include "platform/files/datafileread.h"

#include <QFile>
#include <limits>

namespace {

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && cp932::compareFolded(a, b) == 0;
}

} // namespace

ProfileFile::ProfileFile(const QString &path)
    : m_path(path)
{
    load();
}

bool ProfileFile::load()
{
    m_lines.clear();
    m_modified = false;
    m_unreadable = false;
    m_unreadableReason.clear();
    m_byteOrderMark = false;
    const DataFileRead file = readDataFile(m_path);
    // A missing file is an empty profile and no error, so save stays allowed.
    if (file.state == DataFileRead::State::Missing)
        return true;
    if (!file.read()) {
        m_unreadable = true;
        m_unreadableReason = file.error;
        return false;
    }
    setContent(file.data);
    // setContent marks the content as modified, which bytes just read from the file are not.
    m_modified = false;
    return true;
}

void ProfileFile::setContent(QByteArrayView bytes)
{
    m_lines.clear();
    m_unreadable = false;
    m_unreadableReason.clear();
    // Taken off before the split, or the first line would not start with "[" and its section would
    // be lost; content() puts the mark back.
    m_byteOrderMark = bytes.startsWith(byteOrderMark);
    if (m_byteOrderMark)
        bytes = bytes.sliced(byteOrderMark.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        m_lines.append(parseLine(bytes.sliced(start, end - start).toByteArray()));
        // CR, LF and CR LF each end one line, so "a\r\n\r\nb" gives "a", an empty line and "b".
        // content() writes CR LF after each, also after a last line that had no end.
        if (end < bytes.size() && bytes[end] == '\r')
            ++end;
        if (end < bytes.size() && bytes[end] == '\n')
            ++end;
        start = end;
    }
    m_modified = true;
}

QByteArray ProfileFile::content() const
{
    QByteArray out;
    if (m_byteOrderMark)
        out += byteOrderMark;
    for (const Line &l : m_lines) {
        out += l.text;
        out += "\r\n";
    }
    return out;
}

bool ProfileFile::save() const
{
    // Saving what little was read from an unreadable file would wipe what it holds.
    if (m_unreadable)
        return false;
    return atomicSave(m_path, content());
}

ProfileFile::Line ProfileFile::parseLine(QByteArray text)
{
    Line line;
    const QByteArrayView t = trimmed(text);
    if (t.startsWith('[')) {
        line.isSection = true;
        // "]" (0x5D) can be the second byte of a double-byte character.
        qsizetype close = cp932::indexOfChar(t, ']', 1);
        // Without a closing bracket the rest of the line is the name. "[ab]" has its bracket at 3,
        // so 2 bytes are taken from position 1.
        line.section = trimmed(t.sliced(1, (close < 0 ? t.size() : close) - 1)).toByteArray();
    } else if (!t.startsWith(';')) {
        // "=" is never the second byte of a double-byte character.
        const qsizetype eq = t.indexOf('=');
        if (eq >= 0) {
            line.isKey = true;
            line.key = trimmed(t.first(eq)).toByteArray();
        }
    }
    // Moved last, because t points into the bytes of text.
    line.text = std::move(text);
    return line;
}

qsizetype ProfileFile::findSection(QByteArrayView section) const
{
    const QByteArrayView name = trimmed(section);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // The first section of that name wins; a later one with the same name is not searched.
        if (m_lines[i].isSection && sameName(m_lines[i].section, name))
            return i;
    }
    return -1;
}

qsizetype ProfileFile::findKey(qsizetype sectionLine, QByteArrayView key) const
{
    const QByteArrayView name = trimmed(key);
    for (qsizetype i = sectionLine + 1; i < m_lines.size() && !m_lines[i].isSection; ++i) {
        if (m_lines[i].isKey && sameName(m_lines[i].key, name))
            return i;
    }
    return -1;
}

std::optional<QByteArray> ProfileFile::value(QByteArrayView section, QByteArrayView key) const
{
    const qsizetype s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const qsizetype k = findKey(s, key);
    if (k < 0)
        return std::nullopt;
    const QByteArray &text = m_lines[k].text;
    // findKey returns key lines only, so an "=" is certain to be there; later ones belong to the
    // value.
    QByteArrayView v = trimmed(QByteArrayView(text).sliced(text.indexOf('=') + 1));
    // One matching pair of quotes is taken off and blanks inside it stay. The size test keeps a
    // value that is a single quote character from matching itself.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.toByteArray();
}

QByteArray ProfileFile::readString(QByteArrayView section, QByteArrayView key, QByteArrayView def,
                                   qsizetype size) const
{
    const std::optional<QByteArray> v = value(section, key);
    const QByteArrayView whole = v ? QByteArrayView(*v) : def;
    // size leaves room for a terminating byte, so at most size - 1 bytes come back: with size 5,
    // "abc de" is cut to "abc " and then to "abc".
    if (whole.size() < size)
        return whole.toByteArray();
    // A cut that ends in a blank would lose that blank at the next read of the saved value:
    // the value is kept as it will read back.
    QByteArray cut = cp932::cut(whole, size - 1);
    while (!cut.isEmpty() && isBlank(cut.back()))
        cut.chop(1);
    return cut;
}

QByteArray ProfileFile::quotedIfNeeded(QByteArrayView value)
{
    // Guards what value() would strip at the next read, blanks at the edges or a pair of quotes:
    // "a" with its quotes is stored with two pairs and reads back with one. writeString does not
    // do this itself, so the caller has to.
    const bool blankAtEdge = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool looksQuoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                             value.back() == value.front();
    if (blankAtEdge || looksQuoted)
        return '"' + value.toByteArray() + '"';
    return value.toByteArray();
}

int ProfileFile::readInt(QByteArrayView section, QByteArrayView key, int def) const
{
    const std::optional<QByteArray> v = value(section, key);
    // The default stands in for an absent or empty value only. Text without leading digits gives
    // 0, and "12px" gives 12.
    if (!v || v->isEmpty())
        return def;
    qsizetype i = 0;
    bool negative = false;
    if (i < v->size() && (v->at(i) == '-' || v->at(i) == '+'))
        negative = v->at(i++) == '-';
    long long n = 0;
    for (; i < v->size() && v->at(i) >= '0' && v->at(i) <= '9'; ++i) {
        n = n * 10 + (v->at(i) - '0');
        // Capped at every digit, so a long number cannot overflow n. The cap is one above the
        // largest int so that -2147483648 can still be reached; a positive number is brought down
        // to 2147483647 below.
        if (n > (long long)std::numeric_limits<int>::max() + 1)
            n = (long long)std::numeric_limits<int>::max() + 1;
    }
    if (negative)
        n = -n;
    if (n > std::numeric_limits<int>::max())
        n = std::numeric_limits<int>::max();
    return int(n);
}

void ProfileFile::writeString(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    QByteArray v = value.toByteArray();
    // A line break inside the value would be read back as the start of another line.
    v.replace('\r', ' ').replace('\n', ' ');
    m_modified = true;

    qsizetype s = findSection(section);
    if (s < 0) {
        m_lines.append(parseLine("[" + trimmed(section).toByteArray() + "]"));
        s = m_lines.size() - 1;
    }
    const qsizetype k = findKey(s, key);
    if (k >= 0) {
        const Line &old = m_lines[k];
        // The key keeps the spelling it has in the file, but blanks around it and around "=" go:
        // "Key = 1" becomes "Key=2".
        m_lines[k] = parseLine(old.key + "=" + v);
        return;
    }
    // After the last non-blank line of the section, so that a blank line that parts it from
    // the next section stays where it is.
    qsizetype last = s;
    for (qsizetype i = s + 1; i < m_lines.size() && !m_lines[i].isSection; ++i) {
        if (!trimmed(m_lines[i].text).isEmpty())
            last = i;
    }
    // With the section at 0, a key at 1, a blank line at 2 and the next section at 3, last is 1
    // and the new key goes in at 2. A section without content gets it right below its header.
    m_lines.insert(last + 1, parseLine(trimmed(key).toByteArray() + "=" + v));
}

QByteArray readProfileString(QByteArrayView section, QByteArrayView key, QByteArrayView def,
                             qsizetype size, const QString &path)
{
    return ProfileFile(path).readString(section, key, def, size);
}

int readProfileInt(QByteArrayView section, QByteArrayView key, int def, const QString &path)
{
    return ProfileFile(path).readInt(section, key, def);
}

bool writeProfileString(QByteArrayView section, QByteArrayView key, QByteArrayView value,
                        const QString &path)
{
    // When the file exists but cannot be read, save refuses, so the result is false and the file
    // stays as it was.
    ProfileFile file(path);
    file.writeString(section, key, value);
    return file.save();
}
