#include "schedule/scheduleentry.h"
#include "sync/syncengine.h"
#include "sync/syncstate.h"

#include "davserver.h"
#include "fakes/programrun.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(caldav::Carry)
Q_DECLARE_METATYPE(davtest::ServerKind)

using davtest::CalendarServer;
using davtest::FaultProxy;
using davtest::Radicale;
using davtest::ServerKind;
using testfiles::readAll;
using testfiles::writeAll;

namespace {

const QString &Tool = programrun::VeldaTool;

QByteArray line(const char *date, const char *item, const char *text)
{
    return scheduleRecord(date, QString::fromUtf8(item), QString::fromUtf8(text));
}

// The schedule most tests start from: a timed entry, an all-day one, two alike on one day.
QByteArray startSchedule()
{
    return line("2024/05/02", "仕事", "PM3:00 会議") + line("2024/05/03", "", "休み") +
           line("2024/05/04", "家", "買い物") + line("2024/05/04", "家", "買い物");
}

davtest::ToolRun sync(const QString &file, const QString &url, QStringList more = {})
{
    return davtest::runTool(
        Tool, QStringList{QStringLiteral("sync"), file, QStringLiteral("--url"), url} + more);
}

// A sync with the server's calendar, with its login where it asks for one; through url (a
// proxy in front of it) where one is given.
davtest::ToolRun sync(const QString &file, const CalendarServer &server, const QString &url = {},
                      const QStringList &more = {})
{
    return sync(file, url.isEmpty() ? server.url() : url, server.clientArguments() + more);
}

QByteArray syncToken(const QString &file)
{
    caldav::SyncState s;
    caldav::readSyncState(caldav::stateFilePath(file), s);
    return s.syncToken;
}

// Whether a write or a deletion was done (a server answers 201, 204 or 200).
bool succeeded(int status)
{
    return status >= 200 && status < 300;
}

// The calendar servers the sync is tried with, for a table of cases; DAViCal, whose start takes
// seconds, starts while the cases before its own run.
QList<ServerKind> everyServer()
{
    davtest::Davical::prestart();
    return {ServerKind::Radicale, ServerKind::Xandikos, ServerKind::Davical};
}

// A row per calendar server.
void serverRows(const char *what = nullptr)
{
    QTest::addColumn<ServerKind>("kind");
    for (ServerKind kind : everyServer()) {
        if (what)
            QTest::addRow("%s, %s", what, davtest::serverName(kind)) << kind;
        else
            QTest::addRow("%s", davtest::serverName(kind)) << kind;
    }
}

} // namespace

class SyncToolTest : public QObject
{
    Q_OBJECT
private slots:
    void firstSyncThenNothingChanges_data() { serverRows(); }
    void firstSyncThenNothingChanges();
    void freshDeviceTakesAWholeCalendar_data();
    void freshDeviceTakesAWholeCalendar();
    void changesReachTheOtherSide_data();
    void changesReachTheOtherSide();
    void changedOnBothSidesKeepsBoth_data() { serverRows(); }
    void changedOnBothSidesKeepsBoth();
    void faultsLoseAndDoubleNothing_data();
    void faultsLoseAndDoubleNothing();
    void deletionOfAnEventChangedMeanwhileKeepsTheChange_data() { serverRows(); }
    void deletionOfAnEventChangedMeanwhileKeepsTheChange();
    void uidTakenMeanwhile_data() { serverRows(); }
    void uidTakenMeanwhile();
    void eventSentThenChangedThere_data();
    void eventSentThenChangedThere();
    void tokenTheServerDoesNotKnow_data() { serverRows(); }
    void tokenTheServerDoesNotKnow();
    void login_data();
    void login();
    void passwordFromTheSecretStore();
    void loginGoesToNoOtherServer();
    void badAddressFailsClearly();
    void certificateThatDoesNotVerifyFails();
};

