#pragma once
// The frame of the main window `weekly`: load, activation, resize captions, the command strip
// with its two guards, the last-year panel's slot and the hand-over to the settings dialog.
// It owns the schedule file operations for the shared state's lists and implements what they
// need of the window. The side panels' content belongs to their own classes; the frame knows
// them only as widgets of the layout. Unloading (the shutdown steps) and the switches to the
// small clock window are the application's: the frame reports them as requests.
//
// Every edit of the schedule reaches the current file shortly after it is made (a crash loses
// nothing of the session), and Ctrl+Z and Ctrl+Y undo and redo the edits of this session.

#include "platform/services/timers.h"
#include "schedule/schedulefiles.h"
#include "schedule/schedulehistory.h"
#include "schedule/schedulehost.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class MainState;
class PanelGuards;
class SetForm;
class WaitScope;
class WeekForm;

class MainWindow
    : public QObject
    , public ScheduleHost
{
    Q_OBJECT
public:
    // Connects the commands and the window's events and registers the frame's operations
    // (the guards, beginWaitPointer, endWaitPointer) on the state.
    MainWindow(WeekForm &form, MainState &state, QObject *parent = nullptr);
    ~MainWindow() override;

    // The load sequence: place, the calendar's date calculator, colour, the current file,
    // categories, the current week, the item boxes. The window is not shown. A stored place
    // that would leave the command strip off every screen (a screen unplugged, a hand-edited
    // velda.ini) puts the window on the screen nearest to it instead.
    void load();
    // Background from windowColor, then the settings dialog goes if it is loaded.
    void activate();
    // "VELDA  [file]", or VELDATITLE while minimized.
    void updateCaption();

    // The last-year panel's close control: out of the slot, its frame element yellow, both
    // offsets back to 0, its lists emptied. Nothing when it is closed.
    void closeLastYearPanel();

    // The longest an edit waits before it is saved into the current file; edits made
    // meanwhile go with it.
    static constexpr int autoSaveDelayMs = 1000;
    bool autoSavePending() const { return m_autoSave->isActive(); }
    // The pending save after an edit, at once, and waited for.
    void autoSaveNow();

    // Ctrl+Z and Ctrl+Y: the last edit of the schedule undone or made again, the views and
    // today's list following. Nothing while the input panel or the category panel is open
    // (they hold places in the lists).
    void undoEdit();
    void redoEdit();
    // Entries put into the schedule at once (a calendar file taken in): one edit, one step of
    // undo, the views and today's list following as after an undo.
    void addEntries(const QList<QByteArray> &entries);

    // Ctrl+P: the two weeks shown (from the week start Label5) through the system's print
    // dialog, as a refill page of a paper organizer on the paper chosen there.
    void printWeeks();

    ScheduleFiles &files() { return m_files; }
    ScheduleHistory &history() { return m_history; }
    // Whether the lists may change under the panels now: not while the input panel or the
    // category panel is open (they hold places in the lists).
    bool historyAllowed() const;
    // The list was changed from outside (undo, redo, a sync): the views and today's list are
    // filled anew.
    void showScheduleChanged() { showUndone(); }
    WeekForm &form() { return m_form; }
    MainState &state() { return m_state; }
    // The settings dialog while it is loaded.
    SetForm *settingsDialog() const { return m_setForm.get(); }

    // ScheduleHost
    void currentFileChanged() override;
    void setCaption(const QByteArray &caption) override;
    void clearWeekView() override;
    void clearLastYearView() override;
    void clearSearchResults() override;
    bool lastYearViewOpen() const override;
    void buildLastYearView() override;
    void buildWeekView() override;
    void selectEntry(const QByteArray &text) override;
    bool commandAllowed() override;
    bool mayAsk() const override;
    void autoSaveLater() override;
    void beginWait() override;
    void endWait() override;

signals:
    // The Small command passed its guards.
    void smallClockRequested();
    // The Close command, or the window was closed by the system: unload, then end.
    void closeRequested();
    // The settings dialog has been loaded and is about to show; its behaviour attaches here.
    void settingsDialogOpened(SetForm *dialog);
    // An edit reached the current file.
    void autoSaved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectCommands();
    void connectCommandKeys();
    void openRightPanel(const QString &panel, const std::function<void()> &prepare);
    void openSettingsDialog();
    void settingsDialogClosed();
    void keepCommandStripOnScreen();
    bool panelOpen(const QString &panel) const;
    void connectHistory();
    bool inClosedPanel(const QObject *o) const;
    void showUndone();

    WeekForm &m_form;
    MainState &m_state;
    ScheduleFiles m_files;
    ScheduleHistory m_history;
    std::unique_ptr<OneShotTimer> m_autoSave; // from the services, so tests step it
    std::unique_ptr<QObject> m_historyKeys;
    std::unique_ptr<PanelGuards> m_guards;
    std::vector<std::unique_ptr<WaitScope>> m_waits;
    std::unique_ptr<SetForm> m_setForm;
};
