#pragma once
// What both benchmarks share: the sample schedule, the bench file, the raw baseline (read the whole
// file and split it into lines), the timing and the run over the sizes.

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
#include <functional>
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

// The baseline's work: the whole file read and split into lines; the number of pieces.
inline qsizetype readAndSplit(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("cannot read the bench file");
    return in.readAll().split('\n').size();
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