void SyncToolTest::firstSyncThenNothingChanges()
{
    QFETCH(ServerKind, kind);
    CalendarServer server(kind);
    QVERIFY(server.up());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("velda.txt"));
    // A record kept aside stays in the file and goes nowhere.
    const QByteArray schedule = startSchedule() + "\"2024/13/40\",\"x\",\"odd\"\r\n";
    QVERIFY(writeAll(a, schedule));

    davtest::ToolRun r = sync(a, server);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("sent: 4 added, 0 changed, 0 deleted"), r.out + r.err);
    QCOMPARE(server.eventNames().size(), 4);
    QCOMPARE(readAll(a), schedule);
    QVERIFY(QFile::exists(a + QStringLiteral(".sync")));

    // Once more with nothing changed: the file byte for byte, no event written again.
    QHash<QString, QByteArray> events;
    for (const QString &f : server.eventNames())
        events.insert(f, server.eventData(f));
    r = sync(a, server);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("sent: 0 added, 0 changed, 0 deleted\ntook: 0 added, 0 changed, 0 "
                            "deleted\nconflicts kept: 0"),
             r.out);
    QCOMPARE(readAll(a), schedule);
    const QByteArray token = syncToken(a);
    r = sync(a, server);
    QCOMPARE(syncToken(a), token);
    for (const QString &f : server.eventNames())
        QCOMPARE(server.eventData(f), events.value(f));

    // A second device starting empty gets the same schedule, less what was kept aside.
    const QString b = dir.filePath(QStringLiteral("b.txt"));
    r = sync(b, server);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("took: 4 added"), r.out);
    QCOMPARE(readAll(b), startSchedule());
}

void SyncToolTest::freshDeviceTakesAWholeCalendar_data()
{
    QTest::addColumn<ServerKind>("kind");
    QTest::addColumn<bool>("refused"); // the whole calendar in one answer is answered 500
    for (ServerKind kind : everyServer())
        QTest::addRow("%s", davtest::serverName(kind)) << kind << false;
    QTest::newRow("Radicale, the whole calendar refused") << ServerKind::Radicale << true;
}

