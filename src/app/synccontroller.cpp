/*
 * Keeps the open schedule in step with a calendar at a configured URL. Edits made in the window
 * are collected as numbered before-and-after pairs, so that a changed entry can still be matched
 * to its event. syncNow packs the entries, the stored state and the pairs not yet stored into a
 * job for the background worker; finished receives the result, changes the list through apply and
 * writes the new state only once the schedule is saved. Syncs start from a periodic timer, a delay
 * after an autosave, the F5 command, new settings and once at start-up.
 */
#include "app/synccontroller.h"

#include "base/cp932.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "platform/services/prompter.h"
#include "platform/services/timers.h"
#include "settings/profilefile.h"
#include "settings/settings.h"
#include "state/mainstate.h"
#include "sync/secrets.h"
#include "sync/syncstate.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

constexpr char Section[] = "sync";

// Reads the settings file anew on each call. A missing key gives an empty text, the same as a key
// with nothing after it.
QString iniText(const Settings &s, const char *key)
{
    return cp932::toUnicode(ProfileFile(s.settingsPath).value(Section, key).value_or(QByteArray()));
}

} // namespace

SyncController::SyncController(MainWindow &window, MainState &state, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_state(state)
{
    // Comes before the timers and the first sync, because syncNow does nothing while m_url is
    // empty.
    readSettings();
    connect(&m_sync, &caldav::BackgroundSync::finished, this, &SyncController::finished);
    Timers &timers = m_state.services.timers;
    m_period = timers.oneShot([this] {
        // The timer fires once, so it is started again before the sync; the period goes on even
        // when syncNow returns early.
        m_period->start(periodMs);
        syncNow();
    });
    m_period->start(periodMs);
    m_afterSave = timers.oneShot([this] { syncNow(); });
    connect(&m_window, &MainWindow::autoSaved, this, [this] {
        // The save comes from apply storing a sync's own result; reacting to it would start
        // another sync after each one that changed something.
        if (m_applying)
            return;
        keepCarries();
        // A running delay is left alone, so it counts from the first save of a burst and steady
        // typing cannot keep putting the sync off.
        if (!m_afterSave->isActive())
            m_afterSave->start(afterSaveMs);
    });
    connect(&m_window.history(), &ScheduleHistory::replaced, this,
            [this](const QByteArray &from, const QByteArray &to) {
                // Replacements that apply makes are the server's changes, not the user's edits,
                // and must not be carried back.
                if (m_applying)
                    return;
                // Must come before the append: when another file has been opened, followFile
                // empties the list, and this pair belongs to the new file.
                followFile(schedulePath());
                m_carried.append({m_nextEdit++, {from, to}});
            });

    // The two commands: on the context menu of the window's background, and on their keys
    // anywhere in the main window.
    WeekForm &form = m_window.form();
    auto *settingsAction = new QAction(QStringLiteral("同期の設定…"), &form);
    settingsAction->setObjectName(QStringLiteral("syncSettingsAction"));
    settingsAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    connect(settingsAction, &QAction::triggered, this, &SyncController::openSettings);
    auto *nowAction = new QAction(QStringLiteral("今すぐ同期"), &form);
    nowAction->setObjectName(QStringLiteral("syncNowAction"));
    nowAction->setShortcut(QKeySequence(Qt::Key_F5));
    connect(nowAction, &QAction::triggered, this, [this] {
        m_stopped = false; // asked for by hand: try once more, and say again what fails
        syncNow();
    });
    form.addAction(settingsAction);
    form.addAction(nowAction);
    form.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&form, &QWidget::customContextMenuRequested, this,
            [this, settingsAction, nowAction](const QPoint &at) {
                // The menu deletes itself on closing, but the two actions belong to the form and
                // survive it, keeping their shortcuts working.
                auto *menu = new QMenu(&m_window.form());
                menu->setObjectName(QStringLiteral("syncMenu"));
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->addAction(settingsAction);
                menu->addAction(nowAction);
                menu->popup(m_window.form().mapToGlobal(at));
            });

    // The first sync once the window has shown.
    QTimer::singleShot(0, this, &SyncController::syncNow);
}

SyncController::~SyncController() = default;

void SyncController::readSettings()
{
    m_url = iniText(m_state.settings, "url").trimmed();
    m_user = iniText(m_state.settings, "user").trimmed();
}

// Empty when the schedule has no file name yet; callers take that as nothing to sync.
QString SyncController::schedulePath() const
{
    ScheduleFiles &files = m_window.files();
    return files.currentName().isEmpty() ? QString() : files.pathOf(files.currentName());
}

