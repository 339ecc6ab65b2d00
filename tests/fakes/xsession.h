#pragma once
// The real program on its own virtual X server, for the end-to-end tests, driven by real input
// from xdotool: clicks, typing and drags in small steps, as a user's hand makes them.
//
// The program runs as a portable copy in a fresh folder (velda.ini beside the binary keeps
// every file there). Without a window manager the main window's inside stands where it was
// placed; at the screen's top left a point of the window's layout in twips is a screen pixel
// at twips / 15, which is how every position here is given. A test that gives the main
// window's layout table (setLayout(WeekForm::layout())) names its controls instead:
// click("inpcommand3"), with the side panels where the test opened them (opened()).
//
// Nothing here waits a fixed time for the program: a test waits for a window, a file or what
// the window shows (waitForWindow, waitForInk, waitForPixel), and keys go to a named window.

#include "fakes/formpoints.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <utility>
#include <vector>

class XSession
{
public:
    XSession() = default;
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;
    ~XSession()
    {
        for (const auto &p : m_programs)
            stop(*p);
        if (m_wm)
            stop(*m_wm, true);
        if (m_xvfb)
            stop(*m_xvfb, true);
    }

    static bool toolsPresent()
    {
        return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
               !QStandardPaths::findExecutable("xdotool").isEmpty();
    }

