// The real program as a screen reader sees it: a real AT-SPI client (python3-pyatspi) on a
// private session bus with its own accessibility bus (at-spi2-core), the program under Xvfb.
#include "fakes/testsuite.h"
#include "fakes/xsession.h"
#include "forms/weekform.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

const QString Python = QStringLiteral("/usr/bin/python3"); // Debian's, with pyatspi
const QString Launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// Finds the program, lists its buttons with their actions and what shows without a name,
// then presses "Search" through its action and says where the search panel stands before and
// after (the main window's inside is at the screen's top left).
const char Client[] = R"(
import pyatspi, sys, time
def walk(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for c in node:
        yield from walk(c, depth + 1)
def shows(node):
    return node.getState().contains(pyatspi.STATE_VISIBLE)
def left(node):
    try:
        return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x
    except NotImplementedError:
        return -1
def path(node):
    names = []
    while node is not None and node.getRoleName() != 'frame':
        names.append(node.name or node.getRoleName())
        node = node.parent
    return '/'.join(reversed(names))
def window():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == 'velda':
            for w in a:
                if w is not None and w.name.startswith('VELDA  ['):
                    return w
    return None
main = None
for _ in range(150):
    main = window()
    if main is not None and any(n.name == 'Search' for n in walk(main)):
        break
    time.sleep(0.2)
if main is None:
    print('no main window')
    sys.exit(3)
nodes = list(walk(main))
for n in nodes:
    if n.getRoleName() == 'push button':
        a = n.queryAction()
        print('button', n.name, '|', ' '.join(a.getName(i) for i in range(a.nActions)))
    # Lines of a list are its content, a text box's viewport its inside, and what has no
    # place on the screen is an item view's inner part: none of them a control.
    if (shows(n) and not n.name and left(n) >= 0 and
            n.getRoleName() not in ('list item', 'table cell', 'filler')):
        print('unnamed', path(n), n.getRoleName(), left(n))
panel = [c for c in main if c is not None and c.name == '検索'][0]
print('search panel before', left(panel))
search = [n for n in nodes if n.name == 'Search' and n.getRoleName() == 'push button'][0]
action = search.queryAction()
action.doAction([action.getName(i) for i in range(action.nActions)].index('Press'))
x = left(panel)
for _ in range(100):
    x = left(panel)
    if x < 9315 // 15:
        break
    time.sleep(0.1)
print('search panel after', x)
# Closed again by its own Close button, pressed the same way.
close = [n for n in walk(panel) if n.name == 'Close' and n.getRoleName() == 'push button'][0]
close.queryAction().doAction(0)
for _ in range(100):
    x = left(panel)
    if x >= 9315 // 15:
        break
    time.sleep(0.1)
print('search panel closed', x)
)";

// Where the search panel stands, once it has come into view (after a real click).
const char PanelClient[] = R"(
import pyatspi, time
app = [a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == 'velda'][0]
main = [w for w in app if w is not None and w.name.startswith('VELDA  [')][0]
panel = [c for c in main if c is not None and c.name == '検索'][0]
for _ in range(100):
    x = panel.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x
    if x < 9315 // 15:
        break
    time.sleep(0.1)
print('search panel clicked', x)
)";

int numberAfter(const QString &out, const QString &tag)
{
    const qsizetype at = out.indexOf(tag);
    return at < 0 ? -1 : out.mid(at + tag.size()).section('\n', 0, 0).toInt();
}

// A process in a session of its own, so that what it starts (the accessibility bus and its
// registry) is stopped with it, by its id.
void startOwnSession(QProcess &p, const QString &program, const QStringList &args)
{
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(program, args);
}

void stopSession(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(5000)) {
        ::kill(-pid_t(p.processId()), SIGKILL);
        p.waitForFinished(5000);
    }
}

// Stops both sessions however the test ends.
struct Sessions
{
    QProcess &bus, &launcher;
    ~Sessions()
    {
        stopSession(launcher);
        stopSession(bus);
    }
};

} // namespace

class AccessibilityEndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    // The tree of the main window names its commands as buttons that can be pressed, leaves
    // nothing that shows without a name, and pressing Search through AT-SPI does what a click
    // does: the search panel comes into the window's right-hand slot.
    void commandsThroughAtSpi()
    {
        if (!XSession::toolsPresent() || !QFile::exists(Launcher) ||
            QProcess::execute(Python, {"-c", "import pyatspi"}) != 0)
            QSKIP("Xvfb, xdotool, at-spi2-core and python3-pyatspi are needed");
        XSession x;
        QVERIFY(x.startServer());

        QTemporaryDir home;
        QProcess bus, launcher;
        const Sessions sessions{bus, launcher};
        bus.setStandardErrorFile(QProcess::nullDevice());
        startOwnSession(bus, "dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return bus.canReadLine(); }, 10000));
        const QString address = QString::fromLatin1(bus.readLine().trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("HOME", home.path());

        // The accessibility bus: the launcher owns org.a11y.Bus on the session bus and starts
        // the bus daemon that the program and the client meet on.
        launcher.setProcessEnvironment(env);
        launcher.setStandardOutputFile(QProcess::nullDevice());
        launcher.setStandardErrorFile(QProcess::nullDevice());
        startOwnSession(launcher, Launcher, {"--launch-immediately"});
        QVERIFY(launcher.waitForStarted(5000));
        const auto busUp = [&] {
            QProcess ask;
            ask.setProcessEnvironment(env);
            ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus",
                                    "/org/a11y/bus", "org.a11y.Bus.GetAddress"});
            return ask.waitForFinished(5000) && ask.exitCode() == 0;
        };
        QVERIFY(QTest::qWaitFor(busUp, 10000));

        // The program joins that session; Qt's bridge to AT-SPI is on from the start.
        const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLatin1());
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        const bool started = x.startProgram("startsmall=Note Style\r\nTop=0\r\nLeft=0\r\n");
        oldBus.isEmpty() ? qunsetenv("DBUS_SESSION_BUS_ADDRESS")
                         : qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        QVERIFY(started);
        QVERIFY(x.placeMainWindow());

        QProcess client;
        client.setProcessEnvironment(env);
        client.start(Python, {"-c", QString::fromUtf8(Client)});
        QVERIFY(client.waitForFinished(90000));
        const QString out = QString::fromUtf8(client.readAllStandardOutput());
        const QString errors = QString::fromUtf8(client.readAllStandardError());
        if (client.exitCode() != 0)
            qWarning().noquote() << out << errors; // a message of QVERIFY2 is cut short
        QVERIFY(client.exitCode() == 0);

        for (const char *name :
             {"New", "Open", "Save As", "Category", "Setting", "Small", "LastYear", "Calender",
              "Calc", "Search", "TEL", "Close", "前の週", "次の週", "前の年", "次の年", "今日の週"})
            QVERIFY2(
                out.contains(QStringLiteral("button %1 | Press\n").arg(QString::fromUtf8(name))),
                qPrintable(name + QStringLiteral(" missing:\n") + out));
        QVERIFY2(!out.contains(QLatin1String("unnamed")), qPrintable(out));
        const int before = numberAfter(out, QStringLiteral("search panel before "));
        const int after = numberAfter(out, QStringLiteral("search panel after "));
        QVERIFY2(before >= 9315 / 15, qPrintable(out)); // closed: beyond the window's edge
        QCOMPARE(after, 4970 / 15);                     // open: in the right-hand slot
        QVERIFY2(numberAfter(out, QStringLiteral("search panel closed ")) >= 9315 / 15,
                 qPrintable(out));

        // A real click on Search puts the panel where the press did.
        x.setLayout(WeekForm::layout());
        QVERIFY(x.click("Label24"));
        QProcess clicked;
        clicked.setProcessEnvironment(env);
        clicked.start(Python, {"-c", QString::fromUtf8(PanelClient)});
        QVERIFY(clicked.waitForFinished(30000));
        const QString seen = QString::fromUtf8(clicked.readAllStandardOutput());
        QCOMPARE(numberAfter(seen, QStringLiteral("search panel clicked ")), after);

        QVERIFY(x.closeProgram());
    }
};

VELDA_REGISTER_TEST(AccessibilityEndToEndTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_e2e_a11y.moc"
