// velda-tool: checks, normalises and lists schedule files from the command line. The commands
// that move them to and from other programs run in velda-tool-exchange, started from here: this
// program links only the schedule's own code and the core library, so that a look at a file
// starts as fast as the file can be read.

#include "toolcommon.h"

#include "base/cp932.h"
#include "base/holidays.h"
#include "platform/adapters/systemclock.h"
#include "platform/files/filesizelimit.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <unistd.h>

using namespace tool;

namespace {

// Line numbers (1-based) of the lines holding bytes that are not valid code page 932. The
// converter is asked about large blocks first and about single lines only inside a bad block.
QList<int> invalidLines(QByteArrayView data)
{
    QList<int> lines;
    if (cp932::isValid(data))
        return lines;
    // Line starts; CR and LF are never part of a double-byte character.
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n')))
            starts.append(i + 1);
    }
    if (starts.back() != data.size())
        starts.append(data.size());
    const qsizetype count = starts.size() - 1;
    auto slice = [&](qsizetype from, qsizetype to) {
        return data.sliced(starts[from], starts[to] - starts[from]);
    };
    constexpr qsizetype Block = 4096;
    for (qsizetype b = 0; b < count; b += Block) {
        const qsizetype e = std::min(count, b + Block);
        if (cp932::isValid(slice(b, e)))
            continue;
        for (qsizetype l = b; l < e; ++l) {
            if (!cp932::isValid(slice(l, l + 1)))
                lines.append(int(l + 1));
        }
    }
    return lines;
}

int check(const QString &path)
{
    QByteArray data;
    if (!readFile(path, data))
        return 2;
    ScheduleList list;
    const ScheduleReadResult r = readScheduleData(data, list);
    // Notes and invalid lines, in line order.
    QList<std::pair<int, QString>> reports;
    for (const ScheduleReadNote &n : r.notes)
        reports.append({n.line, QString::fromUtf8(noteKindName(n.kind))});
    for (int line : invalidLines(data))
        reports.append({line, QStringLiteral("bytes that are not valid code page 932")});
    std::stable_sort(reports.begin(), reports.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[line, text] : reports)
        out(QStringLiteral("%1:%2: %3\n").arg(path).arg(line).arg(text));
    out(QStringLiteral("%1: %2 entries, %3 records kept aside, %4 lines reported%5\n")
            .arg(path)
            .arg(list.size())
            .arg(list.oddRecords().size())
            .arg(reports.size())
            .arg(list.sortedOnLoad() ? QStringLiteral(", not in date order") : QString()));
    return reports.isEmpty() ? 0 : 1;
}

int normalize(const QString &in, const QString &outPath)
{
    QByteArray data;
    if (!readFile(in, data))
        return 2;
    ScheduleList list;
    readScheduleData(std::move(data), list);
    QString error;
    if (!WriteScheduleFile(outPath, list, true, &error)) {
        err(QStringLiteral("velda-tool: cannot write %1: %2\n").arg(outPath, error));
        return 2;
    }
    return 0;
}

int day(const QString &path, const QString &dateText)
{
    Date date = SystemClock().today();
    if (!dateText.isEmpty()) {
        const std::optional<Date> d = dateArgument(dateText);
        if (!d)
            return 2;
        date = *d;
    }
    // Only the day's lines become entries where every line has the usual shape; any other
    // file is loaded as the program loads it.
    ScheduleList list;
    if (!ReadScheduleDay(path, date, list).opened) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        err(QStringLiteral("velda-tool: cannot read %1: %2\n").arg(path, file.errorString()));
        return 2;
    }
    const auto [first, last] = list.dayRange(date);
    for (qsizetype i = first; i < last; ++i)
        out(cp932::toUnicode(entry::dayLine(list.at(i))) + QLatin1Char('\n'));
    return 0;
}

// The public holidays of a year, one "YYYY/MM/DD name" a line.
int listHolidays(const QString &yearText)
{
    bool ok = false;
    const int year = yearText.toInt(&ok);
    if (!ok || year < 1 || year > 9999 || yearText.size() != 4)
        return usage();
    for (const holidays::Holiday &h : holidays::ofYear(year))
        out(QString::fromLatin1(h.date.toText()) + u' ' + h.name + u'\n');
    return 0;
}

// The exchange program beside this one: in the installed tree in its own folder of helper
// programs, in the build tree next to this one. Found from where this program itself lies,
// never from the search path or the name it was started by.
int runExchange(char **argv)
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        err(QStringLiteral("velda-tool: cannot tell where velda-tool lies: %1\n")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 2;
    }
    // The program's own file with every link resolved: .. is the real folder above.
    const QString dir = QFileInfo(QFile::decodeName(QByteArray(self, n))).path();
    const QByteArray installed = QFile::encodeName(
        QDir::cleanPath(dir + QStringLiteral("/" VELDA_EXCHANGE_DIR "/velda-tool-exchange")));
    const QByteArray beside = QFile::encodeName(dir + QStringLiteral("/velda-tool-exchange"));
    // The installed one unless only the build tree's is there; what fails to start says why.
    const QByteArray &path =
        ::access(installed.constData(), X_OK) != 0 && ::access(beside.constData(), X_OK) == 0
            ? beside
            : installed;
    ::execv(path.constData(), argv);
    err(QStringLiteral("velda-tool: cannot start %1: %2\n")
            .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno))));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && isExchangeCommand(argv[1]))
        return runExchange(argv);
    ignoreFileSizeLimitSignal();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() == 2 && args[0] == QLatin1String("check"))
        return check(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("normalize"))
        return normalize(args[1], args[2]);
    if ((args.size() == 2 || args.size() == 3) && args[0] == QLatin1String("day"))
        return day(args[1], args.value(2));
    if (args.size() == 2 && args[0] == QLatin1String("holidays"))
        return listHolidays(args[1]);
    return usage();
}
