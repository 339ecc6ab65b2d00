// The program syncing its schedule with a calendar server (a real Radicale on loopback): what
// comes from the server is one step of the history, a change made here stays the same event
// (across a restart too), a refused login or a certificate that does not verify is said once,
// the sync comes back every five minutes, and the settings keep a section of their own.

#include "app/mainsession.h"
#include "app/synccontroller.h"
#include "categories/categorytable.h"
#include "fakes/fakeservices.h"
#include "fakes/programrun.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "schedule/scheduleentry.h"
#include "settings/profilefile.h"
#include "settings/settings.h"
#include "state/mainstate.h"
#include "sync/davserver.h"
#include "sync/syncstate.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using davtest::Radicale;
using testfiles::readAll;
using testfiles::writeAll;

namespace {

const QString &Tool = programrun::VeldaTool;

// Thursday 2024/05/02 is today.
const QByteArray Schedule = "\"2024/05/02\",\"A\",\"AM9:00 one\"\r\n"
                            "\"2024/05/03\",\"A\",\"two\"\r\n";

struct Program : FakeServices
{
    QTemporaryDir dir;
    Settings settings;
    CategoryTable categories;
    std::unique_ptr<MainSession> session;

    Program(const QString &url, const QString &user = {})
    {
        // The sync's timers are stepped by the test: the after-save sync and the five-minute
        // one start only when it says.
        QDir::setCurrent(dir.path());
        writeAll(dir.filePath(QStringLiteral("velda.txt")), Schedule);
        settings.CATEGORYFILE.clear();
        settings.settingsPath = dir.filePath(QStringLiteral("velda.ini"));
        writeAll(settings.settingsPath, "[VELDA]\r\nDATAFILE=velda.txt\r\n[sync]\r\nurl=" +
                                            url.toUtf8() + "\r\nuser=" + user.toUtf8() + "\r\n");
        session = std::make_unique<MainSession>(settings, services(), categories);
    }
    ~Program() { session.reset(); }
    // Ends the program, closed as the user closes it or not (killed after a save), and starts it
    // anew in the same folder.
    void restart(bool close)
    {
        if (close)
            QVERIFY(session->unload(dir.path()));
        session.reset();
        QDir::setCurrent(dir.path());
        session = std::make_unique<MainSession>(settings, services(), categories);
    }

    QString path() const { return dir.filePath(QStringLiteral("velda.txt")); }
    SyncController &sync() { return session->sync(); }
    MainWindow &window() { return session->window(); }
    ScheduleList &list() { return session->state().List2; }
    QByteArrayList entries()
    {
        QByteArrayList out;
        for (qsizetype i = 0; i < list().size(); ++i)
            out << list().entry(i);
        return out;
    }
    // Waits for the sync under way (or the one `start` starts) to end.
    bool synced(const std::function<void()> &start = {})
    {
        QSignalSpy ended(&sync(), &SyncController::syncEnded);
        if (start)
            start();
        return ended.wait(30000) && ended.first().first().toBool();
    }
    // An edit as the input panel makes it: the old entry out and the new one in, in one go.
    void edit(const QByteArray &date, const QByteArray &to)
    {
        const qsizetype at = list().findFirst(date);
        QVERIFY(at >= 0);
        list().removeAt(at);
        list().insert(to);
        QTest::qWait(10); // the edit ends with the handler that made it
        QVERIFY(window().autoSavePending());
    }
};

QStringList dayLines(MainSession &s, int slot)
{
    QStringList out;
    const QListWidget *l = s.form().control<QListWidget>("List1", slot);
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

} // namespace

class SyncProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void serverChangesArriveAsOneUndoableStep();
    void changeHereStaysTheSameEvent();
    void changeStaysTheSameEventAcrossARestart_data();
    void changeStaysTheSameEventAcrossARestart();
    void syncsEveryFiveMinutes();
    void refusedLoginIsSaidOnceAndSyncStops();
    void unverifiedCertificateIsSaidOnceAndSyncStops();
    void settingsHaveASectionOfTheirOwn();
};

