/*
 * Turns mouse, key and drag events of the week's lists and of the form behind them into copies,
 * moves and deletions of schedule entries. A press arms a drag: Label8 holds the entry, Label28
 * its source and Label29 the mode. The drop reads these labels, not the dropped data, so they are
 * the state of the pending drag. Changes go to the day list, to List2 and, for today's date, to
 * List3, which keeps the three in step. A drop or deletion ends by clearing Label29.
 */
#include "editing/entrydragdrop.h"

#include "base/cp932.h"
#include "editing/entrylists.h"
#include "forms/bytelist.h"
#include "forms/formline.h"
#include "forms/formshape.h"
#include "forms/weekform.h"
#include "mainwin/daylines.h"
#include "platform/services/prompter.h"
#include "schedule/scheduleentry.h"
#include "state/mainstate.h"
#include "state/panelslots.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// Any other text in Label29, the empty one included, means that no drag is pending.
bool isMode(const QByteArray &mode)
{
    return mode == "COPY" || mode == "MOVE";
}

// Label28 as a number; -1 when it holds none.
int sourceCode(const MainState &state)
{
    // toInt gives 0 for unreadable text, and 0 would be taken for the first day list; the flag
    // keeps the two apart.
    bool ok = false;
    const int n = state.Label28.text().trimmed().toInt(&ok);
    return ok ? n : -1;
}

// Cuts the date and its bar: "2024/05/01|Meeting |10:00" gives "Meeting |10:00", the form in which
// a day list holds its lines. The entry must be at least ItemPos bytes long, which the callers'
// test for more than 11 bytes ensures.
QByteArray tailOf(const QByteArray &entryString)
{
    return entryString.sliced(entry::ItemPos);
}

} // namespace

