/*
 * Merges two changed copies of a list by counting each distinct entry in the base and on both
 * sides. mergeThreeWay gives the result as edits to ours, and mergedEntries carries them out. The
 * base must come sorted from baseKeys, and the entries are views, so the bytes behind them must
 * outlive the result.
 */
#include "schedule/threewaymerge.h"

#include <QHash>
#include <algorithm>

namespace threeway {

quint64 keyOf(QByteArrayView entry)
{
    // A fixed seed: the same key for the same bytes at every call, unlike a QHash's.
    return quint64(qHash(entry, 0));
}

std::vector<quint64> baseKeys(const QList<QByteArrayView> &entries)
{
    std::vector<quint64> keys;
    keys.reserve(size_t(entries.size()));
    for (const QByteArrayView e : entries)
        keys.push_back(keyOf(e));
    // Equal keys end up side by side and none is dropped: the merge reads the number of copies
    // from the length of the run.
    std::sort(keys.begin(), keys.end());
    return keys;
}

qsizetype mergedCount(qsizetype base, qsizetype ours, qsizetype theirs)
{
    if (ours == base)
        return theirs;
    if (theirs == base || ours == theirs)
        return ours;
    // Both sides changed the count, so both changes apply: base 2, ours 3, theirs 1 gives 2; base
    // 3, ours 1, theirs 0 comes to -2 and is raised to 0.
    return std::max<qsizetype>(0, ours + theirs - base);
}

Merge mergeThreeWay(const std::vector<quint64> &base, const QList<QByteArrayView> &ours,
                    const QList<QByteArrayView> &theirs)
{
    struct Counts
    {
        qsizetype ours = 0;
        qsizetype theirs = 0;
        qsizetype firstTheirs = -1;
    };
    QHash<QByteArrayView, Counts> counts;
    counts.reserve(ours.size() + theirs.size());
    for (const QByteArrayView e : ours)
        ++counts[e].ours;
    for (qsizetype i = 0; i < theirs.size(); ++i) {
        Counts &c = counts[theirs[i]];
        if (c.theirs++ == 0)
            c.firstTheirs = i;
    }
    auto inBase = [&base](QByteArrayView e) {
        const auto [from, to] = std::equal_range(base.begin(), base.end(), keyOf(e));
        return qsizetype(to - from);
    };

    Merge m;
    // How many copies of each entry of ours still have to go, taken from the last ones.
    QHash<QByteArrayView, qsizetype> toRemove;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const Counts &c = it.value();
        const qsizetype keep = mergedCount(inBase(it.key()), c.ours, c.theirs);
        if (keep < c.ours)
            toRemove.insert(it.key(), c.ours - keep);
        // keep exceeds c.ours only when theirs holds the entry, so firstTheirs is a valid position
        // here.
        for (qsizetype k = c.ours; k < keep; ++k)
            m.addFromTheirs.append(theirs[c.firstTheirs]);
    }
    // Goes from the end so the earliest copies stay: with A B A and one A to remove, position 2 is
    // taken.
    for (qsizetype i = ours.size() - 1; i >= 0 && !toRemove.isEmpty(); --i) {
        const auto it = toRemove.find(ours[i]);
        if (it == toRemove.end())
            continue;
        m.removeFromOurs.push_back(i);
        if (--it.value() == 0)
            toRemove.erase(it);
    }
    std::reverse(m.removeFromOurs.begin(), m.removeFromOurs.end());
    return m;
}

QList<QByteArrayView> mergedEntries(const QList<QByteArrayView> &base,
                                    const QList<QByteArrayView> &ours,
                                    const QList<QByteArrayView> &theirs)
{
    const Merge m = mergeThreeWay(baseKeys(base), ours, theirs);
    QList<QByteArrayView> out;
    out.reserve(ours.size() - qsizetype(m.removeFromOurs.size()) + m.addFromTheirs.size());
    // One cursor is enough because removeFromOurs is ascending.
    size_t next = 0;
    for (qsizetype i = 0; i < ours.size(); ++i) {
        if (next < m.removeFromOurs.size() && m.removeFromOurs[next] == i) {
            ++next;
            continue;
        }
        out.append(ours[i]);
    }
    out.append(m.addFromTheirs);
    return out;
}

} // namespace threeway
