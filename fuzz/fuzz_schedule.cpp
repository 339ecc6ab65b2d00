// The schedule reader over any bytes, and the round trip: what it read (entries and the
// records kept aside), written back as a save writes it, reads back the same. The bytes are
// also read in parts at once (as a large file is), which must give exactly what reading line
// after line gives: the same entries and kept-aside records, the same line numbers and notes.

#include "base/parallel.h"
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

bool sameRead(const ScheduleList &a, const ScheduleReadResult &ar, const ScheduleList &b,
              const ScheduleReadResult &br)
{
    if (!same(a, b) || a.sortedOnLoad() != b.sortedOnLoad() || ar.records != br.records ||
        ar.notes.size() != br.notes.size())
        return false;
    for (qsizetype i = 0; i < a.oddRecords().size(); ++i) {
        const OddRecord &x = a.oddRecords()[i];
        const OddRecord &y = b.oddRecords()[i];
        if (x.kind != y.kind || x.line != y.line || x.afterEntry != y.afterEntry)
            return false;
    }
    for (qsizetype i = 0; i < ar.notes.size(); ++i) {
        if (ar.notes[i].kind != br.notes[i].kind || ar.notes[i].line != br.notes[i].line)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ScheduleList first;
    parallel::setPartsForTesting(1);
    const ScheduleReadResult firstResult = readScheduleData(bytes, first);
    // Parts from 2 to 9, the count taken from the last byte so the fuzzer can steer it.
    parallel::setPartsForTesting(size > 0 ? 2 + data[size - 1] % 8 : 2);
    ScheduleList inParts;
    const ScheduleReadResult partsResult = readScheduleData(bytes, inParts);
    parallel::setPartsForTesting(1);
    if (!sameRead(first, firstResult, inParts, partsResult))
        std::abort();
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