void SyncProgramTest::serverChangesArriveAsOneUndoableStep()
{
    Radicale server;
    QVERIFY(server.up());
    // Another device put an event for today on the server.
    QTemporaryDir other;
    const QString b = other.filePath(QStringLiteral("b.txt"));
    writeAll(b, "\"2024/05/02\",\"B\",\"from there\"\r\n");
    QCOMPARE(
        davtest::runTool(Tool, {QStringLiteral("sync"), b, QStringLiteral("--url"), server.url()})
            .status,
        0);

    Program p(server.url());
    QVERIFY(p.synced()); // the sync at start
    const QByteArray theirs = MakeEntry("2024/05/02", "B", "from there");
    QVERIFY(p.entries().contains(theirs));
    QCOMPARE(p.entries().size(), 3);
    QVERIFY2(dayLines(*p.session, 4).join(u'|').contains(QStringLiteral("from there")),
             qPrintable(dayLines(*p.session, 4).join(u'|')));
    // Saved, and only then the state beside it.
    QVERIFY(readAll(p.path()).contains("from there"));
    QVERIFY(QFile::exists(caldav::stateFilePath(p.path())));
    QCOMPARE(server.eventNames().size(), 3);

    // One undo takes the whole sync back.
    p.window().undoEdit();
    QCOMPARE(p.entries().size(), 2);
    QVERIFY(!dayLines(*p.session, 4).join(u'|').contains(QStringLiteral("from there")));
}

void SyncProgramTest::changeHereStaysTheSameEvent()
{
    Radicale server;
    QVERIFY(server.up());
    Program p(server.url());
    QVERIFY(p.synced());
    const QStringList names = server.eventNames();
    QCOMPARE(names.size(), 2);

    p.edit("2024/05/03", MakeEntry("2024/05/03", "A", "two later"));
    p.window().autoSaveNow();
    // The save after an edit starts a sync a little later.
    QVERIFY(p.synced([&] { p.timers.fire(SyncController::afterSaveMs); }));

    QCOMPARE(server.eventNames(), names);
    bool found = false;
    for (const QString &f : names)
        found = found || server.eventData(f).contains("two later");
    QVERIFY(found);
}

void SyncProgramTest::changeStaysTheSameEventAcrossARestart_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("saved, then killed before the sync") << false;
    QTest::newRow("closed before the save") << true;
}

void SyncProgramTest::changeStaysTheSameEventAcrossARestart()
{
    QFETCH(bool, close);
    Radicale server;
    QVERIFY(server.up());
    Program p(server.url());
    QVERIFY(p.synced());
    const QStringList names = server.eventNames();
    QCOMPARE(names.size(), 2);
    QString name;
    for (const QString &f : names) {
        if (server.eventData(f).contains("SUMMARY:two"))
            name = f;
    }
    QVERIFY(!name.isEmpty());
    const QByteArray before = server.eventData(name);
    const QByteArray uid = before.mid(before.indexOf("\nUID:") + 1).split('\r').first();

    p.edit("2024/05/03", MakeEntry("2024/05/03", "A", "two later"));
    if (!close)
        p.window().autoSaveNow();
    p.restart(close); // no sync in between
    QCOMPARE(server.eventNames(), names);
    QVERIFY(readAll(p.path()).contains("two later"));

    QVERIFY(p.synced()); // the sync at start
    QCOMPARE(server.eventNames(), names);
    const QByteArray after = server.eventData(name);
    QVERIFY2(after.contains("two later"), after);
    QVERIFY2(after.contains(uid), uid);
    QCOMPARE(p.entries().count(MakeEntry("2024/05/03", "A", "two later")), 1);
    QCOMPARE(p.entries().size(), 2);
    // Sent: the state keeps no edit for the next time.
    caldav::SyncState state;
    QVERIFY(caldav::readSyncState(caldav::stateFilePath(p.path()), state));
    QVERIFY(state.carried.isEmpty());
}

void SyncProgramTest::syncsEveryFiveMinutes()
{
    Radicale server;
    QVERIFY(server.up());
    Program p(server.url());
    QVERIFY(p.synced());
    for (const char *text : {"first", "second"}) {
        // Another device adds an event.
        QTemporaryDir other;
        const QString b = other.filePath(QStringLiteral("b.txt"));
        writeAll(b, "\"2024/05/02\",\"B\",\"" + QByteArray(text) + "\"\r\n");
        QCOMPARE(davtest::runTool(
                     Tool, {QStringLiteral("sync"), b, QStringLiteral("--url"), server.url()})
                     .status,
                 0);
        // Seconds go by: no sync.
        p.timers.fire(SyncController::afterSaveMs);
        QVERIFY(!p.sync().busy());
        // Five minutes: a sync, and the next five minutes after it.
        QVERIFY(p.synced([&] { p.timers.fire(SyncController::periodMs); }));
        QVERIFY(p.entries().contains(MakeEntry("2024/05/02", "B", text)));
    }
}

