// velda-mapwait PREFIX: prints "ready" once it listens, then the wall-clock time in
// nanoseconds at which a top-level window whose title begins with PREFIX is mapped, and ends.
// bench/gui-start.sh uses it to time the program's start on a real X server.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

std::string titleOf(Display *d, Window w)
{
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char *>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char *name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velda-mapwait TITLE-PREFIX\n");
        return 2;
    }
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "velda-mapwait: no display\n");
        return 2;
    }
    const std::string prefix = argv[1];
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != MapNotify)
            continue;
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        if (titleOf(d, e.xmap.window).compare(0, prefix.size(), prefix) == 0) {
            std::printf("%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
            return 0;
        }
    }
}
