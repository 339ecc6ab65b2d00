#pragma once
// Everything that exists for one load of the main window: its form, the shared state, the
// frame and (added here as they are built) the side panels. The application creates one for
// every load and destroys it when the main window unloads.

#include "state/mainstate.h"

#include <QObject>
#include <memory>
#include <vector>

class CategoryTable;
class SyncController;
class ClockLine;
class Dialer;
class MainWindow;
class WeekForm;

class MainSession : public QObject
{
    Q_OBJECT
public:
    // Creates the form, the state, the frame and the panels, then runs the load sequence. The
    // window is not shown.
    MainSession(Settings &settings, Services services, CategoryTable &categories,
                QObject *parent = nullptr);
    ~MainSession() override;

    // The shutdown steps, in their order: the open phone book panel is closed (and written
    // when changed), the schedule is saved into DATAFILE, the program's folder becomes the
    // current folder and the settings are written. When the schedule reached no file (the
    // user cancelled the file dialog) while it holds entries, the user is asked whether to
    // close without saving; on No nothing further runs and false is returned: the window
    // stays. True when the main window may go. Without mayStay (the display is gone) nobody
    // can be asked, and the settings are written all the same.
    bool unload(const QString &programFolder, bool mayStay = true);
    // False when the last unload could not write the settings file.
    bool settingsWritten() const { return m_settingsWritten; }

    WeekForm &form() { return *m_form; }
    MainState &state() { return *m_state; }
    MainWindow &window() { return *m_window; }
    SyncController &sync() { return *m_sync; }

private:
    void createPanels(CategoryTable &categories);

    std::unique_ptr<WeekForm> m_form;
    std::unique_ptr<MainState> m_state;
    std::unique_ptr<MainWindow> m_window;
    // The panels of this load, each taking (WeekForm &, MainState &, ...); they go before the
    // frame, the state and the form.
    std::vector<std::unique_ptr<QObject>> m_panels;
    // The modem dialer behind the state's Dial.
    std::unique_ptr<Dialer> m_dialer;
    bool m_settingsWritten = true;
    ClockLine *m_clockLine = nullptr; // one of m_panels
    // The sync with a calendar server, when velda.ini names one.
    std::unique_ptr<SyncController> m_sync;
};
