#pragma once
// The schedule list: every entry string, kept in ascending order compared with ASCII letters
// folded (cp932::compareFolded), so it is in date order and the entries of one day or month
// stand together and are found by binary search.
//
// The strings live in a few large byte buffers addressed by a sorted table of positions:
// a million entries take little more than the file's own size. Removed entries leave their
// bytes in the buffer until the list is emptied.

#include "base/dates.h"
#include "schedule/oddrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <memory>
#include <utility>
#include <vector>

class ScheduleList
{
public:
    // [first, last) of list positions.
    using Range = std::pair<qsizetype, qsizetype>;

    qsizetype size() const { return qsizetype(m_refs.size()); }
    bool isEmpty() const { return m_refs.empty(); }
    QByteArrayView at(qsizetype i) const;
    QByteArray entry(qsizetype i) const { return at(i).toByteArray(); }

    // Told of every entry put in by insert() or taken out by removeAt() (the edits of the
    // schedule), and of clear(); loading by appendUnsorted() is not an edit. One observer at a
    // time; a copy of the list has none.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void inserted(qsizetype pos) = 0; // the entry now stands at pos
        virtual void removing(qsizetype pos) = 0; // the entry at pos is about to go
        virtual void cleared() = 0;
    };
    void setObserver(Observer *observer) { m_observer.p = observer; }

    // Empties the list, its odd records and the current and top positions.
    void clear();

    // Inserts in sorted place, after entries that compare equal; returns the position. The
    // current entry stays on the same entry.
    qsizetype insert(QByteArrayView entry);
    // Removes the entry at i; when it was the current entry there is none afterwards.
    void removeAt(qsizetype i);

    // The first entry that begins with prefix (ASCII letters folded); -1 when none does.
    qsizetype findFirst(QByteArrayView prefix) const;
    // Every entry that begins with prefix.
    Range range(QByteArrayView prefix) const;
    Range dayRange(const Date &day) const { return range(day.toText()); }
    Range monthRange(int year, int month) const;
    // The texts (from byte 21 on) of a day's entries in list order: today's list.
    QList<QByteArray> textsOf(const Date &day) const;

    // The current entry and the top line, -1 when there is none.
    qsizetype currentIndex() const { return m_current; }
    void setCurrentIndex(qsizetype i);
    qsizetype topIndex() const { return m_top; }
    void setTopIndex(qsizetype i);
    // The selection by text: the first entry that begins with prefix becomes the current entry
    // and the top line. False, and nothing moves, when no entry begins so.
    bool selectPrefix(QByteArrayView prefix);

    // Loading: append entries in file order, then finishLoading() puts them in order. A list
    // already in order is not sorted; otherwise one stable sort gives the order that inserting
    // them one by one would.
    void appendUnsorted(QByteArrayView date, QByteArrayView item, QByteArrayView text);
    // Loading in place: the file's bytes become one buffer of the list (entries expected is a
    // hint for the position table); entries built inside it are then added by position.
    // Returns the buffer to build in.
    char *adoptLoadBuffer(QByteArray &&data, qsizetype entriesExpected);
    void appendBuilt(qsizetype offset, qsizetype length);
    // Loading in parts: a run of entries built in the load buffer, in file order; inOrder
    // tells whether the part that built them found each one in order after the one before.
    struct BuiltEntry
    {
        quint32 offset;
        quint32 length;
    };
    void appendBuiltRun(const BuiltEntry *first, qsizetype count, bool inOrder);
    // Or straight into the table: it grows by `room` places, left unwritten, and the first is
    // returned; each part puts the entries it builds into a stretch of its own (putBuilt, from
    // its own thread), then closeBuiltRoom keeps the stretches, each given as its first place,
    // the entries put and whether the part found them in order, closed up one after the other.
    // builtAt reads a place back and dropBuiltRoom gives the room up, for entries that must go
    // in one by one between others after all.
    struct BuiltRun
    {
        qsizetype first;
        qsizetype count;
        bool inOrder;
    };
    qsizetype openBuiltRoom(qsizetype room);
    void putBuilt(qsizetype place, qsizetype offset, qsizetype length)
    {
        m_refs.own()[size_t(place)] = Ref{quint32(m_loadChunk), quint32(offset), quint32(length)};
    }
    void closeBuiltRoom(qsizetype roomStart, const std::vector<BuiltRun> &runs);
    BuiltEntry builtAt(qsizetype place) const
    {
        return {m_refs[size_t(place)].offset, m_refs[size_t(place)].length};
    }
    void dropBuiltRoom(qsizetype roomStart) { m_refs.own().resize(size_t(roomStart)); }
    // Whether e may follow previous in the list (previous <= e, ASCII letters folded).
    static bool inLoadOrder(QByteArrayView previous, QByteArrayView e);
    void finishLoading();
    bool sortedOnLoad() const { return m_sortedOnLoad; }

    const QList<OddRecord> &oddRecords() const { return m_odd; }
    void addOddRecord(OddRecord r) { m_odd.append(std::move(r)); }
    void setOddRecords(QList<OddRecord> records) { m_odd = std::move(records); }

    // Bytes held for the entries: buffers and position table.
    qsizetype memoryUsed() const;