// More events than one request asks for by name: the whole calendar comes in one answer, or,
// where that fails, by name.
void SyncToolTest::freshDeviceTakesAWholeCalendar()
{
    QFETCH(ServerKind, kind);
    QFETCH(bool, refused);
    CalendarServer server(kind);
    QVERIFY(server.up());
    FaultProxy proxy(server.port(), server.path());
    int reports = 0;
    proxy.fault = [&](const QByteArray &verb, const QByteArray &, int) {
        // The first is the listing.
        return refused && verb == "REPORT" && reports++ == 1 ? FaultProxy::Fault::Answer500
                                                             : FaultProxy::Fault::Pass;
    };
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    QByteArray schedule;
    for (int i = 0; i < 260; ++i) {
        const QByteArray date = QStringLiteral("2024/%1/%2")
                                    .arg(1 + i / 28, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        schedule += line(date.constData(), i % 2 ? "仕事" : "",
                         QByteArray("予定 " + QByteArray::number(i)).constData());
    }
    QVERIFY(writeAll(a, schedule));
    davtest::ToolRun r = sync(a, server);
    QVERIFY2(r.out.startsWith("sent: 260 added"), r.out + r.err);
    const QString b = dir.filePath(QStringLiteral("b.txt"));
    r = sync(b, server, proxy.url());
    QVERIFY2(r.out.contains("took: 260 added, 0 changed, 0 deleted"), r.out + r.err);
    // The listing, the whole calendar, and after a refusal two requests by name.
    QCOMPARE(proxy.requests(), refused ? 4 : 2);
    QCOMPARE(readAll(b), schedule);
    r = sync(b, server);
    QVERIFY2(r.out.startsWith("sent: 0 added, 0 changed, 0 deleted\ntook: 0 added, 0 changed, 0 "
                              "deleted"),
             r.out + r.err);
}

void SyncToolTest::changesReachTheOtherSide_data()
{
    QTest::addColumn<ServerKind>("kind");
    QTest::addColumn<QByteArray>("edited");  // A's schedule after the edit
    QTest::addColumn<QByteArray>("summary"); // A's summary line
    // The edit as the organizer keeps it in the state file until a sync sends it.
    QTest::addColumn<caldav::Carry>("carried");
    // The events' data left out of the answer with the changes since the token (as a server
    // may): they are asked for on their own.
    QTest::addColumn<bool>("dataLeftOut");
    // The requests of the other device's sync that takes the change: the changes since the
    // token, with the data of the events changed there where the server gives it (Radicale
    // does; Xandikos and DAViCal answer 404 for it), and else a request for those events.
    QTest::addColumn<int>("requests");
    const QByteArray changed = line("2024/05/02", "仕事", "PM4:00 会議") +
                               line("2024/05/03", "", "休み") + line("2024/05/04", "家", "買い物") +
                               line("2024/05/04", "家", "買い物");
    const QByteArray deleted = line("2024/05/02", "仕事", "PM3:00 会議") +
                               line("2024/05/04", "家", "買い物") +
                               line("2024/05/04", "家", "買い物");
    const QByteArray oneOfTwo = line("2024/05/02", "仕事", "PM3:00 会議") +
                                line("2024/05/03", "", "休み") + line("2024/05/04", "家", "買い物");
    const caldav::Carry edit{MakeEntry("2024/05/02", sj("仕事"), sj("PM3:00 会議")),
                             MakeEntry("2024/05/02", sj("仕事"), sj("PM4:00 会議"))};
    for (ServerKind kind : everyServer()) {
        for (bool leftOut : {false, true}) {
            if (leftOut && kind != ServerKind::Radicale)
                continue; // the others give no data there anyway
            const QByteArray server =
                QByteArray(davtest::serverName(kind)) + (leftOut ? ", data left out" : "");
            const int fetched = kind == ServerKind::Radicale && !leftOut ? 1 : 2;
            QTest::addRow("added, %s", server.constData())
                << kind << startSchedule() + line("2024/05/09", "仕事", "AM9:30 出張")
                << QByteArray("sent: 1 added, 0 changed, 0 deleted") << caldav::Carry{} << leftOut
                << fetched;
            if (!leftOut) { // a deletion has no data
                QTest::addRow("deleted, %s", server.constData())
                    << kind << deleted << QByteArray("sent: 0 added, 0 changed, 1 deleted")
                    << caldav::Carry{} << false << 1;
                QTest::addRow("one of two alike deleted, %s", server.constData())
                    << kind << oneOfTwo << QByteArray("sent: 0 added, 0 changed, 1 deleted")
                    << caldav::Carry{} << false << 1;
            }
            QTest::addRow("changed by another program, %s", server.constData())
                << kind << changed << QByteArray("sent: 1 added, 0 changed, 1 deleted")
                << caldav::Carry{} << leftOut << fetched;
            QTest::addRow("changed in the organizer, %s", server.constData())
                << kind << changed << QByteArray("sent: 0 added, 1 changed, 0 deleted") << edit
                << leftOut << fetched;
        }
    }
}

namespace {

// The answer without the events' data (each calendar-data element taken out of its prop).
QByteArray withoutCalendarData(const QByteArray &answer)
{
    static const QRegularExpression data(
        QStringLiteral("<([A-Za-z0-9]+:)?calendar-data\\b[^>]*?(/>|>.*?</\\1calendar-data>)"),
        QRegularExpression::DotMatchesEverythingOption);
    return QString::fromUtf8(answer).remove(data).toUtf8();
}

} // namespace

void SyncToolTest::changesReachTheOtherSide()
{
    QFETCH(QByteArray, edited);
    QFETCH(QByteArray, summary);
    QFETCH(caldav::Carry, carried);
    QFETCH(ServerKind, kind);
    QFETCH(bool, dataLeftOut);
    QFETCH(int, requests);
    CalendarServer server(kind);
    QVERIFY(server.up());
    FaultProxy proxy(server.port(), server.path());
    int changesLeftOut = 0;
    if (dataLeftOut) {
        proxy.rewrite = [&](const QByteArray &request, const QByteArray &body) {
            if (!request.contains("sync-collection") || !body.contains("calendar-data>"))
                return body;
            ++changesLeftOut;
            return withoutCalendarData(body);
        };
    }
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt")),
                  b = dir.filePath(QStringLiteral("b.txt"));
    QVERIFY(writeAll(a, startSchedule()));
    QCOMPARE(sync(a, server).status, 0);
    QCOMPARE(sync(b, server, proxy.url()).status, 0); // B, another device, syncs through the proxy
    QCOMPARE(readAll(b), startSchedule());

    QVERIFY(writeAll(a, edited));
    const QStringList names = server.eventNames();
    if (!carried.from.isEmpty()) {
        caldav::SyncState state;
        QVERIFY(caldav::readSyncState(caldav::stateFilePath(a), state));
        state.carried.append(carried);
        QVERIFY(caldav::writeSyncState(caldav::stateFilePath(a), state));
    }
    davtest::ToolRun r = sync(a, server);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(summary), r.out);
    if (!carried.from.isEmpty()) {
        QCOMPARE(server.eventNames(), names); // the same event, under its own name
        caldav::SyncState state;
        QVERIFY(caldav::readSyncState(caldav::stateFilePath(a), state));
        QVERIFY(state.carried.isEmpty());
    }
    const qsizetype mark = proxy.log.size();
    r = sync(b, server, proxy.url());
    QVERIFY2(r.status == 0, r.out + r.err);
    QCOMPARE(readAll(b), edited);
    QVERIFY2(proxy.log.size() - mark == requests, proxy.log.mid(mark).join('\n'));
    QCOMPARE(changesLeftOut, dataLeftOut && requests > 1 ? 1 : 0);
    // And back: nothing more to do on either side.
    r = sync(a, server);
    QVERIFY2(r.out.startsWith("sent: 0 added, 0 changed, 0 deleted\ntook: 0 added, 0 changed, 0 "
                              "deleted"),
             r.out);
    QCOMPARE(readAll(a), edited);
}

