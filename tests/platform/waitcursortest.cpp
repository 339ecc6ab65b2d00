/*
 * Checks that overlapping WaitScope guards on the one shared WaitCursor keep the application's
 * override cursor up until the last of them ends, by scope or by release().
 */
#include "platform/adapters/waitcursor.h"
#include "tests.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

namespace {
bool waiting()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    // The pointer is null while no override cursor is set.
    return c && c->shape() == Qt::WaitCursor;
}
} // namespace

void WaitCursorTest::nestedGuards()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        WaitScope outer(WaitCursor::instance());
        QVERIFY(waiting());
        {
            WaitScope inner(WaitCursor::instance());
            QVERIFY(waiting());
        }
        // The inner guard ending must not end the outer wait.
        QVERIFY(waiting());
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void WaitCursorTest::releaseEarly()
{
    {
        WaitScope outer(WaitCursor::instance());
        WaitScope inner(WaitCursor::instance());
        inner.release();
        // Releasing twice must count once: a second count would take away the outer guard's wait.
        inner.release();
        QVERIFY(waiting());
        outer.release();
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    // The destructors of released guards restore nothing more.
    QVERIFY(!QGuiApplication::overrideCursor());
}
