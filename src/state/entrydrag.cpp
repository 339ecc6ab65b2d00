/*
 * Turns a press on an entry line into a Qt drag. Press::filter hands the press to the caller's
 * callback, which arms the labels and records the list and position; move() then measures the
 * distance, and once it suffices run() reads the labels back and blocks until the drag ends. arm()
 * must therefore come before run(), which gets entry and mode from the labels alone. Drop targets
 * use carriesEntry() and answer().
 */
#include "state/entrydrag.h"

#include "base/cp932.h"
#include "forms/formlabel.h"
#include "forms/weekform.h"
#include "state/mainstate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace entrydrag {

bool carriesEntry(const QMimeData *mime)
{
    return mime->hasFormat(mimeType);
}

bool answer(QDropEvent *event, bool takes)
{
    if (takes)
        event->acceptProposedAction();
    else if (event->type() != QEvent::Drop)
        event->ignore();
    return takes;
}

void arm(MainState &state, const QByteArray &entryString, int source, Mode mode)
{
    state.Label8.set(entryString);
    state.Label28.set(QByteArray::number(source));
    state.Label29.set(mode == Mode::Move ? "MOVE" : "COPY");
}

void run(WeekForm &form, MainState &state, QAbstractItemView *list, QPoint pressPos,
         const Started &started)
{
    // The drag image: Label27, one text line high and as wide as the list, over the pressed
    // line, showing the mode.
    auto *image = form.need<FormLabel>("Label27");
    const int h = QFontMetrics(image->font()).height();
    const QSize size(list->width(), h);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    image->setCaption(QString::fromLatin1(state.Label29.text()));
    // With a text height of 16 and a press at y 40, the label's top is at 32 and the hot spot at
    // 8, so the pointer sits halfway down the image.
    const QPoint at = list->mapTo(&form, QPoint(0, pressPos.y() - h / 2));
    image->setGeometry(QRect(at, size));
    image->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);

    auto *drag = new QDrag(list);
    // setMimeData gives the drag ownership, so deleting the drag is enough.
    auto *mime = new QMimeData;
    mime->setData(mimeType, state.Label8.text());
    mime->setText(cp932::toUnicode(state.Label8.text()));
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pressPos.x(), h / 2));
    const bool move = state.Label29.text() == "MOVE";
    if (started)
        started(mime, pixmap);
    // Both actions are offered; the mode only sets the default.
    drag->exec(Qt::CopyAction | Qt::MoveAction, move ? Qt::MoveAction : Qt::CopyAction);
    drag->deleteLater();
}

void Press::press(QAbstractItemView *list, QPoint pos)
{
    m_list = list;
    m_pos = pos;
}

Press::Move Press::move(const QAbstractItemView *list, const QMouseEvent *event) const
{
    if (!m_list || m_list != list || !(event->buttons() & (Qt::LeftButton | Qt::RightButton)))
        return Move::NotMine;
    // With a start distance of 10, a move by (6, 3) gives 9 and waits; (6, 4) gives 10 and starts.
    if ((event->position().toPoint() - m_pos).manhattanLength() < QApplication::startDragDistance())
        return Move::Wait;
    return Move::Start;
}

QPoint Press::takePos()
{
    m_list = nullptr;
    return m_pos;
}

bool Press::filter(WeekForm &form, MainState &state, QAbstractItemView *list, QEvent *event,
                   const Pressed &pressed, const Started &started)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Cleared first, so a press the callback doesn't record can't leave an older one to start
        // a drag.
        clear();
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            return pressed(e);
        return false;
    }
    case QEvent::MouseMove:
        switch (move(list, static_cast<QMouseEvent *>(event))) {
        case Move::NotMine:
            return false;
        case Move::Wait:
            return true;
        case Move::Start:
            // takePos() forgets the press before run() blocks, so later moves are NotMine until a
            // new press is recorded.
            run(form, state, list, takePos(), started);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        clear();
        return false;
    default:
        return false;
    }
}

} // namespace entrydrag
