#pragma once
// The shared state of the main window: the schedule list List2, today's list List3, the
// hidden state holders (Label5, Label6, Label7, Label8, Label27-Label30,
// Label34, inpLabel1, inpLabel3, inpLabel4 ...) and the named operations through which the
// panels reach each other. One exists per load of the main window; the settings and the
// services outlive it. No widgets here.

#include "forms/weekholders.h"
#include "platform/services/services.h"
#include "platform/services/waitsignal.h"
#include "schedule/schedulelist.h"
#include "settings/settings.h"
#include "state/operation.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The waiting pointer of the main window is this state's beginWaitPointer and endWaitPointer, as a
// WaitSignal (`WaitScope wait(state);`).
class MainState
    : public WeekHolders
    , public WaitSignal
{
public:
    MainState(Settings &settings, Services services)
        : settings(settings)
        , services(services)
    {}
    MainState(const MainState &) = delete;
    MainState &operator=(const MainState &) = delete;

    Settings &settings;
    Services services;

    ScheduleList List2;      // every entry, sorted
    QList<QByteArray> List3; // the texts of today's entries

    // --- Operations, each registered by the panel that owns it. The program's own procedures
    // keep their names (MarkChosenDay, FillCategoryBoxes); our helpers between them are camelCase.

    // Week view: marks day heading `day` as chosen, clearing headings 0..last first.
    Operation<void(int day, int last)> MarkChosenDay;
    // Week view and last-year panel, used by the file switch.
    Operation<void()> ClearWeekView;
    Operation<void()> ClearLastYearView;
    Operation<void()> BuildWeekView;     // for the week start Label5
    Operation<void()> BuildLastYearView; // for the base date Label30
    // Last-year panel: emptied and filled again for the days it shows (offsets and all).
    Operation<void()> refillLastYearView;
    // Calendar: its date calculator starts at today (year, month and day from today, offset
    // "0"); the main window's load calls it.
    Operation<void()> resetDateCalculator;
    // Input panel: the calendar's way in (a new entry on `date`, shown in week column
    // `column`, the panel in the left slot).
    Operation<void(QByteArray date, int column)> openInputPanelFromCalendar;
    // Input panel: a new entry on day slot `day` (0-13) of the week view (a press on a day
    // list that hits no line).
    Operation<void(int day)> OpenInputPanel;
    // Categories: reads the category file into the table (main window load).
    Operation<void()> loadCategories;
    // Categories: refills the item boxes of the input panel and of the search panel through
    // the two operations below.
    Operation<void()> FillCategoryBoxes;
    // Categories: the search half of it alone, the table's items through fillSearchItemBoxes
    // (the search panel opening from closed; the input panel keeps its boxes).
    Operation<void()> fillSearchCategoryBoxes;
    // Input panel: its item boxes inpCombo2 (main items) and inpCombo1 (sub items) refilled.
    Operation<void(QList<QByteArray> mains, QList<QByteArray> subs)> fillInputItemBoxes;
    // Search panel: its item boxes serCombo1 (main items) and serCombo2 (sub items) refilled,
    // each with a blank first line.
    Operation<void(QList<QByteArray> mains, QList<QByteArray> subs)> fillSearchItemBoxes;
    // Search panel: the year box back to its one blank line, the results and their labels
    // empty (the categories changed under them).
    Operation<void()> resetSearchPanel;
    // Search panel: the results and their labels empty, the criteria kept (the schedule list
    // was replaced under them).
    Operation<void()> clearSearchResults;
    // Week view: raised after every new week start Label5 (valid or not); the panels whose
    // result drove the view (the calendar's calendLabel8, the search's serLabel3) let go of
    // their chosen colour.
    Notification<> weekRebuilt;
    // Week view: the date rolled over; `dateCaption` is the new date line (Label17) for the
    // calendar's calendLabel3.
    Notification<QString> dateRolledOver;
    // Prepare the content of a right-slot panel that is about to open from its command (the
    // frame calls these only when the panel was closed, then moves it into the slot).
    Operation<void()> prepareCategoryPanel;
    Operation<void()> prepareCalendarPanel;
    Operation<void()> prepareSearchPanel;
    Operation<void()> preparePhonePanel;
    // Side panels closed by the settings command and the shutdown.
    Operation<void()> CloseSearchPanel;
    // The phone book panel: false when it stays open because the user went back to edits
    // that could not be saved (only asked with mayStay).
    Operation<bool(bool mayStay)> ClosePhonePanel{true};
    // Phone: dials through the modem (registered by the dialer's owner)
    Operation<void(QByteArray dialText, QString portName, bool tone)> Dial;
    // Clock: runs after the main window's clock line was written on each tick (reminder).
    Operation<void()> reminderTick;
    // Frame: the two guards (G1 while the input panel is open, G2 while the category panel is
    // open); true when the command may go on, false after the refusal has shown its message
    // and brought its panel to the front. Every command and panel asks these, nothing else
    // writes a guard of its own (mainwin/panelguards).
    Operation<bool()> guardsAllow{true};         // G1 then G2
    Operation<bool()> inputGuardAllows{true};    // G1 only
    Operation<bool()> categoryGuardAllows{true}; // G2 only
    // Frame: the waiting pointer while files are read or views filled.
    Operation<void()> beginWaitPointer;
    Operation<void()> endWaitPointer;
    void beginWait() override { beginWaitPointer(); }
    void endWait() override { endWaitPointer(); }
};
