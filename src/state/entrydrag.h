#pragma once
// The one drag start for entries, below every panel that shows them: the day lists List1(i)
// and the last-year lists lastList1(j) (editing/entrydragdrop), the search results serList1
// and the phone list telelist1 use it; the drop and the delete stay in editing/entrydragdrop.
//
// The protocol, in the state holders: Label8 holds a full entry string (its date is replaced
// at the drop), Label28 the source code (sourceDay + i, sourceLastYear + j, sourceSearch,
// sourcePhone) and Label29 "COPY" or "MOVE" (only a day list moves; every other source
// copies whatever its mode). The QDrag carries mimeType with the entry string.
//
// How a list panel uses it, from an event filter on the list's viewport:
//
//     return m_press.filter(form, state, list, event, [&](QMouseEvent *press) {
//         // a left or right press on a line that can be dragged:
//         entrydrag::arm(state, entryString, entrydrag::sourceSearch, entrydrag::Mode::Copy);
//         m_press.press(list, press->position().toPoint());
//         return false; // the list takes the press too
//     });
//
// run() shows the mode on Label27, one text line high and as wide as the list, over the
// pressed line as the drag image, and returns when the drag has ended.

#include <QAbstractItemView>
#include <QByteArray>
#include <QPoint>
#include <QPointer>

#include <functional>

class MainState;
class QEvent;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QPixmap;
class WeekForm;

namespace entrydrag {

inline constexpr char mimeType[] = "application/x-velda-entry";

// The source codes in Label28.
inline constexpr int sourceDay = 0;       // + i: day list List1(i), 0-13
inline constexpr int sourceLastYear = 14; // + j: last-year list lastList1(j), 14-20
inline constexpr int sourceSearch = 21;   // the search results serList1
inline constexpr int sourcePhone = 22;    // the phone list telelist1

enum class Mode
{
    Copy,
    Move
};

// True when a drag's data carries an entry.
bool carriesEntry(const QMimeData *mime);

// A drop target's answer to a drag entering it, moving over it or dropped on it, where `takes`
// says whether this point takes the drop: a drag that enters or moves is accepted with its
// proposed action, or else refused; a drop is accepted when taken and left alone otherwise.
// Returns `takes`, so the caller runs the drop: `if (answer(e, ...)) dropOnDay(day);`.
bool answer(QDropEvent *event, bool takes);

// At the press on a line: the entry becomes the pending drag (Label8, Label28, Label29, in
// this order; holders already holding the text run no handler).
void arm(MainState &state, const QByteArray &entryString, int source, Mode mode);

// Just before the drag runs: its data and image (tests watch this).
using Started = std::function<void(const QMimeData *mime, const QPixmap &image)>;

// Runs the drag of the armed entry from `list`, pressed at `pressPos` (in the list's viewport),
// with Label29's mode as the proposed action. Returns when the drag has ended.
void run(WeekForm &form, MainState &state, QAbstractItemView *list, QPoint pressPos,
         const Started &started = {});

// The press that may become a drag.
class Press
{
public:
    void press(QAbstractItemView *list, QPoint pos);
    void clear() { m_list = nullptr; }
    enum class Move
    {
        NotMine, // no pending press on this list, or no button held: the list handles it
        Wait,    // still within the start distance: swallow the move
        Start,   // far enough: start the drag now (takePos() gives the press position)
    };
    Move move(const QAbstractItemView *list, const QMouseEvent *event) const;
    // The press position; the press is consumed.
    QPoint takePos();

    // A left or right press on the viewport: arms the entry and calls press() when its line
    // can be dragged; true when the list must not take the press.
    using Pressed = std::function<bool(QMouseEvent *press)>;
    // The mouse events of `list`'s viewport: a press clears the press before it and, with
    // the left or right button, goes to `pressed`; a move within the start distance is
    // swallowed, one beyond it runs the drag; a release clears the press. True when the list
    // must not see the event; every other event is left to the list.
    bool filter(WeekForm &form, MainState &state, QAbstractItemView *list, QEvent *event,
                const Pressed &pressed, const Started &started = {});

private:
    QPointer<QAbstractItemView> m_list;
    QPoint m_pos;
};

} // namespace entrydrag