// Makes path the file that m_carried belongs to. Edits made while no file had a name are dropped
// here, since keepCarries has no state file to put them in.
void SyncController::followFile(const QString &path)
{
    if (path == m_carriedPath)
        return;
    keepCarries(); // the other file's edits stay with it
    m_carried.clear();
    m_carriedPath = path;
    // Numbering continues across files instead of restarting, so both marks move up to the next
    // number: nothing of the new file is stored or sent yet.
    m_carriesKept = m_carriesSent = m_nextEdit;
}

// Picks the pairs numbered first or higher, in the order they were made. With edits 3, 4 and 5
// held, carriesFrom(4) gives 4 and 5.
QList<caldav::Carry> SyncController::carriesFrom(quint64 first) const
{
    QList<caldav::Carry> out;
    for (const Edit &e : m_carried) {
        if (e.n >= first)
            out.append(e.carry);
    }
    return out;
}

// Adds the pairs not yet stored to the state file, so they outlast this session. m_carriesKept is
// the number of the first unstored pair: at 3 with edits 3 and 4 made, both are written and it
// becomes 5. On failure it stays, and the same pairs are tried again next time.
void SyncController::keepCarries()
{
    if (m_url.isEmpty() || m_carriedPath.isEmpty())
        return;
    const QList<caldav::Carry> fresh = carriesFrom(m_carriesKept);
    if (fresh.isEmpty())
        return;
    // Only beside a schedule that has been synced: before that, no event has a UID to keep. A
    // state that cannot be read is not written over; the edits then go with the next sync.
    const QString statePath = caldav::stateFilePath(m_carriedPath);
    caldav::SyncState state;
    if (!caldav::readSyncState(statePath, state) || state.records.isEmpty())
        return;
    state.carried += fresh;
    if (caldav::writeSyncState(statePath, state))
        m_carriesKept = m_nextEdit;
}

void SyncController::syncNow()
{
    if (m_url.isEmpty() || m_stopped)
        return;
    // However many requests arrive during a running sync, they set one flag, and finished starts a
    // single further sync for them.
    if (m_sync.busy()) {
        m_again = true;
        return;
    }
    const QString path = schedulePath();
    if (path.isEmpty())
        return;
    followFile(path);
    caldav::SyncJob job;
    job.url = m_url;
    job.user = m_user;
    // A damaged state is left for a new one: every entry then meets its event by content.
    caldav::readSyncState(caldav::stateFilePath(path), job.state);
    const ScheduleList &list = m_state.List2;
    job.entries.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        job.entries.append(list.entry(i));
    // Those kept in the state file come with it.
    job.carried = carriesFrom(m_carriesKept);
    // Edits from this number on are made while the job runs; finished uses the mark to tell them
    // from those the job already holds.
    m_carriesSent = m_nextEdit;
    m_syncedPath = path;
    m_sync.start(std::move(job));
}

// Puts the result into the list, shows it and saves at once. Returns false when the save is still
// pending afterwards, and finished then leaves the state file as it was.
bool SyncController::apply(const caldav::SyncResult &r)
{
    ScheduleList &list = m_state.List2;
    m_applying = true;
    // One step of the history: everything changes here, before control returns.
    for (const QByteArray &e : r.remove) {
        const auto [first, last] = list.range(e);
        for (qsizetype i = first; i < last; ++i) {
            // The range can hold entries that differ from e, so equality is tested. One copy goes
            // for each listed entry: of two identical entries, one listed once leaves the other.
            // The loop must end here, as the removal makes last out of date.
            if (list.at(i) == e) {
                list.removeAt(i);
                break;
            }
        }
    }
    for (const QByteArray &e : r.add)
        list.insert(e);
    m_window.showScheduleChanged();
    m_window.autoSaveNow();
    const bool saved = !m_window.autoSavePending();
    m_applying = false;
    return saved;
}