void SyncToolTest::changedOnBothSidesKeepsBoth()
{
    QFETCH(ServerKind, kind);
    CalendarServer server(kind);
    QVERIFY(server.up());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeAll(a, line("2024/05/03", "", "休み")));
    QCOMPARE(sync(a, server).status, 0);
    const QString name = server.eventNames().value(0);
    QVERIFY(!name.isEmpty());
    // Another calendar renames the event; here the entry is deleted meanwhile.
    QByteArray ics = server.eventData(name);
    ics.replace("SUMMARY:休み", "SUMMARY:代休");
    QVERIFY(ics.contains("代休"));
    QVERIFY(succeeded(server.putEvent(name, ics)));
    QVERIFY(writeAll(a, line("2024/05/03", "", "有休")));

    const davtest::ToolRun r = sync(a, server);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("conflicts kept: 1"), r.out);
    QCOMPARE(readAll(a), line("2024/05/03", "", "代休") + line("2024/05/03", "", "有休"));
    QCOMPARE(server.eventNames().size(), 2);
}

void SyncToolTest::faultsLoseAndDoubleNothing_data()
{
    QTest::addColumn<QByteArray>("verbs"); // one or several, as "REPORT|PROPFIND"
    QTest::addColumn<int>("nth");          // of the requests with those verbs; -1: every one
    QTest::addColumn<int>("fault");
    // What the faulty sync does: 1 fails; 0 completes; -1 either (Qt sends a request again
    // once when a kept-alive connection closes under it, so a cut connection may heal).
    QTest::addColumn<int>("status");
    using F = FaultProxy::Fault;
    QTest::newRow("500 on every listing")
        << QByteArray("REPORT|PROPFIND") << -1 << int(F::Answer500) << 1;
    // A server that fails the changes since the token may no longer know the token: it is
    // listed whole instead.
    QTest::newRow("500 on the changes since the token")
        << QByteArray("REPORT") << 0 << int(F::Answer500) << 0;
    QTest::newRow("500 on an upload") << QByteArray("PUT") << 1 << int(F::Answer500) << 1;
    QTest::newRow("upload times out") << QByteArray("PUT") << 0 << int(F::Hang) << 1;
    QTest::newRow("cut before an upload") << QByteArray("PUT") << 2 << int(F::CutBefore) << -1;
    QTest::newRow("cut after an upload") << QByteArray("PUT") << 0 << int(F::CutAfter) << -1;
    QTest::newRow("cut after a delete") << QByteArray("DELETE") << 0 << int(F::CutAfter) << -1;
    QTest::newRow("500 on a delete") << QByteArray("DELETE") << 0 << int(F::Answer500) << 1;
}

