// The schedule and a second device on the same calendar: vdirsyncer keeping a folder of events
// in step with the server, khal reading and writing that folder.

#include "schedule/scheduleentry.h"
#include "sync/davclient.h"
#include "sync/syncengine.h"
#include "sync/syncstate.h"

#include "davserver.h"
#include "fakes/programrun.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Runs each test against each server kind with three parties in step: a schedule file, the
// server's calendar, and a Device whose folder of events mirrors that calendar. init sends a
// two-entry schedule to the server and on to the device, so a test starts with both events
// everywhere. From there a change travels in two hops, between file and server by syncFile (or
// syncCalendar called directly) and between server and folder by Device::sync. The hop nearest the
// change has to run first, or the second finds nothing to carry.
Q_DECLARE_METATYPE(davtest::ServerKind)

using davtest::CalendarServer;
using davtest::ServerKind;
using testfiles::readAll;
using testfiles::writeAll;

namespace {

const QString &Tool = programrun::VeldaTool;

// One whole record as it stands in the file, so records joined with + make a schedule to write or
// to compare byte for byte.
QByteArray line(const char *date, const char *item, const char *text)
{
    return scheduleRecord(date, QString::fromUtf8(item), QString::fromUtf8(text));
}

// vdirsyncer and khal in a home of their own.
class Device
{
public:
    // The server must be up already, since discover contacts it. A failure is kept for ready() to
    // report.
    explicit Device(const CalendarServer &server)
    {
        const QString d = m_home.path();
        // The login where the server asks for one, the password read from its file.
        QByteArray login;
        // Appended after the url line of the last section, so these settings belong to the remote
        // storage. vdirsyncer gets the password by running cat, and its configuration holds only
        // the path.
        if (!server.user().isEmpty())
            login = "username = \"" + server.user().toUtf8() +
                    "\"\npassword.fetch = [\"command\", \"cat\", \"" +
                    QFile::encodeName(server.passwordFile()) + "\"]\n";
        QDir().mkpath(d + QStringLiteral("/events"));
        // With collections = null the two storages are paired directly: the url is the calendar
        // itself, and the .ics files lie straight in events/.
        writeAll(d + QStringLiteral("/vdirsyncer"),
                 "[general]\nstatus_path = \"" + QFile::encodeName(d) +
                     "/status/\"\n[pair cal]\na = \"local\"\nb = \"remote\"\ncollections = "
                     "null\n[storage local]\ntype = \"filesystem\"\npath = \"" +
                     QFile::encodeName(d) +
                     "/events/\"\nfileext = \".ics\"\n[storage remote]\ntype = \"caldav\"\nurl = "
                     "\"" +
                     server.url().toUtf8() + "\"\n" + login);
        // The formats match what the tests pass and look for, such as 2024-05-05 and 10:00 in
        // arguments and 15:00 in a listing. The cache goes into this home too.
        writeAll(d + QStringLiteral("/khal"),
                 "[calendars]\n[[cal]]\npath = " + QFile::encodeName(d) +
                     "/events/\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                     "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                     "longdatetimeformat = %Y-%m-%d %H:%M\nlocal_timezone = Asia/Tokyo\n"
                     "default_timezone = Asia/Tokyo\n[default]\ndefault_calendar = cal\n"
                     "[sqlite]\npath = " +
                     QFile::encodeName(d) + "/khal.db\n");
        // The system's variables stay as the base, so the programs are still found through PATH;
        // the ones below keep them off the user's own configuration and data.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), d);
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), d + QStringLiteral("/config"));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), d + QStringLiteral("/data"));
        m_env.insert(QStringLiteral("VDIRSYNCER_CONFIG"), d + QStringLiteral("/vdirsyncer"));
        m_env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
        // Has to come last, as run() uses m_env and the files above. vdirsyncer refuses to sync a
        // pair that was never discovered.
        m_ready = run(QStringLiteral("vdirsyncer"), {QStringLiteral("discover")}).status == 0;
    }
    bool ready() const { return m_ready; }
    QString events() const { return m_home.path() + QStringLiteral("/events"); }
    // Sorted by name, so lists taken before and after a sync can be compared whole.
    QStringList eventFiles() const
    {
        return QDir(events()).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    }

    bool sync() { return run(QStringLiteral("vdirsyncer"), {QStringLiteral("sync")}).status == 0; }
    QString list(const QString &from, const QString &days)
    {
        return QString::fromUtf8(khal({QStringLiteral("list"), from, days}).out);
    }
    // -c is an option of khal itself and must stand before the subcommand, so args begins with the
    // subcommand.
    davtest::ToolRun khal(QStringList args)
    {
        return run(QStringLiteral("khal"),
                   QStringList{QStringLiteral("-c"), m_home.path() + QStringLiteral("/khal")} +
                       args);
    }

