// iCalendar, vCalendar 1.0 and vCard from any bytes: the readers never fail on them, and every
// entry an import gives has the entry layout (a date, "|", an 8-byte item, "|", the text).

#include "ical/icalendar.h"
#include "ical/vcard.h"
#include "schedule/scheduleentry.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ics::ImportResult r = ics::importCalendar(
        bytes, ics::Range{Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 3, 31)});
    for (const QByteArray &e : r.entries) {
        if (e.size() < entry::TextPos || e[entry::ItemPos - 1] != '|' ||
            e[entry::TextPos - 1] != '|')
            std::abort();
    }
    if (!r.refusals.isEmpty() && !r.scheduleData.isEmpty())
        std::abort();
    const vcard::PhoneImport v = vcard::importVCards(bytes, {19, 16});
    for (const vcard::PhoneEntry &e : v.entries) {
        if (e.name.size() > 19 || e.number.size() > 16)
            std::abort();
    }
    return 0;
}