    // Xvfb on a display it picks itself and tells on a pipe (-displayfd). It keeps running as
    // it is when its last client goes (-noreset): a server that resets then refuses the next
    // client for a moment, and the program would be that client.
    bool startServer()
    {
        m_xvfb = std::make_unique<QProcess>();
        m_xvfb->start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                               "1280x1024x24"});
        if (!m_xvfb->waitForStarted(5000) ||
            !QTest::qWaitFor([&] { return m_xvfb->canReadLine(); }, 10000))
            return false;
        const QByteArray number = m_xvfb->readLine().trimmed();
        m_display = ":" + QString::fromLatin1(number);
        return !number.isEmpty();
    }

    // Kills the X server under the running program; true when it has gone.
    bool killServer()
    {
        m_xvfb->kill();
        return m_xvfb->waitForFinished(5000);
    }

    // A window manager (openbox), for what only one does: minimizing. Windows are then framed
    // and placed by it, so twips no longer map to screen pixels.
    bool startWindowManager()
    {
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            return false;
        m_wm = std::make_unique<QProcess>();
        m_wm->setProcessEnvironment(displayEnvironment());
        m_wm->start("openbox", {});
        if (!m_wm->waitForStarted(5000))
            return false;
        // It has taken over once it names itself on the root window.
        return QTest::qWaitFor(
            [&] {
                return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            },
            10000);
    }

    // The program's folder with velda.ini ("[VELDA]" and these settings lines) and `files`
    // (name, bytes), then the program, started, not yet shown. fileSizeLimit, when not 0, is
    // the largest file in bytes the program may write (ulimit -f).
    bool startProgram(const QByteArray &settings,
                      const QList<std::pair<QString, QByteArray>> &files = {},
                      rlim_t fileSizeLimit = 0)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_runtime = std::make_unique<QTemporaryDir>();
        const QString exe = m_dir->filePath("velda");
        if (!QFile::copy(QStringLiteral(VELDA_BINARY_DIR "/velda"), exe))
            return false;
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        if (!writeFile("velda.ini", "[VELDA]\r\n" + settings))
            return false;
        for (const auto &[name, data] : files) {
            if (!writeFile(name, data))
                return false;
        }
        m_fileSizeLimit = fileSizeLimit;
        m_programs.clear();
        return startCopy() != nullptr;
    }

    // One more copy of the program in the same folder, with the same runtime folder; null
    // when it did not start.
    QProcess *startCopy()
    {
        QProcessEnvironment env = displayEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", m_dir->path());
        env.insert("XDG_RUNTIME_DIR", m_runtime->path());
        env.insert("XDG_DATA_HOME", m_runtime->path()); // never the user's own folder
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(m_dir->path());
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        if (const rlim_t limit = m_fileSizeLimit) {
            p->setChildProcessModifier([limit] {
                std::signal(SIGXFSZ, SIG_DFL);
                const rlimit l{limit, limit};
                setrlimit(RLIMIT_FSIZE, &l);
            });
        }
        p->start(m_dir->filePath("velda"), {});
        if (!p->waitForStarted(5000))
            return nullptr;
        m_programs.push_back(std::move(p));
        return m_programs.back().get();
    }

    // The copy startProgram started.
    QProcess &program() const { return *m_programs.front(); }

    // Waits until the main window ("VELDA  [file]") is shown; its id, empty if it never came.
    QString waitForMainWindow() const { return waitForWindow("^VELDA  \\[", 20000); }

    // Waits for the main window and moves its inside to the screen's top left (there is no
    // window manager), where twips / 15 give screen pixels.
    bool placeMainWindow() const
    {
        const QString window = waitForMainWindow();
        return !window.isEmpty() && xdotool({"windowmove", "--sync", window, "0", "0"}) == 0;
    }

    // The first visible window whose title matches, waiting up to `ms`; empty if none came.
    QString waitForWindow(const QString &pattern, int ms) const
    {
        QString id;
        (void)QTest::qWaitFor(
            [&] {
                id = window(pattern);
                return !id.isEmpty();
            },
            ms);
        return id;
    }

    QString window(const QString &pattern) const { return windows(pattern).value(0); }

    // The visible windows whose title matches the pattern.
    QStringList windows(const QString &pattern) const
    {
        QByteArray out;
        xdotool({"search", "--onlyvisible", "--name", pattern}, &out);
        return QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts);
    }

    static QString px(int twips) { return QString::number(twips / 15); }

    bool moveTo(QPoint twips) const
    {
        return xdotool({"mousemove", "--sync", px(twips.x()), px(twips.y())}) == 0;
    }

    // A click at a point of the screen, or, given a window, of that window.
    bool click(QPoint twips, const QString &window = {}) const
    {
        QStringList args{"mousemove"};
        if (!window.isEmpty())
            args << "--window" << window;
        else
            args << "--sync";
        return xdotool(args + QStringList{px(twips.x()), px(twips.y()), "click", "1"}) == 0;
    }

    // The main window's layout table, for the controls by name.
    void setLayout(const QList<forms::ControlRow> &table) { m_form = FormPoints(table); }
    const FormPoints &form() const { return m_form; }
    // The side panel now stands with its top left at `topLeft` (a slot).
    void opened(const QString &panel, QPoint topLeft) { m_form.moved(panel, topLeft); }
    // A point of a control of the main window: its middle, or `offset` from its top left.
    QPoint at(const QString &control) const { return m_form.centre(control); }
    QPoint at(const QString &control, QPoint offset) const { return m_form.at(control, offset); }
    // A click on the middle of a control of the main window; false for a name its table lacks.
    bool click(const QString &control) const
    {
        return m_form.has(control) && click(m_form.centre(control));
    }
    // The same in the main window `window`, wherever it stands (a window manager places it).
    bool click(const QString &control, const QString &window) const
    {
        return click(m_form, control, window);
    }
    // A click on the middle of a control of another window, laid out by `form` (the settings
    // dialog's table), in that window.
    bool click(const FormPoints &form, const QString &control, const QString &window) const
    {
        return form.has(control) && click(form.centre(control), window);
    }

    bool type(const QString &text) const { return xdotool({"type", "--delay", "50", text}) == 0; }

    // Keys to the window that has the focus.
    bool key(const QString &keys) const { return xdotool({"key", "--clearmodifiers", keys}) == 0; }

    // Keys to the first visible window whose title matches, once it stands and has the focus
    // (a question that has only just opened may not have it yet).
    bool keyTo(const QString &windowPattern, const QString &keys) const
    {
        const QString id = waitForWindow(windowPattern, 10000);
        if (id.isEmpty())
            return false;
        const bool focused = QTest::qWaitFor(
            [&] {
                QByteArray focus;
                xdotool({"windowfocus", "--sync", id});
                xdotool({"getwindowfocus"}, &focus);
                return focus.trimmed() == id.toLatin1();
            },
            10000);
        return focused && key(keys);
    }

    // Presses at `from`, moves the pointer in `steps` equal steps to `to`, `stepMs` apart, and
    // releases there once the program drags there: its drag image has followed the pointer to
    // `to` (the first drag of the program: a later one finds the image where the last ended).
    // False when the drag never got there.
    bool drag(QPoint fromTwips, QPoint toTwips, int steps, int stepMs = 20) const
    {
        if (!moveTo(fromTwips) || xdotool({"mousedown", "1"}) != 0)
            return false;
        QTest::qWait(200);
        for (int i = 1; i <= steps; ++i) {
            if (!moveTo(fromTwips + (toTwips - fromTwips) * i / steps))
                return false;
            QTest::qWait(stepMs);
        }
        const QPoint end(toTwips.x() / 15, toTwips.y() / 15);
        const bool dragging = QTest::qWaitFor([&] { return dragImageAt(end); }, 10000);
        if (!dragging)
            qWarning("no drag image at %d,%d", end.x(), end.y());
        return xdotool({"mouseup", "1"}) == 0 && dragging;
    }

    // The program's drag image stands over the screen pixel p. It is a window of its own
    // ("velda", without a frame), which the program moves with the pointer while it drags
    // (whether or not it shows it) and keeps where the last drag ended.
    bool dragImageAt(QPoint p) const
    {
        static const QRegularExpression line(
            QStringLiteral("\"velda\": \\(\"velda\" \"velda\"\\)\\s+(\\d+)x(\\d+)\\S*\\s+"
                           "\\+(-?\\d+)\\+(-?\\d+)"));
        const QString tree = QString::fromLatin1(run("xwininfo", {"-root", "-tree"}));
        for (auto it = line.globalMatch(tree); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QRect r(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                          m.captured(2).toInt());
            if (r.contains(p))
                return true;
        }
        return false;
    }

    // Clicks the strip's Close (Label15; the test gave the layout); true when the program then
    // ended normally.
    bool closeProgram()
    {
        if (!click("Label15"))
            return false;
        return QTest::qWaitFor([&] { return program().state() == QProcess::NotRunning; }, 15000) &&
               program().exitStatus() == QProcess::NormalExit;
    }

    // Waits until the window shows the colour 0xRRGGBB at p (window pixels).
    bool waitForPixel(const QString &window, QPoint p, quint32 expected) const
    {
        qint64 seen = -1;
        const bool ok = QTest::qWaitFor(
            [&] {
                seen = pixelOf(window, p);
                return seen == expected;
            },
            10000);
        if (!ok)
            qWarning("pixel %d,%d is #%06llx, not #%06x", p.x(), p.y(), (long long)seen,
                     unsigned(expected));
        return ok;
    }

    // Waits until a rectangle of the window (twips from its inside top left) shows something
    // drawn in it, more than its one background colour (a line of text, a digit) - or, with
    // `drawn` false, nothing but one colour - up to `ms`.
    bool waitForInk(const QString &window, QRect twips, bool drawn = true, int ms = 10000) const
    {
        const QRect r(twips.left() / 15, twips.top() / 15, twips.width() / 15, twips.height() / 15);
        return QTest::qWaitFor(
            [&] {
                const QList<quint32> pixels = pixelsOf(window, r);
                if (pixels.isEmpty())
                    return false;
                const bool several = std::any_of(pixels.cbegin(), pixels.cend(),
                                                 [&](quint32 p) { return p != pixels.front(); });
                return several == drawn;
            },
            ms);
    }

    // One pixel of a window as 0xRRGGBB; -1 when it cannot be read.
    qint64 pixelOf(const QString &window, QPoint p) const
    {
        const QList<quint32> one = pixelsOf(window, QRect(p, QSize(1, 1)));
        return one.isEmpty() ? -1 : qint64(one.front());
    }

    // The pixels of a rectangle of a window as 0xRRGGBB, row by row, from its X window dump (a
    // TrueColor image of 32 bits); empty when it cannot be read.
    QList<quint32> pixelsOf(const QString &window, QRect r) const
    {
        QProcess xwd;
        xwd.setProcessEnvironment(displayEnvironment());
        xwd.start("xwd", {"-silent", "-id", window});
        if (!xwd.waitForFinished(10000) || xwd.exitCode() != 0)
            return {};
        const QByteArray dump = xwd.readAllStandardOutput();
        // The header: 25 big-endian 32-bit fields, then the window name, then the colour map.
        auto field = [&](int i) -> quint32 {
            if (dump.size() < 4 * (i + 1))
                return 0;
            return qFromBigEndian<quint32>(dump.constData() + 4 * i);
        };
        const quint32 headerSize = field(0), width = field(4), height = field(5),
                      byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                      redMask = field(14), greenMask = field(15), blueMask = field(16),
                      colours = field(19);
        if (bitsPerPixel != 32 || r.left() < 0 || r.top() < 0 || quint32(r.right()) >= width ||
            quint32(r.bottom()) >= height)
            return {};
        QList<quint32> pixels;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const qsizetype at = qsizetype(headerSize) + 12 * qsizetype(colours) +
                                     qsizetype(bytesPerLine) * y + 4 * x;
                if (at + 4 > dump.size())
                    return {};
                const quint32 v = byteOrder == 0 ? qFromLittleEndian<quint32>(dump.constData() + at)
                                                 : qFromBigEndian<quint32>(dump.constData() + at);
                auto part = [v](quint32 mask) {
                    return mask ? (v & mask) >> qCountTrailingZeroBits(mask) : 0;
                };
                pixels << (part(redMask) << 16 | part(greenMask) << 8 | part(blueMask));
            }
        }
        return pixels;
    }

    QByteArray readFile(const QString &name) const
    {
        QFile f(m_dir->filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    int xdotool(const QStringList &args, QByteArray *out = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(displayEnvironment());
        p.start("xdotool", args);
        if (!p.waitForFinished(10000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitCode();
    }

    // Another X client (xprop ...) on this display; its standard output.
    QByteArray run(const QString &program, const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(displayEnvironment());
        p.start(program, args);
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    }

private:
    QProcessEnvironment displayEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        return env;
    }

    static void stop(QProcess &p, bool gently = false)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        gently ? p.terminate() : p.kill();
        p.waitForFinished(5000);
    }

    bool writeFile(const QString &name, const QByteArray &data) const
    {
        QFile f(m_dir->filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }

    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_wm;
    std::vector<std::unique_ptr<QProcess>> m_programs;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_runtime;
    rlim_t m_fileSizeLimit = 0;
    QString m_display;
    FormPoints m_form;
};
