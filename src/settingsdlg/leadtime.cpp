/*
 * Builds the text a typed digit or "-" would give and range-checks its leading number with
 * leadingNumber, which beforetimeFromText also uses, so typing and the resulting minutes read a
 * text alike.
 */
#include "settingsdlg/leadtime.h"

#include "settings/settings.h"

#include <algorithm>

namespace leadtime {

namespace {

constexpr char16_t backspace = u'\b';

bool holdsDigit(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

bool accepts(const QString &text, int selStart, int selLength, QChar typed)
{
    selStart = std::clamp(selStart, 0, int(text.size()));
    selLength = std::clamp(selLength, 0, int(text.size()) - selStart);
    if (typed == backspace)
        return true;
    if ((typed >= u'0' && typed <= u'9') || typed == u'-') {
        const QString would = text.left(selStart) + typed + text.mid(selStart + selLength);
        if (!holds(would))
            return false;
        // "-" before "5" has already failed above as -5; before "0" it passes, since -0 is not
        // below 0.
        if (typed == u'-')
            return !text.contains(u'-') && selStart == 0;
        return true;
    }
    if (typed == u'.')
        return !text.contains(u'.');
    return false;
}

bool holds(const QString &text)
{
    // Only digits, "-" and "." ever stand in the box, so Latin-1 holds it.
    const std::optional<double> n = leadingNumber(text.toLatin1());
    // 59.5 is refused, so rounding never yields 60.
    return n && *n <= 59 && *n >= 0;
}

std::optional<int> minutes(const QString &text)
{
    // Without this, an emptied box would parse as 0 and replace the previous minutes.
    if (!holdsDigit(text))
        return std::nullopt;
    return beforetimeFromText(text.toLatin1());
}

} // namespace leadtime
