/*
 * Sets the title through Qt, then for an empty title on X11 overwrites both name properties with
 * zero-length values. Qt goes first, so that its own text does not land on top.
 */
#include "platform/adapters/windowtitle.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

} // namespace

namespace windowtitle {

void set(QWidget &window, const QString &title)
{
    window.setWindowTitle(title);
    // Before the native window exists there is nothing to write to, and winId() below would force
    // its creation.
    if (!title.isEmpty() || !window.testAttribute(Qt::WA_WState_Created))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_window_t id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    // Format 8 with 0 elements leaves the property present but empty, which differs from deleting
    // it.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, name, utf8, 8, 0, "");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    // xcb only queues requests; this sends them now.
    xcb_flush(c);
}

} // namespace windowtitle
