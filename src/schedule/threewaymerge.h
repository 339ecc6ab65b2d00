#pragma once
// The three-way rule for two copies of one schedule that were changed apart from each other
// (this session and another program, or this machine and a calendar server), with the schedule
// both started from as the common base. Entries have no identity beyond their bytes, so a
// changed entry is the old one deleted and a new one added. The rule:
//
// - an entry added on either side is kept (added on both sides, it is kept once);
// - an entry deleted on one side and unchanged on the other is deleted;
// - nothing else is guessed: an entry changed on both sides is kept in both new forms.
//
// Counted per distinct entry (a schedule may hold the same entry twice): with b copies in the
// base, o in ours and t in theirs, the merge keeps t when ours left it as it was (o == b), o when
// theirs did (t == b), o when both came to the same count, else o + t - b (never below 0).
//
// The base is kept as the entries' keys only (8 bytes each), so it costs little beside the list.

#include <QByteArrayView>
#include <QList>
#include <QtGlobal>
#include <vector>

namespace threeway {

// The key an entry is known by in a base: the same bytes give the same key in this process.
quint64 keyOf(QByteArrayView entry);

// The keys of entries, sorted, as mergeThreeWay takes its base.
std::vector<quint64> baseKeys(const QList<QByteArrayView> &entries);

// How many copies of one entry the merge keeps (the rule above).
qsizetype mergedCount(qsizetype base, qsizetype ours, qsizetype theirs);

struct Merge
{
    // Positions in ours of the copies to take out (ascending), and entries of theirs to put in.
    std::vector<qsizetype> removeFromOurs;
    QList<QByteArrayView> addFromTheirs;
};

// What turns ours into the merge of ours and theirs over the base (sorted keys, baseKeys()).
// The views in the result point into theirs.
Merge mergeThreeWay(const std::vector<quint64> &base, const QList<QByteArrayView> &ours,
                    const QList<QByteArrayView> &theirs);

// The merged entries themselves, for a caller that has all three sides as entries (ours' copies
// first, in their order, then what theirs adds).
QList<QByteArrayView> mergedEntries(const QList<QByteArrayView> &base,
                                    const QList<QByteArrayView> &ours,
                                    const QList<QByteArrayView> &theirs);

} // namespace threeway
