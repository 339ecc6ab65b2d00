#include "app/mainsession.h"

#include "app/synccontroller.h"
#include "categories/categorypanel.h"
#include "clock/mainreminder.h"
#include "editing/entrydragdrop.h"
#include "editing/inputpanel.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "mainwin/calendarpanel.h"
#include "mainwin/clockline.h"
#include "mainwin/lastyearpanel.h"
#include "mainwin/mainwindow.h"
#include "mainwin/weekview.h"
#include "phone/dialer.h"
#include "phone/phonepanel.h"
#include "platform/services/prompter.h"
#include "search/searchpanel.h"
#include "settings/settings.h"
#include "state/panelslots.h"

#include <QDir>
#include <QWindow>

MainSession::MainSession(Settings &settings, Services services, CategoryTable &categories,
                         QObject *parent)
    : QObject(parent)
    , m_form(std::make_unique<WeekForm>())
    , m_state(std::make_unique<MainState>(settings, services))
    , m_window(std::make_unique<MainWindow>(*m_form, *m_state))
{
    createPanels(categories);
    m_window->load();
    // The date line's first text runs the rollover, which puts the pivot on today; written
    // here, as the load ends and before the window shows, it finds the view already there.
    // Left to the timer's first tick, a second later, it would take the view back to this
    // week under a click that had just moved it.
    m_clockLine->writeLines();
    m_sync = std::make_unique<SyncController>(*m_window, *m_state);
}

MainSession::~MainSession()
{
    // Panels first: they hold references to the frame's form and state.
    m_sync.reset();
    m_dialer.reset();
    while (!m_panels.empty())
        m_panels.pop_back();
    m_window.reset();
    m_state.reset();
    m_form.reset();
}

void MainSession::createPanels(CategoryTable &categories)
{
    // Each panel registers its operations on the state in its constructor; the load sequence
    // runs after all of them exist.
    m_panels.push_back(std::make_unique<WeekView>(*m_form, *m_state));
    m_panels.push_back(std::make_unique<LastYearPanel>(*m_form, *m_state));
    m_panels.push_back(std::make_unique<CalendarPanel>(*m_form, *m_state));
    m_panels.push_back(std::make_unique<InputPanel>(*m_form, *m_state));
    m_panels.push_back(std::make_unique<EntryDragDrop>(*m_form, *m_state));
    m_panels.push_back(std::make_unique<SearchPanel>(*m_form, *m_state));
    m_panels.push_back(std::make_unique<CategoryPanel>(*m_form, *m_state, categories));
    m_panels.push_back(std::make_unique<PhonePanel>(*m_form, *m_state));
    m_panels.push_back(std::make_unique<MainReminder>(*m_form, *m_state));

    MainState &state = *m_state;
    m_dialer = std::make_unique<Dialer>(
        state.services.serialPort, state.services.prompter, state.services.wait,
        [&state] { state.beginWaitPointer(); }, [&state] { state.endWaitPointer(); });
    state.Dial.set([this](QByteArray dialText, QString portName, bool tone) {
        m_dialer->Dial(dialText, portName, tone);
    });

    // The clock line starts last; its date line's change moves today's mark.
    auto clockLine = std::make_unique<ClockLine>(*m_form, *m_state);
    m_clockLine = clockLine.get();
    m_panels.push_back(std::move(clockLine));
}

bool MainSession::unload(const QString &programFolder, bool mayStay)
{
    Settings &s = m_state->settings;
    // The user may go back to phone book edits that could not be saved.
    if (panelslot::isOpen(m_form->need(sidepanel::phone)) && !m_state->ClosePhonePanel(mayStay) &&
        mayStay)
        return false;

    if (!m_window->files().SaveSchedule(s.DATAFILE)) {
        const bool holdsEntries =
            !m_state->List2.isEmpty() || !m_state->List2.oddRecords().isEmpty();
        // The user cancelled the file dialog: closing now would lose the schedule.
        if (holdsEntries && mayStay &&
            m_state->services.prompter.message(
                {QStringLiteral("VELDA ファイルの保存"),
                 QStringLiteral("現在のデータはファイルに保存されていません。\n"
                                "保存しないで閉じますか？"),
                 Prompter::Buttons::YesNo, Prompter::Icon::Question, Prompter::Answer::No}) !=
                Prompter::Answer::Yes)
            return false;
    }
    // The edits saved with it stay the same events at the next sync, whenever it comes.
    m_sync->keepCarries();
    // The schedule is no longer open in this copy: another copy may have it now.
    m_window->files().closeFile();

    QDir::setCurrent(programFolder);

    const Qt::WindowStates st = m_form->windowState();
    const bool normal = !(st & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    // The frame's place as the window system has it now: the widget's own frame strut is only
    // brought up to date by a move, and a window the window manager has just framed again (on
    // its way back from the settings dialog) has not moved, so its pos() would be its inside.
    const QWindow *handle = m_form->windowHandle();
    const QPoint pos = handle ? handle->framePosition() : m_form->pos();
    m_settingsWritten =
        SaveSettings(s, normal, pos.y() * forms::twipsPerPixel, pos.x() * forms::twipsPerPixel);
    return true;
}