private:
    // Callers such as sync() keep only whether the status was 0, so the program's own message is
    // logged here.
    davtest::ToolRun run(const QString &program, const QStringList &args)
    {
        const davtest::ToolRun r = davtest::runTool(program, args, m_env);
        if (r.status != 0)
            qWarning("%s %s: %s", qPrintable(program), qPrintable(args.join(u' ')),
                     r.err.constData());
        return r;
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    bool m_ready = false;
};

davtest::ToolRun syncFile(const QString &file, const CalendarServer &server)
{
    return davtest::runTool(
        Tool, QStringList{QStringLiteral("sync"), file, QStringLiteral("--url"), server.url()} +
                  server.clientArguments());
}

} // namespace

class SecondDeviceTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void init();
    void cleanup();
    void khalSeesOurEvents();
    void eventMadeInKhalArrives();
    void changeHereStaysTheSameEvent();
    void deletionsGoBothWays();

private:
    std::unique_ptr<CalendarServer> m_server;
    std::unique_ptr<Device> m_device;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

// Each case with a server that needs no login and one that always asks for it.
void SecondDeviceTest::initTestCase_data()
{
    QTest::addColumn<ServerKind>("kind");
    davtest::Davical::prestart(); // it starts while the first case runs
    // Global rows: Qt runs every test function once with each, so four functions make eight runs.
    for (ServerKind kind : {ServerKind::Radicale, ServerKind::Davical})
        QTest::newRow(davtest::serverName(kind)) << kind;
}

// The order matters: the device is configured from a running server, and its first sync finds
// events only after the file was sent. The state file left beside m_file makes later syncs
// incremental.
void SecondDeviceTest::init()
{
    QFETCH_GLOBAL(ServerKind, kind);
    m_server = std::make_unique<CalendarServer>(kind);
    QVERIFY(m_server->up());
    m_device = std::make_unique<Device>(*m_server);
    QVERIFY(m_device->ready());
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(QStringLiteral("velda.txt"));
    // A time at the head of the text makes a timed event, here 15:00; the second entry, without
    // one, lasts all day.
    QVERIFY(writeAll(m_file,
                     line("2024/05/02", "仕事", "PM3:00 会議") + line("2024/05/03", "", "休み")));
    const davtest::ToolRun r = syncFile(m_file, *m_server);
    QVERIFY2(r.status == 0, r.err);
    QVERIFY(m_device->sync());
}

// Removing the folders also drops the sync state and vdirsyncer's status, so the next run begins
// with a first sync.
void SecondDeviceTest::cleanup()
{
    m_device.reset();
    m_server.reset();
    m_dir.reset();
}

void SecondDeviceTest::khalSeesOurEvents()
{
    QCOMPARE(m_device->eventFiles().size(), 2);
    // Two days from 2 May take in both entries, on the 2nd and the 3rd.
    const QString listed = m_device->list(QStringLiteral("2024-05-02"), QStringLiteral("2d"));
    QVERIFY2(listed.contains(QStringLiteral("15:00")) && listed.contains(QStringLiteral("会議")),
             qPrintable(listed));
    QVERIFY2(listed.contains(QStringLiteral("休み")), qPrintable(listed));
}

void SecondDeviceTest::eventMadeInKhalArrives()
{
    // A date alone makes an all-day event; the date with two times below makes one from 10:00 to
    // 11:00.
    QCOMPARE(
        m_device
            ->khal({QStringLiteral("new"), QStringLiteral("2024-05-05"), QStringLiteral("歯医者")})
            .status,
        0);
    QCOMPARE(
        m_device
            ->khal({QStringLiteral("new"), QStringLiteral("2024-05-06"), QStringLiteral("10:00"),
                    QStringLiteral("11:00"), QStringLiteral("打ち合わせ")})
            .status,
        0);
    QVERIFY(m_device->sync());
    const davtest::ToolRun r = syncFile(m_file, *m_server);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("took: 2 added"), r.out);
    // Events from khal arrive with an empty item, and of 10:00 to 11:00 only the start is kept, as
    // AM10:00.
    const QByteArray expected = line("2024/05/02", "仕事", "PM3:00 会議") +
                                line("2024/05/03", "", "休み") + line("2024/05/05", "", "歯医者") +
                                line("2024/05/06", "", "AM10:00 打ち合わせ");
    QCOMPARE(readAll(m_file), expected);
    // Taken as they are: the next syncs of both sides move nothing.
    QVERIFY(syncFile(m_file, *m_server)
                .out.startsWith("sent: 0 added, 0 changed, 0 "
                                "deleted\ntook: 0 added"));
    QVERIFY(m_device->sync());
    // The two from init and khal's two; a fifth would be an event sent back as a new one.
    QCOMPARE(m_device->eventFiles().size(), 4);
    QCOMPARE(readAll(m_file), expected);
}

