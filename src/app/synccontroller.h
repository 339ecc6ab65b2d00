#pragma once
// The program's side of the sync: its settings (section "sync" of velda.ini: the calendar's
// address and the user; the password only in the desktop's secret store), the context menu
// on the main window's background with its two commands and their keys, and when to sync: at
// start, a few seconds after each save of an edit, every five minutes and on 今すぐ同期. The
// sync runs on a thread of its own; what comes from the server is applied to the schedule as
// one step of the history, then saved, and only then is the sync's state written beside the
// file. An edit made here is kept in that state file as soon as the schedule holds it, so it
// reaches the server as a change of the same event even after a restart. A server out of reach is
// tried again quietly later; a refused login or a certificate that does not verify is said once,
// and syncing stops until the settings change.

#include "sync/backgroundsync.h"

#include <QObject>
#include <memory>

class MainState;
class MainWindow;
class OneShotTimer;
class QDialog;

class SyncController : public QObject
{
    Q_OBJECT
public:
    static constexpr int periodMs = 5 * 60 * 1000;
    static constexpr int afterSaveMs = 3000;

    SyncController(MainWindow &window, MainState &state, QObject *parent = nullptr);
    ~SyncController() override;

    // Starts a sync now unless one is under way, none is set up or it stopped on a refusal.
    void syncNow();
    // 同期の設定…: the dialog, not modal; OK stores the settings and syncs.
    void openSettings();
    QDialog *settingsDialog() const { return m_dialog; }

    QString url() const { return m_url; }
    QString user() const { return m_user; }
    // Stores the settings (the password, when given, into the secret store) and syncs anew.
    void setSettings(const QString &url, const QString &user, const QString &password);
    bool stopped() const { return m_stopped; }
    // The schedule file holds the edits made so far: they go into the sync state beside it.
    // Called after each save of an edit and by the close.
    void keepCarries();
    bool busy() const { return m_sync.busy(); }

signals:
    // A sync ended (applied, failed or left without effect), for tests and the status.
    void syncEnded(bool ok);

private:
    void readSettings();
    void finished(const caldav::SyncResult &r);
    bool apply(const caldav::SyncResult &r);
    QString schedulePath() const;
    // Edits are those of one file: another file's are kept beside it first.
    void followFile(const QString &path);
    QList<caldav::Carry> carriesFrom(quint64 first) const;

    MainWindow &m_window;
    MainState &m_state;
    caldav::BackgroundSync m_sync;
    std::unique_ptr<OneShotTimer> m_period;
    std::unique_ptr<OneShotTimer> m_afterSave;
    QString m_url, m_user;
    QString m_syncedPath; // the schedule file of the sync under way
    // The edits made here that no finished sync has taken yet, numbered in the order made, and
    // the file they were made in. Those numbered below m_carriesKept are in its state file too.
    struct Edit
    {
        quint64 n;
        caldav::Carry carry;
    };
    QList<Edit> m_carried;
    QString m_carriedPath;
    quint64 m_nextEdit = 0;
    quint64 m_carriesKept = 0;
    quint64 m_carriesSent = 0; // those below it went with the sync under way
    bool m_stopped = false;
    bool m_again = false;    // asked for while one was under way
    bool m_applying = false; // our own change is being saved: no sync after that save
    QDialog *m_dialog = nullptr;
};