EntryDragDrop::EntryDragDrop(WeekForm &form, MainState &state, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_state(state)
{
    for (int i = 0; i < 14; ++i) {
        m_days[i] = form.need<QListWidget>("List1", i);
        // Both need the filter: mouse and drop events arrive at the viewport, keys and focus
        // changes at the list itself.
        m_days[i]->installEventFilter(this);
        m_days[i]->viewport()->installEventFilter(this);
        m_days[i]->setAcceptDrops(true);
        m_days[i]->viewport()->setAcceptDrops(true);
    }
    for (int j = 0; j < 7; ++j) {
        m_lastYear[j] = form.need<QListWidget>("lastList1", j);
        // These lists are watched for presses but are not set to accept drops: they are a source,
        // not a target.
        m_lastYear[j]->installEventFilter(this);
        m_lastYear[j]->viewport()->installEventFilter(this);
    }
    form.setAcceptDrops(true);
    form.installEventFilter(this);

    // An empty Label8, as left by a finished drop, does not move List2. The handler holds on to
    // the state alone and not to this object.
    state.Label8.onChange([&state] {
        if (!state.Label8.text().isEmpty())
            state.List2.selectPrefix(state.Label8.text());
    });
}

int EntryDragDrop::dayOf(QObject *o) const
{
    for (int i = 0; i < 14; ++i) {
        // The null test matters while the constructor is still filling the array, since a list
        // that already has the filter can receive events before the others are stored.
        if (m_days[i] && (o == m_days[i] || o == m_days[i]->viewport()))
            return i;
    }
    return -1;
}

int EntryDragDrop::lastYearOf(QObject *o) const
{
    for (int j = 0; j < 7; ++j) {
        if (m_lastYear[j] && (o == m_lastYear[j] || o == m_lastYear[j]->viewport()))
            return j;
    }
    return -1;
}

// Returning true keeps the press from the list. A press on a line selects its entry and arms a
// drag; a press below the last line opens the input panel for a new entry on that day.
bool EntryDragDrop::pressDayList(int day, QListWidget *list, QMouseEvent *event)
{
    if (!m_state.categoryGuardAllows())
        return true;
    if (panelslot::isOpen(m_form.need(sidepanel::input))) {
        list->clearSelection();
        return true;
    }
    const QPoint pos = event->position().toPoint();
    const QListWidgetItem *item = list->itemAt(pos);
    const std::optional<Date> d = entrylists::weekDay(m_state, day);
    if (!item) {
        if (d)
            m_state.OpenInputPanel(day);
        return false;
    }
    const int row = list->row(item);
    // A line of blanks is no entry and arms nothing.
    const QByteArray line = cp932::rtrim(bytelist::bytes(item));
    if (!d || line.isEmpty())
        return false;
    const QByteArray entry = d->toText() + '|' + line;
    // Must come before inpLabel1 is set, because that label records the List2 position which this
    // call chooses.
    entrylists::selectEntry(m_state, entry);
    // Ready for a double click that opens the change.
    m_state.inpLabel1.set(QByteArray::number(m_state.List2.currentIndex()));
    m_state.inpLabel3.set(QByteArray::number(day));
    m_state.inpLabel4.set(QByteArray::number(row));
    // Any one of Shift, Ctrl or Alt held at the press makes the drag a move; without them it
    // copies.
    const bool move =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    entrydrag::arm(m_state, entry, entrydrag::sourceDay + day,
                   move ? entrydrag::Mode::Move : entrydrag::Mode::Copy);
    m_press.press(list, pos);
    return false;
}

void EntryDragDrop::pressLastYearList(int j, QListWidget *list, QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QListWidgetItem *item = list->itemAt(pos);
    const std::optional<Date> d = entrylists::lastYearDay(m_state, j);
    const QByteArray line = item ? cp932::rtrim(bytelist::bytes(item)) : QByteArray();
    if (!d)
        return;
    // With no line under the pointer this is just the date and its bar, 11 bytes, which
    // selectEntry treats as a date alone: it goes to that day's first entry, and no drag is armed.
    const QByteArray entry = d->toText() + '|' + line;
    entrylists::selectEntry(m_state, entry);
    if (line.isEmpty())
        return;
    entrydrag::arm(m_state, entry, entrydrag::sourceLastYear + j, entrydrag::Mode::Copy);
    m_press.press(list, pos);
}

bool EntryDragDrop::dropAllowed(int day) const
{
    // Needs a pending mode, an entry with something after the date and bar (11 bytes), and a
    // target other than the list the entry came from.
    return isMode(m_state.Label29.text()) && m_state.Label8.text().size() > 11 &&
           day != sourceCode(m_state);
}

void EntryDragDrop::removeSource()
{
    const QByteArray selected = m_state.Label8.text();
    const int source = sourceCode(m_state);
    QListWidget *list =
        (source >= 0 && source < entrydrag::sourceLastYear) ? m_days[source] : nullptr;
    if (list) {
        // The line is looked up by its bytes, with the current row as a hint, so that a stale row
        // does not remove a neighbour. takeItem hands over ownership, so the item is deleted here.
        const int row = bytelist::find(list, tailOf(selected), list->currentRow());
        if (row >= 0)
            delete list->takeItem(row);
        // Today's list is rebuilt from the lines that remain, so this has to follow the removal
        // above.
        if (entry::date(selected) == entrylists::todayText(m_state))
            entrylists::rebuildToday(m_state.List3, daylines::texts(list));
    }
    // The current position is tried first, so among identical entries the chosen one goes.
    const qsizetype at =
        entrylists::exactIndex(m_state.List2, selected, m_state.List2.currentIndex());
    if (at >= 0)
        m_state.List2.removeAt(at);
}

void EntryDragDrop::dropOnDay(int day)
{
    if (dropAllowed(day)) {
        const std::optional<Date> d = entrylists::weekDay(m_state, day);
        const QByteArray selected = m_state.Label8.text();
        // While the week start holds no date nothing is copied or removed, yet the mode is still
        // cleared below.
        if (d) {
            const QByteArray tail = tailOf(selected);
            // The entry keeps its item and text and takes the target's date: "2024/05/01|Meeting
            // |10:00" dropped on May 3 adds "2024/05/03|Meeting |10:00".
            m_state.List2.insert(d->toText() + '|' + tail);
            bytelist::append(m_days[day], tail);
            // Today's list holds texts without date and item; an entry that ends before its text
            // adds an empty line.
            if (d->toText() == entrylists::todayText(m_state))
                m_state.List3.append(selected.size() > entry::TextPos
                                         ? selected.sliced(entry::TextPos)
                                         : QByteArray());
            // Only the day lists move; every other source copies.
            if (m_state.Label29.text() == "MOVE" && sourceCode(m_state) < entrydrag::sourceLastYear)
                removeSource();
            // Cleared only after removeSource, which reads the entry from Label8.
            m_state.Label8.set({});
        }
    }
    // Also reached when the drop is refused, so an old mode cannot carry over to a later drop.
    m_state.Label29.set({});
}

void EntryDragDrop::askAndDelete()
{
    const int source = sourceCode(m_state);
    // Only entries that came from a day list can be deleted; for any other source no question is
    // asked.
    if (source >= 0 && source < entrydrag::sourceLastYear && m_state.Label8.text().size() > 11) {
        if (m_state.services.prompter.askDelete(QStringLiteral("スケジュールの削除"),
                                                QStringLiteral("削除しますか？"))) {
            removeSource();
            m_state.Label8.set({});
        }
    }
    // Cleared whatever the answer. After a refusal Label8 keeps the entry selected.
    m_state.Label29.set({});
}

void EntryDragDrop::dropOnBackground()
{
    askAndDelete();
}

void EntryDragDrop::deleteKey(int day)
{
    // The input panel keeps the entry it changes by its place in the lists; nothing else
    // removes entries while it is open.
    if (panelslot::isOpen(m_form.need(sidepanel::input)))
        return;
    const QListWidgetItem *current = m_days[day]->currentItem();
    // A current item is not enough: when the list loses focus, listEvent clears the selection but
    // leaves the current item, and such a line must not be deleted.
    if (!current || !current->isSelected() || bytelist::bytes(current).isEmpty())
        return;
    askAndDelete();
}

bool EntryDragDrop::isBackground(QPoint formPos) const
{
    // The window's own surface, or a shape or line drawn on it; not a label, list or panel.
    QWidget *w = m_form.childAt(formPos);
    return !w || qobject_cast<FormShape *>(w) || qobject_cast<FormLine *>(w);
}

bool EntryDragDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_form)
        return formEvent(event);
    const int day = dayOf(watched);
    // The last-year lists are searched only when no day list matched, so at most one of the two
    // numbers is 0 or more.
    const int last = day < 0 ? lastYearOf(watched) : -1;
    if (day < 0 && last < 0)
        return false;
    QListWidget *list = day >= 0 ? m_days[day] : m_lastYear[last];
    const bool onViewport = watched == list->viewport();
    // The press and drag logic goes first; an event it consumes does not reach listEvent.
    if (onViewport && pressOrDrag(day, last, list, event))
        return true;
    return listEvent(day, list, onViewport, event);
}