// Calls the engine directly to hand it the pair of old and new entry. From the file alone, the
// edit would count as one deletion and one addition, and the event would lose its identity.
void SecondDeviceTest::changeHereStaysTheSameEvent()
{
    // The program changes an entry (one step of its history carries the UID along).
    const QByteArray before = MakeEntry("2024/05/03", "        ", sj(QStringLiteral("休み")));
    // Eight blanks are the empty item here, where line() takes an empty string.
    const QByteArray after = MakeEntry("2024/05/03", "        ", sj(QStringLiteral("代休")));
    const QStringList filesBefore = m_device->eventFiles();
    caldav::SyncState state;
    QVERIFY(caldav::readSyncState(caldav::stateFilePath(m_file), state));
    caldav::DavClient client(QUrl(m_server->url()), m_server->user(), m_server->password());
    // The list is the whole schedule: the meeting is passed unchanged because an entry left out
    // would be deleted on the server.
    const caldav::SyncResult r = caldav::syncCalendar(
        client,
        {MakeEntry("2024/05/02", sj(QStringLiteral("仕事")), sj(QStringLiteral("PM3:00 会議"))),
         after},
        state, {{before, after}});
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.counts.sentChanged, 1);
    QCOMPARE(r.counts.sentAdded + r.counts.sentDeleted, 0);

    QVERIFY(m_device->sync());
    // The same file names show that the event was rewritten in place, not replaced by another.
    QCOMPARE(m_device->eventFiles(), filesBefore);
    const QString listed = m_device->list(QStringLiteral("2024-05-03"), QStringLiteral("1d"));
    QVERIFY2(listed.contains(QStringLiteral("代休")) && !listed.contains(QStringLiteral("休み\n")),
             qPrintable(listed));
}

void SecondDeviceTest::deletionsGoBothWays()
{
    const QByteArray shopping = line("2024/05/04", "家", "買い物");
    QVERIFY(writeAll(m_file, readAll(m_file) + shopping));
    QCOMPARE(syncFile(m_file, *m_server).status, 0);
    QVERIFY(m_device->sync());
    QCOMPARE(m_device->eventFiles().size(), 3);

    // Here: the timed entry goes.
    QVERIFY(writeAll(m_file, line("2024/05/03", "", "休み") + shopping));
    davtest::ToolRun r = syncFile(m_file, *m_server);
    QVERIFY2(r.out.contains("sent: 0 added, 0 changed, 1 deleted"), r.out);
    QVERIFY(m_device->sync());
    QCOMPARE(m_device->eventFiles().size(), 2);
    QVERIFY(!m_device->list(QStringLiteral("2024-05-02"), QStringLiteral("3d"))
                 .contains(QStringLiteral("会議")));

    // There: the other device deletes an event (khal keeps one file per event).
    QString holiday;
    // File names don't tell which event is which, so the holiday is found by its text.
    for (const QString &f : m_device->eventFiles()) {
        if (readAll(m_device->events() + QLatin1Char('/') + f).contains("休み"))
            holiday = f;
    }
    // If none matched, the path is the folder itself, which QFile::remove does not delete, and the
    // check fails.
    QVERIFY(QFile::remove(m_device->events() + QLatin1Char('/') + holiday));
    // vdirsyncer's status records that the file was there at the last sync, so its absence is
    // passed on as a deletion instead of the event being fetched again.
    QVERIFY(m_device->sync());
    // Of three events the meeting went from here and the holiday from there; only the shopping is
    // left.
    QCOMPARE(m_server->eventNames().size(), 1);
    r = syncFile(m_file, *m_server);
    QVERIFY2(r.out.contains("took: 0 added, 0 changed, 1 deleted"), r.out);
    QCOMPARE(readAll(m_file), shopping);
}

VELDA_REGISTER_TEST(SecondDeviceTest)
#include "tst_seconddevice.moc"