void SyncProgramTest::unverifiedCertificateIsSaidOnceAndSyncStops()
{
    Radicale server({}, {}, Radicale::Tls::SelfSigned);
    QVERIFY(server.up());
    Program p(server.url());
    QVERIFY(!p.synced());
    QCOMPARE(p.prompter.messages.size(), 1);
    QVERIFY(p.prompter.messages.first().text.contains(QStringLiteral("証明書")));
    QVERIFY(p.sync().stopped());
    // Neither the five-minute sync nor an edit's tries again or says it again.
    p.edit("2024/05/03", MakeEntry("2024/05/03", "A", "two later"));
    p.window().autoSaveNow();
    p.timers.fire(SyncController::periodMs);
    QVERIFY(!p.sync().busy());
    QCOMPARE(p.prompter.messages.size(), 1);
    QCOMPARE(server.eventNames().size(), 0);
    QVERIFY(!QFile::exists(caldav::stateFilePath(p.path())));
    // Settings given anew: tried once more, and refused once more.
    QVERIFY(!p.synced([&] { p.sync().setSettings(server.url(), {}, {}); }));
    QCOMPARE(p.prompter.messages.size(), 2);
    QCOMPARE(server.eventNames().size(), 0);
}

void SyncProgramTest::refusedLoginIsSaidOnceAndSyncStops()
{
    Radicale server(QStringLiteral("u"), QStringLiteral("secret"));
    QVERIFY(server.up());
    // No password for the user anywhere the program may take one from.
    Program p(server.url(), QStringLiteral("u"));
    QVERIFY(!p.synced());
    QCOMPARE(p.prompter.messages.size(), 1);
    QVERIFY(p.prompter.messages.first().text.contains(QStringLiteral("ログイン")));
    QVERIFY(p.sync().stopped());
    // The timers find it stopped: nothing more is tried or said.
    p.sync().syncNow();
    QVERIFY(!p.sync().busy());
    QCOMPARE(p.prompter.messages.size(), 1);
    QCOMPARE(server.eventNames().size(), 0);
    QCOMPARE(readAll(p.path()), Schedule);
}

void SyncProgramTest::settingsHaveASectionOfTheirOwn()
{
    Program p(QString{});
    WeekForm &form = p.session->form();
    QAction *settings = form.findChild<QAction *>(QStringLiteral("syncSettingsAction"));
    QAction *now = form.findChild<QAction *>(QStringLiteral("syncNowAction"));
    QVERIFY(settings && now);
    QCOMPARE(settings->text(), QStringLiteral("同期の設定…"));
    QCOMPARE(now->text(), QStringLiteral("今すぐ同期"));
    QCOMPARE(settings->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    QCOMPARE(now->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(form.contextMenuPolicy(), Qt::CustomContextMenu);

    settings->trigger();
    QDialog *dialog = p.sync().settingsDialog();
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("syncUrl"))
        ->setText(QStringLiteral("http://127.0.0.1:9/cal/"));
    dialog->findChild<QLineEdit *>(QStringLiteral("syncUser"))->setText(QString());
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(p.sync().url(), QStringLiteral("http://127.0.0.1:9/cal/"));
    // Nothing listens there: tried quietly.
    QVERIFY(!p.synced());
    QVERIFY(p.prompter.messages.isEmpty());
    QVERIFY(!p.sync().stopped());

    // The settings writer keeps the section.
    QVERIFY(p.session->unload(p.dir.path()));
    const ProfileFile ini(p.settings.settingsPath);
    QCOMPARE(ini.value("sync", "url").value_or(""), QByteArray("http://127.0.0.1:9/cal/"));
    QCOMPARE(ini.value("VELDA", "DATAFILE").value_or(""), QByteArray("velda.txt"));
}

VELDA_REGISTER_TEST(SyncProgramTest)
#include "tst_sync.moc"