void SyncToolTest::faultsLoseAndDoubleNothing()
{
    QFETCH(QByteArray, verbs);
    QFETCH(int, nth);
    QFETCH(int, fault);
    QFETCH(int, status);
    Radicale server;
    QVERIFY(server.up());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    // One synced entry to delete and four new ones to upload.
    FaultProxy proxy(server.port());
    QVERIFY(writeAll(a, line("2024/04/01", "", "古い")));
    QCOMPARE(sync(a, server, proxy.url()).status, 0);
    const QByteArray edited = startSchedule();
    QVERIFY(writeAll(a, edited));
    const QByteArray stateBefore = readAll(a + QStringLiteral(".sync"));

    int seen = 0;
    const QList<QByteArray> faulty = verbs.split('|');
    proxy.fault = [&](const QByteArray &v, const QByteArray &, int) {
        if (!faulty.contains(v))
            return FaultProxy::Fault::Pass;
        const int n = seen++;
        return nth < 0 || n == nth ? FaultProxy::Fault(fault) : FaultProxy::Fault::Pass;
    };
    davtest::ToolRun r =
        sync(a, server, proxy.url(), {QStringLiteral("--timeout"), QStringLiteral("1")});
    QVERIFY2(status < 0 ? r.status == 0 || r.status == 1 : r.status == status,
             r.out + r.err + proxy.log.join('\n'));
    if (r.status == 1) {
        QVERIFY2(r.err.contains("failed"), r.err);
        QCOMPARE(readAll(a), edited);
        QCOMPARE(readAll(a + QStringLiteral(".sync")), stateBefore);
    }

    // The next sync completes; the server holds each entry once, as a fresh device sees.
    proxy.fault = {};
    r = sync(a, server, proxy.url());
    QVERIFY2(r.status == 0, r.out + r.err + proxy.log.join('\n'));
    QCOMPARE(readAll(a), edited);
    QCOMPARE(server.eventNames().size(), 4);
    const QString c = dir.filePath(QStringLiteral("c.txt"));
    QCOMPARE(sync(c, server).status, 0);
    QCOMPARE(readAll(c), edited);
}

void SyncToolTest::deletionOfAnEventChangedMeanwhileKeepsTheChange()
{
    QFETCH(ServerKind, kind);
    CalendarServer server(kind);
    QVERIFY(server.up());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    FaultProxy proxy(server.port(), server.path());
    QVERIFY(writeAll(a, line("2024/05/03", "", "休み")));
    QCOMPARE(sync(a, server, proxy.url()).status, 0);
    const QString name = server.eventNames().value(0);
    QVERIFY(writeAll(a, QByteArray()));

    // Another device renames the event just before our DELETE reaches the server (412).
    proxy.before = [&](const QByteArray &v, const QByteArray &, int) {
        if (v != "DELETE")
            return;
        QByteArray ics = server.eventData(name);
        ics.replace("SUMMARY:休み", "SUMMARY:代休");
        QVERIFY(succeeded(server.putEvent(name, ics)));
    };
    const davtest::ToolRun r = sync(a, server, proxy.url());
    QCOMPARE(r.status, 0);
    QVERIFY(proxy.log.contains("DELETE " + server.path().toUtf8() + name.toUtf8()));
    QCOMPARE(readAll(a), line("2024/05/03", "", "代休"));
    QCOMPARE(server.eventNames(), QStringList{name});
}

// Another device writes an event under the UID ours is about to take, just before our upload.
void SyncToolTest::uidTakenMeanwhile()
{
    QFETCH(ServerKind, kind);
    CalendarServer server(kind);
    QVERIFY(server.up());
    FaultProxy proxy(server.port(), server.path());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    const QByteArray holiday = line("2024/05/03", "", "休み");
    QVERIFY(writeAll(a, holiday));
    const QByteArray uid = caldav::newEventUid(MakeEntry("2024/05/03", "        ", sj("休み")), 0);
    bool written = false;
    proxy.before = [&](const QByteArray &v, const QByteArray &, int) {
        if (v != "PUT" || written)
            return;
        written = true;
        const int status =
            server.putEvent(QStringLiteral("theirs.ics"),
                            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n"
                            "BEGIN:VEVENT\r\nUID:" +
                                uid +
                                "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:"
                                "20240506\r\nSUMMARY:代休\r\nEND:VEVENT\r\n"
                                "END:VCALENDAR\r\n");
        QVERIFY2(status == 201, QByteArray::number(status));
    };
    // The sync completes, or fails and the next one does; each event is on the server once.
    davtest::ToolRun r = sync(a, server, proxy.url());
    if (r.status != 0)
        r = sync(a, server, proxy.url());
    QVERIFY2(r.status == 0, r.out + r.err);
    QVERIFY(written);
    QCOMPARE(server.eventNames().size(), 2);
    r = sync(a, server);
    QVERIFY2(r.status == 0, r.out + r.err);
    QCOMPARE(readAll(a), holiday + line("2024/05/06", "", "代休"));
    QCOMPARE(server.eventNames().size(), 2);
    const QString c = dir.filePath(QStringLiteral("c.txt"));
    QCOMPARE(sync(c, server).status, 0);
    QCOMPARE(readAll(c), holiday + line("2024/05/06", "", "代休"));
}

