// One day of a file over any bytes: the look at the day's lines (velda-tool day) gives what
// the whole load gives for that day, for the days the file holds and one it may not, the file
// looked at in 1 to 8 parts (the count taken from the last byte, so the fuzzer can steer it).

#include "base/dates.h"
#include "base/parallel.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <set>

#include <sys/mman.h>
#include <unistd.h>

namespace {
QList<QByteArray> dayEntries(const ScheduleList &list, const Date &day)
{
    const auto [first, last] = list.dayRange(day);
    QList<QByteArray> out;
    for (qsizetype i = first; i < last; ++i)
        out.append(list.at(i).toByteArray());
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes as a regular file that lives in memory.
    const int fd = memfd_create("day", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    for (size_t done = 0; done < size;) {
        const ssize_t w = ::write(fd, data + done, size - done);
        if (w <= 0) {
            ::close(fd);
            return 0;
        }
        done += size_t(w);
    }
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    parallel::setPartsForTesting(1);
    ScheduleList whole;
    if (!ReadScheduleFile(path, whole).opened)
        std::abort();
    std::set<QByteArray> days{"2024/05/02"};
    for (qsizetype i = 0; i < whole.size() && days.size() < 8; ++i)
        days.insert(whole.at(i).first(std::min<qsizetype>(whole.at(i).size(), 10)).toByteArray());
    parallel::setPartsForTesting(size > 0 ? 1 + data[size - 1] % 8 : 1);
    for (const QByteArray &text : days) {
        const std::optional<Date> day = Date::parse(text);
        if (!day)
            continue;
        ScheduleList alone;
        if (!ReadScheduleDay(path, *day, alone).opened)
            std::abort();
        if (dayEntries(alone, *day) != dayEntries(whole, *day))
            std::abort();
    }
    parallel::setPartsForTesting(1);
    ::close(fd);
    return 0;
}