private:
    struct Ref
    {
        quint32 chunk;
        quint32 offset;
        quint32 length;
    };
    QByteArrayView view(const Ref &r) const
    {
        return QByteArrayView(m_chunks[r.chunk].constData() + r.offset, r.length);
    }
    // Room for n more bytes at the end of the last buffer; a buffer never grows in place, so
    // a position stays valid and an insertion never copies the whole schedule.
    QByteArray &bufferFor(qsizetype n);
    Ref store(QByteArrayView bytes);
    qsizetype lowerBound(QByteArrayView prefix) const;
    void addLoaded(const Ref &r);
    // Puts the loaded entries in order (scheduleparallel.cpp, with the parallel load).
    class LoadSorter;
    void sortLoaded();
    qsizetype upperBoundPrefix(QByteArrayView prefix) const;

    struct ObserverRef
    {
        Observer *p = nullptr;
        ObserverRef() = default;
        ObserverRef(const ObserverRef &) {}
        ObserverRef &operator=(const ObserverRef &) { return *this; }
    };

    // Leaves new elements unwritten: the position table grows by a million entries at a load,
    // each written once by the part that built it, so growing it must not write them first.
    template<typename T> struct UnwrittenAllocator : std::allocator<T>
    {
        template<typename U> struct rebind
        {
            using other = UnwrittenAllocator<U>;
        };
        UnwrittenAllocator() = default;
        template<typename U> UnwrittenAllocator(const UnwrittenAllocator<U> &) noexcept {}
        template<typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
        template<typename U, typename... Args> void construct(U *p, Args &&...args)
        {
            ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
        }
    };

    // The position table, shared by copies of the list until one of them changes it: a save
    // writes from a copy taken at once, and only an edit made meanwhile copies the table.
    class RefTable
    {
    public:
        using Vector = std::vector<Ref, UnwrittenAllocator<Ref>>;
        size_t size() const { return get().size(); }
        bool empty() const { return get().empty(); }
        size_t capacity() const { return get().capacity(); }
        const Ref &operator[](size_t i) const { return get()[i]; }
        const Ref &back() const { return get().back(); }
        Vector::const_iterator begin() const { return get().begin(); }
        Vector::const_iterator end() const { return get().end(); }
        // The table to change, this copy's own.
        Vector &own()
        {
            if (!m_v)
                m_v = std::make_shared<Vector>();
            else if (m_v.use_count() > 1)
                m_v = std::make_shared<Vector>(*m_v);
            return *m_v;
        }
        // Let go of the table, shared or not.
        void release() { m_v.reset(); }

    private:
        // Not a static inside get(): that would be a guarded first use, looked at on every
        // access to an entry.
        const Vector &get() const { return m_v ? *m_v : s_none; }
        static const Vector s_none;
        std::shared_ptr<Vector> m_v;
    };

    std::vector<QByteArray> m_chunks;
    RefTable m_refs;
    QList<OddRecord> m_odd;
    qsizetype m_current = -1;
    qsizetype m_top = -1;
    // The buffer that holds the file being loaded: nothing is appended to it while the
    // reader still looks at its bytes.
    qsizetype m_loadChunk = -1;
    qsizetype m_storedBytes = 0; // bytes stored into buffers of its own
    bool m_loadInOrder = true;
    bool m_sortedOnLoad = false;
    ObserverRef m_observer;
};
