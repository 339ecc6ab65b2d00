#include "forms/modellistbox.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <algorithm>

namespace forms {

ModelListBox::ModelListBox(int rowHeight, QWidget *parent)
    : QTableView(parent)
{
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QModelIndex ModelListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // One column: Home and End are the first and the last line, with or without Ctrl.
    if (action == MoveHome || action == MoveEnd) {
        const QAbstractItemModel *m = model();
        const int rows = m ? m->rowCount(rootIndex()) : 0;
        if (rows == 0)
            return QModelIndex();
        return m->index(action == MoveHome ? 0 : rows - 1, 0, rootIndex());
    }
    return QTableView::moveCursor(action, modifiers);
}

void ModelListBox::resizeEvent(QResizeEvent *event)
{
    // The height that leaves room for whole rows only, below the height given: the frame and
    // as many rows as fit. Scrolled to its end, a table lines its last row up with the bottom
    // edge, so any spare pixels would cut the top row.
    const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    // The frame around the rows (the headers are hidden, there is no horizontal scroll bar);
    // the viewport itself is laid out only after this event.
    const QMargins m = contentsMargins();
    const int frame = std::max(m.top() + m.bottom(), 0);
    const int given = event->size().height();
    const int rows = std::max(1, (given - frame) / rowHeight);
    const int whole = rows * rowHeight + frame;
    QTableView::resizeEvent(event);
    if (whole != given && whole < given)
        resize(event->size().width(), whole);
}

} // namespace forms
