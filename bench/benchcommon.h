#pragma once
// What both benchmarks share: sample texts, the bench file, the raw baseline (read the whole
// file and split it into lines), the timing and the run over the sizes.

#include "base/cp932.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

inline QByteArray sjis(const char *utf8)
{
    return cp932::fromUnicode(QString::fromUtf8(utf8)).value();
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
