#pragma once
// The edits of the schedule in this session, for undo and redo. It watches the list itself,
// so every way of changing an entry (the input panel, a drop, a delete, a copy from the search
// or the phone book) is recorded without each of them taking part.
//
// One edit is everything the list went through before control went back to the event loop:
// a change is a removal and an insertion made by one click, a move an insertion and a removal
// made by one drop. Undo takes the list back to exactly what it held before the edit (the same
// entries at the same places), redo forward again. A load or a new file (the list emptied)
// starts the history afresh: an undo never reaches into another file.

#include "schedule/schedulelist.h"

#include <QByteArray>
#include <QObject>
#include <vector>

class ScheduleHistory
    : public QObject
    , private ScheduleList::Observer
{
    Q_OBJECT
public:
    explicit ScheduleHistory(ScheduleList &list, QObject *parent = nullptr);
    ~ScheduleHistory() override;

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // False, and nothing changes, when there is nothing to undo (or redo).
    bool undo();
    bool redo();

signals:
    // The entries changed by an edit, an undo or a redo (not by a load): the list now holds
    // something no file has yet.
    void changed();
    // An edit, an undo or a redo that changed one entry into another (one out, one in): the
    // same entry as far as other calendars are concerned, so the sync keeps its event.
    void replaced(const QByteArray &from, const QByteArray &to);

private:
    struct Step
    {
        bool inserted; // else removed
        qsizetype pos;
        QByteArray entry;
    };
    using Edit = std::vector<Step>;

    void inserted(qsizetype pos) override;
    void removing(qsizetype pos) override;
    void cleared() override;
    void record(Step step);
    void putAt(qsizetype pos, const QByteArray &entry);
    void takeAt(qsizetype pos, const QByteArray &entry);
    void apply(const Edit &edit, bool forward);
    void tellReplaced(const Edit &edit, bool forward);

    ScheduleList &m_list;
    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;
    bool m_open = false;
    bool m_applying = false;
};
