#include "base/fields.h"

#include <cstring>

FieldReader::FieldReader(QByteArrayView data)
    : m_data(data)
{
    skipEmptyLines();
}

bool FieldReader::atEnd() const
{
    return m_pos >= m_data.size();
}

bool FieldReader::takeLineEnd()
{
    if (m_pos >= m_data.size())
        return false;
    if (m_data[m_pos] == '\r') {
        ++m_pos;
        if (m_pos < m_data.size() && m_data[m_pos] == '\n')
            ++m_pos;
        ++m_line;
        return true;
    }
    if (m_data[m_pos] == '\n') {
        ++m_pos;
        ++m_line;
        return true;
    }
    return false;
}

void FieldReader::skipEmptyLines()
{
    while (takeLineEnd()) {
    }
}

bool FieldReader::next(FieldView &field)
{
    if (atEnd())
        return false;
    field.storage.clear();
    field.line = m_line;
    field.quoted = false;
    field.closed = true;
    field.endsLine = false;
    field.afterQuote = false;

    const char *d = m_data.data();
    const qsizetype n = m_data.size();

    // Leading blanks before a field are skipped, quoted or not.
    while (m_pos < n && d[m_pos] == ' ')
        ++m_pos;

    if (m_pos < n && d[m_pos] == '"') {
        field.quoted = true;
        field.closed = false;
        ++m_pos;
        // The quote, comma and line-end bytes can never be the trail byte of a double-byte
        // character, so a plain byte scan finds them.
        const qsizetype first = m_pos;
        qsizetype start = m_pos;
        bool doubled = false;
        while (m_pos < n) {
            const char c = d[m_pos];
            if (c == '"') {
                if (m_pos + 1 < n && d[m_pos + 1] == '"') {
                    // Own storage only here: the doubled quote is undone.
                    field.storage.append(d + start, m_pos - start + 1);
                    doubled = true;
                    m_pos += 2;
                    start = m_pos;
                    continue;
                }
                break;
            }
            // The field runs on to the next quote, across line ends if need be; keep the line
            // count true for the fields after it.
            if ((c == '\n' || c == '\r') && (c == '\n' || m_pos + 1 >= n || d[m_pos + 1] != '\n'))
                ++m_line;
            ++m_pos;
        }
        if (doubled) {
            field.storage.append(d + start, m_pos - start);
            field.text = field.storage;
        } else {
            field.text = QByteArrayView(d + first, m_pos - first);
        }
        if (m_pos < n) {
            field.closed = true;
            ++m_pos;
        }
        // Skip the rest up to the comma or the line end.
        while (m_pos < n && d[m_pos] != ',' && d[m_pos] != '\r' && d[m_pos] != '\n') {
            if (d[m_pos] != ' ')
                field.afterQuote = true;
            ++m_pos;
        }
    } else {
        const qsizetype start = m_pos;
        while (m_pos < n && d[m_pos] != ',' && d[m_pos] != '\r' && d[m_pos] != '\n')
            ++m_pos;
        field.text = QByteArrayView(d + start, m_pos - start);
    }

    if (m_pos < n && d[m_pos] == ',') {
        ++m_pos;
    } else {
        field.endsLine = true;
        takeLineEnd();
        skipEmptyLines();
    }
    return true;
}

bool FieldReader::next(Field &field)
{
    FieldView v;
    if (!next(v))
        return false;
    field.text = v.text.toByteArray();
    field.line = v.line;
    field.quoted = v.quoted;
    field.closed = v.closed;
    field.endsLine = v.endsLine;
    return true;
}

namespace fields {

char *putQuoted(char *p, QByteArrayView f)
{
    *p++ = '"';
    const char *s = f.data();
    const char *const end = s + f.size();
    if (f.size() <= 16) {
        // Short fields (dates, items): a plain loop beats the library calls.
        for (; s < end; ++s) {
            *p++ = *s;
            if (*s == '"')
                *p++ = '"';
        }
    } else {
        while (s < end) {
            const char *q = static_cast<const char *>(std::memchr(s, '"', size_t(end - s)));
            if (!q) {
                std::memcpy(p, s, size_t(end - s));
                p += end - s;
                break;
            }
            std::memcpy(p, s, size_t(q - s + 1));
            p += q - s + 1;
            *p++ = '"';
            s = q + 1;
        }
    }
    *p++ = '"';
    return p;
}

void appendQuoted(QByteArray &out, QByteArrayView field)
{
    const qsizetype start = out.size();
    out.resize(start + 2 * field.size() + 2);
    char *end = putQuoted(out.data() + start, field);
    out.resize(end - out.constData());
}

void appendRecord(QByteArray &out, std::initializer_list<QByteArrayView> record)
{
    bool first = true;
    for (QByteArrayView f : record) {
        if (!first)
            out.append(',');
        appendQuoted(out, f);
        first = false;
    }
    out.append("\r\n", 2);
}

} // namespace fields
