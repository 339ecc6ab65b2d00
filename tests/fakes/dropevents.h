#pragma once
// A drop of an entry as the window system delivers it at the end of a drag: enter, move and
// drop at one point of the target. For widget tests only (the events are QtGui's).

#include "state/entrydrag.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace testdrops {

// Drops `entryString` on `target` at `pos`; whether the target took the move (a target that
// would refuse the drop refuses the move).
inline bool dropEntry(QWidget *target, const QByteArray &entryString, QPoint pos = {5, 5},
                      Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QMimeData mime;
    mime.setData(entrydrag::mimeType, entryString);
    QDragEnterEvent enter(pos, actions, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, actions, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(pos), actions, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &dropped);
    return move.isAccepted();
}

} // namespace testdrops
