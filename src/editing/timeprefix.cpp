/*
 * Edits the time and AM/PM mark at the head of a text and cuts text to its first line. Positions
 * count code page 932 characters and become byte offsets before slicing. The input stays unchanged
 * and no state is kept between calls.
 */
#include "editing/timeprefix.h"

#include "base/cp932.h"

#include <QList>

namespace timeprefix {

namespace {

// Byte offset of the start of character n (the length when the text is shorter).
qsizetype charOffset(QByteArrayView s, qsizetype n)
{
    qsizetype pos = 0;
    for (qsizetype k = 0; k < n && pos < s.size(); ++k)
        pos += cp932::charLength(s, pos);
    return pos;
}

// Character n (from 0) when it is a single byte, else 0.
char charAt(QByteArrayView s, qsizetype n)
{
    const qsizetype pos = charOffset(s, n);
    // A double-byte character gives 0 just as a missing one does, so callers can compare with ':'
    // straight away.
    if (pos >= s.size() || cp932::charLength(s, pos) != 1)
        return 0;
    return s[pos];
}

bool startsWithMeridiem(QByteArrayView s)
{
    return s.startsWith("AM") || s.startsWith("PM");
}

QByteArray replaceChars(QByteArrayView s, qsizetype from, qsizetype count, QByteArrayView with)
{
    const qsizetype a = charOffset(s, from);
    const qsizetype b = a + charOffset(s.sliced(a), count);
    QByteArray out;
    out.append(s.first(a));
    out.append(with);
    out.append(s.sliced(b));
    return out;
}

} // namespace

QByteArray timeText(int minutes)
{
    // 545 gives 9:05: the hour is not padded, so applyTime has to tell four characters from five.
    return QByteArray::number(minutes / 60) + ':' +
           QByteArray::number(minutes % 60).rightJustified(2, '0');
}

QByteArray applyTime(QByteArrayView text, QByteArrayView time)
{
    if (charAt(text, 1) == ':' || charAt(text, 2) == ':')
        return replaceChars(text, 0, charAt(text, 1) == ':' ? 4 : 5, time);
    // In AM9:30 the colon is character 3, so the four characters after the mark are replaced and
    // the mark stays.
    if (startsWithMeridiem(text))
        return replaceChars(text, 2, charAt(text, 3) == ':' ? 4 : 5, time);
    QByteArray out(time.toByteArray());
    out.append(' ');
    out.append(text);
    return out;
}

std::optional<QByteArray> applyMeridiem(QByteArrayView text, QByteArrayView meridiem)
{
    if (startsWithMeridiem(text))
        return meridiem.toByteArray() + text.sliced(2).toByteArray();
    // Only text that starts with a digit gets a mark put before it; other text, empty included,
    // gives nothing.
    if (!text.isEmpty() && text[0] >= '0' && text[0] <= '9')
        return meridiem.toByteArray() + text.toByteArray();
    return std::nullopt;
}

QByteArray firstLine(QByteArrayView text)
{
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            end = i;
            break;
        }
    }
    return cp932::rtrim(text.first(end));
}

} // namespace timeprefix