void SyncToolTest::eventSentThenChangedThere_data()
{
    QTest::addColumn<ServerKind>("kind");
    QTest::addColumn<bool>("deleted"); // else put back there as it was before our change
    for (ServerKind kind : everyServer()) {
        QTest::addRow("deleted, %s", davtest::serverName(kind)) << kind << true;
        QTest::addRow("put back as it was, %s", davtest::serverName(kind)) << kind << false;
    }
}

// Another device deletes an event this side wrote, or puts back what it held before, before
// the next sync: the server lists no change since the token of a sync that came before the
// write, yet the next sync takes it.
void SyncToolTest::eventSentThenChangedThere()
{
    QFETCH(ServerKind, kind);
    QFETCH(bool, deleted);
    CalendarServer server(kind);
    QVERIFY(server.up());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    const QByteArray kept = line("2024/05/04", "家", "買い物");
    const QByteArray holiday = line("2024/05/03", "", "休み");
    QVERIFY(writeAll(a, holiday + kept));
    QCOMPARE(sync(a, server).status, 0);
    QString name;
    for (const QString &f : server.eventNames()) {
        if (server.eventData(f).contains("休み"))
            name = f;
    }
    QVERIFY(!name.isEmpty());
    const QByteArray before = server.eventData(name);
    if (deleted) {
        const int status = server.deleteEvent(name);
        QVERIFY2(succeeded(status), QByteArray::number(status));
    } else {
        // Changed here in the organizer and sent; the other device writes back its own copy.
        QCOMPARE(sync(a, server).status, 0);
        QVERIFY(writeAll(a, line("2024/05/03", "", "代休") + kept));
        caldav::SyncState state;
        QVERIFY(caldav::readSyncState(caldav::stateFilePath(a), state));
        state.carried.append({MakeEntry("2024/05/03", "        ", sj("休み")),
                              MakeEntry("2024/05/03", "        ", sj("代休"))});
        QVERIFY(caldav::writeSyncState(caldav::stateFilePath(a), state));
        const davtest::ToolRun r = sync(a, server);
        QVERIFY2(r.out.startsWith("sent: 0 added, 1 changed"), r.out + r.err);
        const int status = server.putEvent(name, before);
        QVERIFY2(succeeded(status), QByteArray::number(status));
    }

    const davtest::ToolRun r = sync(a, server);
    QVERIFY2(r.status == 0, r.out + r.err);
    QVERIFY2(r.out.startsWith(deleted ? "sent: 0 added, 0 changed, 0 deleted\ntook: 0 added, 0 "
                                        "changed, 1 deleted"
                                      : "sent: 0 added, 0 changed, 0 deleted\ntook: 0 added, 1 "
                                        "changed, 0 deleted"),
             r.out);
    QCOMPARE(readAll(a), deleted ? kept : holiday + kept);
}

