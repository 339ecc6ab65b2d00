#pragma once
// What both benchmarks share: the sample schedule, the bench file, the raw baselines (read(2) of
// the whole file, and that with a memchr count of its line ends), the timing and the run over the
// sizes.

#include "base/cp932.h"
#include "base/dates.h"
#include "schedule/schedulelist.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bench {

inline QByteArray sjis(const char *utf8)
{
    return cp932::fromUnicode(QString::fromUtf8(utf8)).value();
}

// A schedule of n entries (Japanese items and texts) over at least 30 years from 1990, about
// four a day at the largest size and about 45 bytes a line, in sorted order.
inline void fillSample(ScheduleList &list, qsizetype n)
{
    const QList<QByteArray> items = {sjis("会議"), sjis("打合せ"), sjis("出張"),   sjis("来客"),
                                     sjis("休暇"), sjis("誕生日"), sjis("締切り"), sjis("病院"),
                                     sjis("買物"), sjis("ＴＥＬ")};
    const QList<QByteArray> words = {sjis("営業部と打合せ"), sjis("東京本社"),    sjis("資料作成"),
                                     sjis("大阪支店へ"),     sjis("山田様来社"),  sjis("定例会"),
                                     sjis("歯医者"),         sjis("表計算の確認")};
    QRandomGenerator rng(42);
    const Date first = Date::fromYmd(1990, 1, 1);
    const int days = int(std::max<qsizetype>(30 * 365, n / 4));
    for (qsizetype i = 0; i < n; ++i) {
        const Date d = first.addDays(int(rng.bounded(days)));
        QByteArray text = clocktext::time12(int(rng.bounded(24)), int(rng.bounded(60)));
        text += ' ';
        text += words[rng.bounded(int(words.size()))];
        if (rng.bounded(2))
            text += words[rng.bounded(int(words.size()))];
        list.appendUnsorted(d.toText(), items[rng.bounded(int(items.size()))], text);
    }
    list.finishLoading();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the bench file");
}

// The honest floor of any load: open the file, read(2) it whole into one buffer, close it.
// Returns the bytes read.
inline qsizetype plainRead(const char *path, std::vector<char> &buf)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        qFatal("cannot read the bench file");
    struct stat st
    {
    };
    ::fstat(fd, &st);
    // A fresh buffer each time, as a load has: its pages are faulted in by the read.
    std::vector<char>().swap(buf);
    buf.reserve(size_t(st.st_size));
    char *p = buf.data();
    qsizetype got = 0;
    while (got < st.st_size) {
        const ssize_t r = ::read(fd, p + got, size_t(st.st_size - got));
        if (r <= 0)
            break;
        got += r;
    }
    ::close(fd);
    return got;
}

// The plain read and a memchr count of the line ends: the least work that finds the lines.
inline qsizetype readAndCountLines(const char *path, std::vector<char> &buf)
{
    const qsizetype n = plainRead(path, buf);
    const char *p = buf.data();
    const char *const end = p + n;
    qsizetype lines = 0;
    while (p < end) {
        const void *q = std::memchr(p, '\n', size_t(end - p));
        if (!q)
            break;
        ++lines;
        p = static_cast<const char *>(q) + 1;
    }
    return lines;
}

inline double elapsedMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Best of reps runs, in milliseconds.
inline double bestMs(int reps, const std::function<void()> &f)
{
    double best = 1e300;
    for (int r = 0; r < reps; ++r)
        best = std::min(best, elapsedMs(f));
    return best;
}

// What a figure is held to, printed beside it: "(target <= 4x read) ok", or MISS when the
// figure is over it.
inline const char *mark(bool met)
{
    return met ? "ok" : "MISS";
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// run(n, folder) for 1 000, 100 000 and 1 000 000 entries, or for the one size given, in a
// temporary folder.
inline int runSizes(int argc, char **argv, const std::function<void(qsizetype, QString)> &run)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    QList<qsizetype> sizes = {1000, 100000, 1000000};
    if (argc > 1)
        sizes = {qsizetype(QByteArray(argv[1]).toLongLong())};
    for (qsizetype n : sizes)
        run(n, dir.path());
    return 0;
}

} // namespace bench
