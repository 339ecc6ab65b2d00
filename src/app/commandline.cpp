/*
 * Settles what can be settled before any window exists: the help and version options, and whether
 * there is a display to open. The result is an exit code when the program should end at once, or
 * nullopt when it should go on. The options are looked at first, so they work without a display.
 */
#include "app/commandline.h"

#include "base/version.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>
#include <xcb/xcb.h>

namespace commandline {

namespace {

const char usageText[] =
    "usage: velda [--help | --version] [FILE.ics ...]\n"
    "\n"
    "VELDA, a desktop organizer: a schedule book with a two-week view, a month calendar,\n"
    "categories, search, a phone book with a modem dialer, a reminder and an hourly chime.\n"
    "It keeps its settings (velda.ini) and files beside the program when a velda.ini stands\n"
    "there or you can write that folder; an installed copy and one in a build tree keep them\n"
    "in $XDG_DATA_HOME/velda (normally ~/.local/share/velda).\n"
    "\n"
    "  FILE.ics   add the events of a calendar file to the schedule (after a question)\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "velda-tool checks, lists and converts schedule files from the command line.\n";

// Why no window can be shown, or empty when a display is there. A platform chosen by the user
// that needs no display (offscreen, vnc ...) is taken as it is.
QString displayProblem()
{
    // An unset variable and an empty one both read as empty, which means the user chose no
    // platform.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Only the beginning is compared, so a longer name such as wayland-egl counts as Wayland too.
    const bool xcbAsked = platform.startsWith("xcb");
    const bool waylandAsked = platform.startsWith("wayland");
    if (!platform.isEmpty() && !xcbAsked && !waylandAsked)
        return {};
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!xcbAsked && !wayland.isEmpty()) {
        // A bare name is looked up in the runtime directory: wayland-0 with /run/user/1000 gives
        // /run/user/1000/wayland-0. An absolute path is used as it is.
        const QString socket = wayland.startsWith('/') ? QString::fromLocal8Bit(wayland)
                                                       : qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                                             u'/' + QString::fromLocal8Bit(wayland);
        // Only the socket's existence is checked, no connection is made. Without it the X display
        // is tried below.
        if (QFileInfo::exists(socket))
            return {};
    }
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("velda: no display to show the organizer on (DISPLAY is not set)");
    // xcb_connect returns an object even when it fails, never null, so the error has to be asked
    // for, and the object released in both cases. The error is read first because disconnecting
    // frees it.
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (failed)
        return QStringLiteral("velda: cannot open the display %1")
            .arg(QString::fromLocal8Bit(display));
    return {};
}

} // namespace

std::optional<int> handleBeforeWindows(int argc, char **argv)
{
    // The first option found wins, wherever it stands among the arguments. Others, such as
    // calendar files, are passed over here without a message.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usageText, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", versionText);
            return 0;
        }
    }
    const QString problem = displayProblem();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    return std::nullopt;
}

} // namespace commandline