void SyncToolTest::tokenTheServerDoesNotKnow()
{
    QFETCH(ServerKind, kind);
    CalendarServer server(kind);
    QVERIFY(server.up());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeAll(a, startSchedule()));
    QCOMPARE(sync(a, server).status, 0);
    QCOMPARE(sync(a, server).status, 0);
    // The token kept names no state of the calendar the server has (one restored from a backup
    // or made anew, or one the server forgot since: DAViCal keeps a week of them): its last
    // digit is another.
    caldav::SyncState state;
    QVERIFY(caldav::readSyncState(caldav::stateFilePath(a), state));
    QVERIFY(!state.syncToken.isEmpty());
    QByteArray &token = state.syncToken;
    token.back() = token.back() == '0' ? '1' : '0';
    QVERIFY(caldav::writeSyncState(caldav::stateFilePath(a), state));
    // Meanwhile another device renames one event and deletes another, and an entry is added
    // here; the two alike stay as they were.
    QString holiday, meeting;
    for (const QString &f : server.eventNames()) {
        const QByteArray data = server.eventData(f);
        if (data.contains("休み"))
            holiday = f;
        else if (data.contains("会議"))
            meeting = f;
    }
    QVERIFY(!holiday.isEmpty() && !meeting.isEmpty());
    QByteArray ics = server.eventData(holiday);
    ics.replace("SUMMARY:休み", "SUMMARY:代休");
    const int put = server.putEvent(holiday, ics);
    QVERIFY2(succeeded(put), QByteArray::number(put));
    const int deleted = server.deleteEvent(meeting);
    QVERIFY2(succeeded(deleted), QByteArray::number(deleted));
    const QByteArray trip = line("2024/05/09", "仕事", "AM9:30 出張");
    const QByteArray edited = line("2024/05/03", "", "代休") + line("2024/05/04", "家", "買い物") +
                              line("2024/05/04", "家", "買い物") + trip;
    QVERIFY(writeAll(a, startSchedule() + trip));

    // Everything is listed once more (a server may answer the token with the whole calendar
    // instead of refusing it: DAViCal), so the deletion there is seen too; the sync completes
    // with a token the server knows.
    davtest::ToolRun r = sync(a, server);
    QVERIFY2(r.status == 0, r.out + r.err);
    QVERIFY2(r.out.startsWith("sent: 1 added, 0 changed, 0 deleted\ntook: 0 added, 1 changed, 1 "
                              "deleted\nconflicts kept: 0"),
             r.out);
    QCOMPARE(readAll(a), edited);
    QVERIFY(!syncToken(a).isEmpty() && syncToken(a) != token);
    r = sync(a, server);
    QVERIFY2(r.out.startsWith("sent: 0 added, 0 changed, 0 deleted\ntook: 0 added, 0 changed, 0 "
                              "deleted"),
             r.out + r.err);
    QCOMPARE(server.eventNames().size(), 4);
    const QString c = dir.filePath(QStringLiteral("c.txt"));
    QCOMPARE(sync(c, server).status, 0);
    QCOMPARE(readAll(c), edited);
}

void SyncToolTest::login_data()
{
    QTest::addColumn<ServerKind>("kind");
    // %1: the file that holds the server's password (DAViCal's, a random one of its own).
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status");
    davtest::Davical::prestart(); // while the cases with Radicale run
    QTest::newRow("right") << ServerKind::Radicale
                           << QStringLiteral("printf 'pa ss\\nsecond line\\n'") << 0;
    QTest::newRow("wrong") << ServerKind::Radicale << QStringLiteral("echo wrong") << 1;
    QTest::newRow("command fails") << ServerKind::Radicale << QStringLiteral("exit 3") << 1;
    QTest::newRow("prints nothing") << ServerKind::Radicale << QStringLiteral("true") << 1;
    QTest::newRow("right, DAViCal") << ServerKind::Davical << QStringLiteral("cat '%1'") << 0;
    QTest::newRow("wrong, DAViCal") << ServerKind::Davical << QStringLiteral("echo wrong") << 1;
}

void SyncToolTest::login()
{
    QFETCH(ServerKind, kind);
    QFETCH(QString, command);
    QFETCH(int, status);
    // Radicale asks for the user u with the password "pa ss".
    CalendarServer server(kind, kind == ServerKind::Radicale ? QStringLiteral("u") : QString(),
                          QStringLiteral("pa ss"));
    QVERIFY(server.up());
    command.replace(QLatin1String("%1"), server.passwordFile());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeAll(a, startSchedule()));
    const davtest::ToolRun r = sync(
        a, server.url(),
        {QStringLiteral("--user"), server.user(), QStringLiteral("--password-command"), command});
    QCOMPARE(r.status, status);
    QCOMPARE(server.eventNames().size(), status == 0 ? 4 : 0);
    QCOMPARE(QFile::exists(a + QStringLiteral(".sync")), status == 0);
    if (command.startsWith(QLatin1String("echo")))
        QVERIFY2(r.err.contains("refused the login"), r.err);
    for (const QByteArray &said : {r.out, r.err, readAll(a + QStringLiteral(".sync"))})
        QVERIFY(!said.contains(server.password().toUtf8()) && !said.contains("wrong"));
}

