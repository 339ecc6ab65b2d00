#include "forms/bytelengthvalidator.h"

#include "base/cp932.h"

ByteLengthValidator::ByteLengthValidator(int maxBytes, QObject *parent)
    : QValidator(parent)
    , m_maxBytes(maxBytes)
{}

QValidator::State ByteLengthValidator::validate(QString &input, int &) const
{
    // Characters code page 932 cannot hold are refused with a message where the text is
    // taken; here they count as two bytes so that the length is never underestimated.
    qsizetype bytes = 0;
    if (const auto encoded = cp932::fromUnicode(input)) {
        bytes = encoded->size();
    } else {
        for (const QChar c : input)
            bytes += c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) ? 1 : 2;
    }
    return bytes <= m_maxBytes ? Acceptable : Invalid;
}
