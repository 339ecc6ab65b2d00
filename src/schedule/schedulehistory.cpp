#include "schedule/schedulehistory.h"

#include "base/cp932.h"
#include "schedule/scheduleentry.h"

#include <QMetaObject>
#include <algorithm>

ScheduleHistory::ScheduleHistory(ScheduleList &list, QObject *parent)
    : QObject(parent)
    , m_list(list)
{
    m_list.setObserver(this);
}

ScheduleHistory::~ScheduleHistory()
{
    m_list.setObserver(nullptr);
}

void ScheduleHistory::inserted(qsizetype pos)
{
    record({true, pos, m_list.entry(pos)});
}

void ScheduleHistory::removing(qsizetype pos)
{
    record({false, pos, m_list.entry(pos)});
}

void ScheduleHistory::cleared()
{
    if (m_applying)
        return;
    m_undo.clear();
    m_redo.clear();
    m_open = false;
}

void ScheduleHistory::record(Step step)
{
    if (m_applying)
        return;
    if (!m_open) {
        m_undo.emplace_back();
        m_open = true;
        // The edit ends when the handler that makes it has returned.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_open = false;
                if (!m_undo.empty())
                    tellReplaced(m_undo.back(), true);
            },
            Qt::QueuedConnection);
    }
    m_undo.back().push_back(std::move(step));
    m_redo.clear();
    emit changed();
}

void ScheduleHistory::putAt(qsizetype pos, const QByteArray &entry)
{
    // The list puts an entry after those that compare equal to it (letter case aside); the
    // ones that stood behind it go behind it again, in their order.
    const qsizetype at = m_list.insert(entry);
    for (qsizetype k = std::clamp(pos, qsizetype(0), at); k < at; ++k) {
        const QByteArray e = m_list.entry(pos);
        m_list.removeAt(pos);
        m_list.insert(e);
    }
}

void ScheduleHistory::takeAt(qsizetype pos, const QByteArray &entry)
{
    if (pos >= 0 && pos < m_list.size() && m_list.at(pos) == entry) {
        m_list.removeAt(pos);
        return;
    }
    // Not where it was left (which the history's own order rules out): the same entry
    // elsewhere on its day.
    const auto [first, last] = m_list.range(entry::date(entry));
    for (qsizetype i = first; i < last; ++i) {
        if (m_list.at(i) == entry) {
            m_list.removeAt(i);
            return;
        }
    }
}

void ScheduleHistory::apply(const Edit &edit, bool forward)
{
    m_applying = true;
    if (forward) {
        for (const Step &s : edit)
            s.inserted ? putAt(s.pos, s.entry) : takeAt(s.pos, s.entry);
    } else {
        for (auto it = edit.rbegin(); it != edit.rend(); ++it)
            it->inserted ? takeAt(it->pos, it->entry) : putAt(it->pos, it->entry);
    }
    m_applying = false;
    emit changed();
    tellReplaced(edit, forward);
}

void ScheduleHistory::tellReplaced(const Edit &edit, bool forward)
{
    // A change is one entry out and one in, in either order (a move by drop puts in first).
    if (edit.size() != 2 || edit[0].inserted == edit[1].inserted)
        return;
    const Step &out = edit[0].inserted ? edit[1] : edit[0];
    const Step &in = edit[0].inserted ? edit[0] : edit[1];
    if (forward)
        emit replaced(out.entry, in.entry);
    else
        emit replaced(in.entry, out.entry);
}

bool ScheduleHistory::undo()
{
    m_open = false;
    if (m_undo.empty())
        return false;
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    apply(edit, false);
    m_redo.push_back(std::move(edit));
    return true;
}

bool ScheduleHistory::redo()
{
    m_open = false;
    if (m_redo.empty())
        return false;
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    apply(edit, true);
    m_undo.push_back(std::move(edit));
    return true;
}
