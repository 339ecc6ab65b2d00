// The schedule reader over any bytes, and the round trip: what it read (entries and the
// records kept aside), written back as a save writes it, reads back the same.

#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"

#include <cstdint>
#include <cstdlib>

namespace {
bool same(const ScheduleList &a, const ScheduleList &b)
{
    if (a.size() != b.size() || a.oddRecords().size() != b.oddRecords().size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    for (qsizetype i = 0; i < a.oddRecords().size(); ++i) {
        const OddRecord &x = a.oddRecords()[i];
        const OddRecord &y = b.oddRecords()[i];
        // Not the kind: a damaged line written back after the entries may be damaged for
        // another reason there (the end of the file now follows it).
        if (x.isLine() != y.isLine() || x.fields != y.fields || x.bytes != y.bytes)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScheduleList first;
    readScheduleData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), first);
    for (bool trimItem : {true, false}) {
        const QByteArray saved = scheduleFileData(first, trimItem);
        ScheduleList again;
        readScheduleData(saved, again);
        if (!same(first, again))
            std::abort();
        if (scheduleFileData(again, trimItem) != saved)
            std::abort();
    }
    return 0;
}
