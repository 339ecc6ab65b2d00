/*
 * Reads and edits the time at the start of a CP932 entry text, where a character may take two
 * bytes. applyTime finds its cuts by character through charOffset; the other functions compare
 * bytes, which works because the prefix they look for is single-byte.
 */
#include "schedule/timeprefix.h"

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
    // A two-byte character or a position past the end gives 0, which cannot match the colon
    // applyTime looks for.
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
    return QByteArray::number(minutes / 60) + ':' +
           QByteArray::number(minutes % 60).rightJustified(2, '0');
}

QByteArray applyTime(QByteArrayView text, QByteArrayView time)
{
    // The colon's place gives the length to replace: 4 characters for "9:30", 5 for "10:30".
    if (charAt(text, 1) == ':' || charAt(text, 2) == ':')
        return replaceChars(text, 0, charAt(text, 1) == ':' ? 4 : 5, time);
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
    if (!text.isEmpty() && text[0] >= '0' && text[0] <= '9')
        return meridiem.toByteArray() + text.toByteArray();
    return std::nullopt;
}

std::optional<int> timeOfDay(QByteArrayView text)
{
    if (!startsWithMeridiem(text))
        return std::nullopt;
    auto digit = [&](qsizetype i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    qsizetype i = 2;
    if (!digit(i))
        return std::nullopt;
    int hour = text[i++] - '0';
    if (digit(i))
        hour = hour * 10 + (text[i++] - '0');
    // i++ steps past the colon, so the digit tests after it look at the minutes; a third hour
    // digit fails here, standing where the colon must be.
    if (hour > 12 || i >= text.size() || text[i++] != ':' || !digit(i) || !digit(i + 1))
        return std::nullopt;
    const int minute = (text[i] - '0') * 10 + (text[i + 1] - '0');
    if (minute > 59 || digit(i + 2))
        return std::nullopt;
    // hour % 12 turns 12 into 0 before PM adds its half day: AM12:30 gives 30, PM12:00 gives 720,
    // PM3:05 gives 15 * 60 + 5 = 905.
    return (hour % 12 + (text[0] == 'P' ? 12 : 0)) * 60 + minute;
}

QByteArray firstLine(QByteArrayView text)
{
    qsizetype end = text.size();
    // Bytes can be scanned singly: the second byte of a CP932 character is 0x40 or above, so it is
    // never CR or LF.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            end = i;
            break;
        }
    }
    return cp932::rtrim(text.first(end));
}

} // namespace timeprefix