void SyncController::finished(const caldav::SyncResult &r)
{
    bool ok = r.ok();
    // The result describes the file the job was made from; applied now, it would change the
    // entries of a different schedule.
    if (ok && schedulePath() != m_syncedPath) {
        ok = false; // another file was opened meanwhile: its own sync comes
    } else if (ok) {
        const bool changes = !r.remove.isEmpty() || !r.add.isEmpty();
        if (changes && !m_window.historyAllowed()) {
            // The input panel or the category panel holds places in the lists: later.
            ok = false;
            // The result is thrown away and a whole new sync follows. The sent pairs are still in
            // m_carried, because they are dropped only in the branch below.
            m_again = true;
        } else {
            // The state only after the file holds what it says, with the edits made since the
            // sync started.
            m_carried.removeIf([this](const Edit &e) { return e.n < m_carriesSent; });
            if (!changes || apply(r)) {
                caldav::SyncState state = r.state;
                // Starts from 0, not m_carriesKept, because this write replaces the state file,
                // including pairs keepCarries put there during the sync. For example, with
                // m_carriesSent at 5 and edit 5 made and stored meanwhile, m_carriesKept is 6;
                // counting from it would lose edit 5.
                state.carried = carriesFrom(0);
                if (caldav::writeSyncState(caldav::stateFilePath(m_syncedPath), state))
                    m_carriesKept = m_nextEdit;
            }
            if (r.counts.conflicts > 0)
                m_state.services.prompter.message(
                    {QStringLiteral("VELDA 同期"),
                     QStringLiteral("こちらとサーバーの両方で変わった予定が %1 件ありました。\n"
                                    "両方とも残してあります。")
                         .arg(r.counts.conflicts),
                     Prompter::Buttons::Ok, Prompter::Icon::Information, Prompter::Answer::Ok});
        }
    } else if (r.fault == caldav::Fault::Login || r.fault == caldav::Fault::Certificate) {
        // Said once; no more tries until the settings change (or 今すぐ同期 is chosen).
        m_stopped = true;
        m_state.services.prompter.message(
            {QStringLiteral("VELDA 同期"),
             r.fault == caldav::Fault::Login
                 ? QStringLiteral("同期先のサーバーがログインを受け付けませんでした。\n"
                                  "同期の設定でユーザー名とパスワードを確かめてください。")
                 : QStringLiteral("同期先のサーバーの証明書を確かめられませんでした。\n"
                                  "安全につながらないため同期しません。"),
             Prompter::Buttons::Ok, Prompter::Icon::Exclamation, Prompter::Answer::Ok});
    }
    // Anything else (out of reach, an answer that could not be used) is tried again quietly.
    emit syncEnded(ok);
    if (m_again) {
        m_again = false;
        // While a panel holds places in the lists, the next try waits two seconds; otherwise it
        // runs as soon as control is back in the event loop.
        QTimer::singleShot(m_window.historyAllowed() ? 0 : 2000, this, &SyncController::syncNow);
    }
}

// The password is stored first: if that fails, the settings file and the values in use stay as
// they were. A settings file that cannot be written is only reported, and the new values still
// serve for this run.
void SyncController::setSettings(const QString &url, const QString &user, const QString &password)
{
    // An empty password means no change, as the dialog's placeholder says, so the stored one is
    // not overwritten.
    if (!password.isEmpty() && !user.isEmpty()) {
        QString error;
        if (!caldav::writeSecret(caldav::secretKey(user, url), password, &error)) {
            m_state.services.prompter.message(
                {QStringLiteral("VELDA 同期"),
                 QStringLiteral("パスワードをデスクトップの鍵束に入れられませんでした。\n%1")
                     .arg(error),
                 Prompter::Buttons::Ok, Prompter::Icon::Exclamation, Prompter::Answer::Ok});
            return;
        }
    }
    ProfileFile ini(m_state.settings.settingsPath);
    ini.writeString(Section, "url", cp932::fromUnicode(url).value_or(QByteArray()));
    ini.writeString(Section, "user", cp932::fromUnicode(user).value_or(QByteArray()));
    if (!ini.save())
        m_state.services.prompter.refuse(
            QStringLiteral("VELDA 同期"),
            QStringLiteral("%1 に書き込めませんでした。").arg(m_state.settings.settingsPath));
    m_url = url.trimmed();
    m_user = user.trimmed();
    m_stopped = false;
    syncNow();
}

void SyncController::openSettings()
{
    if (m_dialog) {
        m_dialog->raise();
        return;
    }
    m_dialog = new QDialog(&m_window.form());
    m_dialog->setObjectName(QStringLiteral("syncSettings"));
    m_dialog->setWindowTitle(QStringLiteral("同期の設定"));
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QFormLayout(m_dialog);
    auto *url = new QLineEdit(m_url, m_dialog);
    url->setObjectName(QStringLiteral("syncUrl"));
    url->setPlaceholderText(QStringLiteral("https://example.invalid/calendars/me/cal/"));
    url->setMinimumWidth(360);
    auto *user = new QLineEdit(m_user, m_dialog);
    user->setObjectName(QStringLiteral("syncUser"));
    auto *password = new QLineEdit(m_dialog);
    password->setObjectName(QStringLiteral("syncPassword"));
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("変えないときは空のまま"));
    layout->addRow(QStringLiteral("カレンダーの URL"), url);
    layout->addRow(QStringLiteral("ユーザー名"), user);
    layout->addRow(QStringLiteral("パスワード"), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_dialog);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, m_dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, m_dialog, &QDialog::reject);
    connect(m_dialog, &QDialog::accepted, this, [this, url, user, password] {
        // The password is passed on untrimmed, since spaces at its ends may be part of it.
        setSettings(url->text().trimmed(), user->text().trimmed(), password->text());
    });
    // The dialog is deleted on closing, whether accepted or cancelled; the cleared pointer lets
    // the command build a new one with the current values.
    connect(m_dialog, &QObject::destroyed, this, [this] { m_dialog = nullptr; });
    m_dialog->open();
}
