#include "phone/phoneline.h"

#include "base/cp932.h"

#include <algorithm>

namespace phoneline {

QByteArray namePart(QByteArrayView line)
{
    return line.first(std::min(line.size(), NameBytes)).toByteArray();
}

QByteArray name(QByteArrayView line)
{
    return cp932::rtrim(namePart(line));
}

QByteArray number(QByteArrayView line)
{
    // The last 16 bytes: a line always holds 36, but a shorter one keeps what follows "|".
    const qsizetype from =
        line.size() >= LineBytes ? line.size() - NumberBytes : std::min(line.size(), NumberPos);
    return cp932::rtrim(line.sliced(from));
}

bool lessInBook(QByteArrayView a, QByteArrayView b)
{
    return cp932::compareFolded(a, b) < 0;
}

qsizetype findPrefix(const QList<QByteArray> &lines, QByteArrayView prefix)
{
    if (prefix.isEmpty())
        return -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (cp932::startsWithFolded(lines.at(i), prefix))
            return i;
    }
    return -1;
}

} // namespace phoneline

QByteArray MakePhoneLine(QByteArrayView name, QByteArrayView number)
{
    using namespace phoneline;
    return cp932::pad(cp932::cut(name, NameBytes), NameBytes) + '|' +
           cp932::pad(cp932::cut(number, NumberBytes), NumberBytes);
}

namespace {

// The value of the number a text begins with; 0 when it does not begin with a digit. Big
// enough numbers saturate: only "below 9" matters.
int leadingValue(QByteArrayView text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min(value * 10 + (c - '0'), 1000);
    }
    return value;
}

} // namespace

QByteArray composeDialText(QByteArrayView prefix, QByteArrayView number)
{
    if (!prefix.isEmpty() && leadingValue(prefix) < 9)
        return cp932::rtrim(prefix) + '-' + cp932::rtrim(number);
    return cp932::rtrim(number);
}

QByteArray startNoFromBox(QByteArrayView text)
{
    if (text.size() != 1 || text[0] == '9')
        return {};
    return text.toByteArray();
}
