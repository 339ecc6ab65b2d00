/*
 * Shows and removes the wait pointer through Qt's cursor stack; each beginWait() needs its own
 * endWait().
 */
#include "platform/adapters/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor &WaitCursor::instance()
{
    static WaitCursor cursor;
    return cursor;
}

void WaitCursor::beginWait()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void WaitCursor::endWait()
{
    QGuiApplication::restoreOverrideCursor();
}
