#pragma once
// The program: the start sequence, the start window and its hand-over, the switches between
// the main window and the small clock window, and the end. One exists for the whole run; it
// owns the settings values and, for each load of the main window, a MainSession.

#include "categories/categorytable.h"
#include "settings/settings.h"
#include "state/mainstate.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class MainSession;
class SetForm;
class SettingsDialog;
class SingleInstance;
class SmallClockWindow;
class StartForm;

// The start window's texts: the title from the settings and the version.
void fillStartWindow(StartForm &start, const Settings &settings);

class Program : public QObject
{
    Q_OBJECT
public:
    // programFolder holds velda.ini and is made current whenever the main window unloads.
    Program(Services services, SingleInstance &instance, QString programFolder,
            QObject *parent = nullptr);
    ~Program() override;

    // The start sequence: one running copy (a second start asks the first to come to the
    // front and returns false at once, having shown nothing), the settings, then the start
    // window, whose timer hands over 700 ms later.
    bool StartProgram();
    // Calendar files the program was started with (absolute paths): a second start hands them
    // to the running copy, the first offers their events once the main window shows. Set
    // before StartProgram.
    void setCalendarFiles(const QStringList &files) { m_calendarFiles = files; }

    // The Small command, and at start-up with "Small Clock": opens the small clock window with
    // today's list and unloads the main window without ending the program.
    void switchToSmallClock(bool atStartUp);
    // The Close command and the window's own close: unload, then end.
    void closeMainWindow();
    // The desktop session or the user ends the program from outside: the main window, when
    // it is loaded, unloads with the shutdown steps as by Close; the small clock window or
    // the start window just end (the files hold what the last unload wrote).
    void endFromOutside();
    // The display is gone and the process ends as soon as this returns: the main window, when
    // it is loaded, runs the shutdown steps at once (no event loop runs any more, nothing is
    // shown or asked); the small clock window or the start window leave the files as they are.
    void endWithoutDisplay();
    // A later start asked us to come to the front: whichever window stands for the program
    // is restored and raised.
    void raiseRunningWindow();

    Settings &settings() { return m_settings; }
    StartForm *startWindow() const { return m_start.get(); }
    MainSession *mainSession() const { return m_session.get(); }
    // The settings dialog's behaviour while the dialog is loaded.
    SettingsDialog *settingsDialog() const { return m_settingsDialog.get(); }
    SmallClockWindow *smallClockWindow() const { return m_small.get(); }

signals:
    // The program has ended: every window is closed.
    void finished();

private:
    void handOver();
    void offerCalendarFiles(const QStringList &files);
    void createMainSession();
    void showMainWindow();
    bool unloadMainWindow();
    void returnFromSmallClock();
    void attachSettingsDialog(SetForm *dialog);
    // Objects are retired from inside their own handlers; they go once those have returned.
    void retire(std::unique_ptr<QObject> object);

    Settings m_settings;
    Services m_services;
    SingleInstance &m_instance;
    QString m_programFolder;
    // The category table outlives the main window; every load's category panel works on it.
    CategoryTable m_categories;
    std::unique_ptr<StartForm> m_start;
    std::unique_ptr<MainSession> m_session;
    std::unique_ptr<SettingsDialog> m_settingsDialog;
    std::unique_ptr<SmallClockWindow> m_small;
    std::vector<std::unique_ptr<QObject>> m_retired;
    QStringList m_calendarFiles;
    // The event loop level at which the windows' events are normally handled.
    int m_mainLoopLevel = 0;
    // A settings file that cannot be written is reported at its first failure only.
    bool m_settingsFailureReported = false;
};