bool EntryDragDrop::formEvent(QEvent *event)
{
    // The window is the drop target of every part of it that takes no drop itself: the
    // week-view panel, the labels, the margins. An entry is taken in wherever it enters (a
    // refused entry leaves the window out of the rest of the drag, so a pointer that crosses
    // the panel on its way to a margin could never drop there); each move then tells whether
    // a drop at that point would delete.
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter) {
        auto *e = static_cast<QDragEnterEvent *>(event);
        entrydrag::answer(e, entrydrag::carriesEntry(e->mimeData()));
        return true;
    }
    if (type == QEvent::DragMove || type == QEvent::Drop) {
        // A drag move event is a kind of drop event in Qt, so one cast serves both types.
        auto *e = static_cast<QDropEvent *>(event);
        const bool takes =
            entrydrag::carriesEntry(e->mimeData()) && isBackground(e->position().toPoint());
        if (entrydrag::answer(e, takes) && type == QEvent::Drop)
            dropOnBackground();
        return true;
    }
    return false;
}

bool EntryDragDrop::pressOrDrag(int day, int last, QListWidget *list, QEvent *event)
{
    // The first callback runs for a press, and its true refuses that press; a last-year list does
    // not refuse any. The second passes the data and image of a starting drag on as a signal.
    return m_press.filter(
        m_form, m_state, list, event,
        [&](QMouseEvent *press) {
            if (day >= 0)
                return pressDayList(day, list, press);
            pressLastYearList(last, list, press);
            return false;
        },
        [this](const QMimeData *mime, const QPixmap &image) { emit dragStarted(mime, image); });
}

bool EntryDragDrop::listEvent(int day, QListWidget *list, bool onViewport, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // Its press has already been refused while a panel is open; the list must not turn
        // the double click into a selection of its own.
        if (!onViewport || day < 0)
            break;
        if (panelslot::isOpen(m_form.need(sidepanel::input))) {
            list->clearSelection();
            return true;
        }
        // True while the category panel is open, which keeps the double click from becoming
        // itemDoubleClicked and so from InputPanel::openChange.
        return panelslot::isOpen(m_form.need(sidepanel::category));
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        // The answer is renewed on each move, so the pointer shows a refusal over the entry's own
        // list. Consuming the event even then keeps the list's own drag handling out of it.
        entrydrag::answer(e,
                          day >= 0 && entrydrag::carriesEntry(e->mimeData()) && dropAllowed(day));
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        // dropAllowed is not tested here: dropOnDay tests it and must run in either case to clear
        // the mode.
        if (entrydrag::answer(e, day >= 0 && entrydrag::carriesEntry(e->mimeData())))
            dropOnDay(day);
        return true;
    }
    case QEvent::KeyPress:
        if (day >= 0 && !onViewport && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            deleteKey(day);
            return true;
        }
        break;
    case QEvent::FocusOut:
        // Leaves at most the focused list with a selection, and deleteKey relies on that
        // selection.
        if (!onViewport)
            list->clearSelection();
        break;
    default:
        break;
    }
    return false;
}