void SyncToolTest::passwordFromTheSecretStore()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
        QSKIP("gnome-keyring-daemon or dbus-run-session missing");
    Radicale server(QStringLiteral("u"), QStringLiteral("pa ss"));
    QVERIFY(server.up());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeAll(a, startSchedule()));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("pw")), "pa ss\n"));
    // A keyring of its own in a private session bus: unlocked, the password put in as the
    // program's settings put it, then a sync with --user and no password command.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    const QString key = QStringLiteral("u@") + server.url();
    const davtest::ToolRun r = davtest::runTool(
        QStringLiteral("dbus-run-session"),
        {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("printf kr | gnome-keyring-daemon --unlock --components=secrets "
                        ">/dev/null 2>&1 && \"$0\" \"$1\" < \"$2\" && \"$3\" sync \"$4\" "
                        "--url \"$5\" --user u"),
         QStringLiteral(VELDA_STORE_SECRET), key, dir.filePath(QStringLiteral("pw")), Tool, a,
         server.url()},
        env);
    QVERIFY2(r.status == 0, r.out + r.err);
    QVERIFY2(r.out.contains("sent: 4 added"), r.out);
    QCOMPARE(server.eventNames().size(), 4);
    QVERIFY(!readAll(a + QStringLiteral(".sync")).contains("pa ss"));
}

void SyncToolTest::loginGoesToNoOtherServer()
{
    Radicale server(QStringLiteral("u"), QStringLiteral("pa ss"));
    QVERIFY(server.up());
    // The server named sends the client on to another one (another port: another server).
    FaultProxy named(server.port()), other(server.port());
    named.redirectTo = other.url().section(QLatin1Char('/'), 0, 2).toUtf8();
    named.fault = [](const QByteArray &, const QByteArray &, int) {
        return FaultProxy::Fault::Redirect;
    };
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeAll(a, startSchedule()));
    const davtest::ToolRun r =
        sync(a, named.url(),
             {QStringLiteral("--user"), QStringLiteral("u"), QStringLiteral("--password-command"),
              QStringLiteral("echo 'pa ss'")});
    QCOMPARE(r.status, 1);
    QCOMPARE(other.requests(), 0);
    QCOMPARE(server.eventNames().size(), 0);
    QCOMPARE(readAll(a), startSchedule());
    QVERIFY(!QFile::exists(a + QStringLiteral(".sync")));
}

void SyncToolTest::badAddressFailsClearly()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeAll(a, startSchedule()));
    // Nothing listens there.
    davtest::ToolRun r =
        sync(a, QStringLiteral("http://127.0.0.1:%1/u/cal/").arg(davtest::freePort()));
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("refused"), r.err);
    QCOMPARE(readAll(a), startSchedule());
    QVERIFY(!QFile::exists(a + QStringLiteral(".sync")));
    r = sync(a, QStringLiteral("ftp://127.0.0.1/cal/"));
    QCOMPARE(r.status, 1);
}

void SyncToolTest::certificateThatDoesNotVerifyFails()
{
    Radicale server({}, {}, Radicale::Tls::SelfSigned);
    QVERIFY(server.up());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(writeAll(a, startSchedule()));
    const davtest::ToolRun r = sync(a, server);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("certificate does not verify") && r.err.contains("left as it was"),
             r.err);
    QCOMPARE(readAll(a), startSchedule());
    QVERIFY(!QFile::exists(a + QStringLiteral(".sync")));
    QCOMPARE(server.eventNames().size(), 0);
}

VELDA_REGISTER_TEST(SyncToolTest)
VELDA_TEST_MAIN(QCoreApplication)
#include "tst_synctool.moc"
