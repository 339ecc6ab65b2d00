#pragma once
// The main window's state holders as observable texts, each starting with the initial text of
// its hidden label in the window's layout. Members carry the controls' names. The shared
// state of the main window holds one of these; the owner of a behaviour connects a holder's
// change handler. No widgets here. Above each: what it holds; after ";", who writes it.

#include "base/statetext.h"

#include <array>
#include <utility>

struct WeekHolders
{
    // nothing: it lies under Panel3D1 and nobody reads or writes it
    StateText Label2{"Label2"};
    // the week start, a Sunday, "YYYY/MM/DD"; week view (from Label6, Today), calendar, search
    StateText Label5{"Label5"};
    // the pivot date "YYYY/MM/DD"; main window load, week view (arrows, month numbers, Today)
    StateText Label6{"Label6"};
    // the current file name, whose change switches the file; main window load and save as
    StateText Label7{""};
    // the selected entry (a date, or a full entry string); lists, input panel, drags, load
    StateText Label8{"Label8"};
    // the reminder time text "AM/PMh:nn" of the last clock tick; the main window's reminder
    StateText Label11{"Label11"};
    // nothing: the drag image is the form's visible label Label27 (state/entrydrag)
    StateText Label27{"COPY"};
    // the drag source (0-13 day, 14-20 last year, 21 search, 22 phone); the drag start
    StateText Label28{""};
    // the drag mode "COPY" or "MOVE", else none pending; drag start, emptied by drop and load
    StateText Label29{"Label29"};
    // the last-year base, the week start a year earlier; the week view on each new week start
    StateText Label30{"Label30"};
    // nothing: it lies outside the window and nobody reads or writes it
    StateText Label33{"Label33"};
    // the first day the last-year panel shows after its offsets; the last-year panel
    StateText Label34{"Label34"};
    // "calender" for a new entry, else the edited entry's List2 position; input panel, drop
    StateText inpLabel1{""};
    // the week view day slot (0-13) of the entry being edited; input panel, drop on it
    StateText inpLabel3{"Label3"};
    // the entry's line in that day list, -1 for a new entry; input panel, drop on it
    StateText inpLabel4{"Label4"};

    // Every holder with its control name.
    std::array<std::pair<const char *, StateText *>, 15> all()
    {
        return {{{"Label2", &Label2},
                 {"Label5", &Label5},
                 {"Label6", &Label6},
                 {"Label7", &Label7},
                 {"Label8", &Label8},
                 {"Label11", &Label11},
                 {"Label27", &Label27},
                 {"Label28", &Label28},
                 {"Label29", &Label29},
                 {"Label30", &Label30},
                 {"Label33", &Label33},
                 {"Label34", &Label34},
                 {"inpLabel1", &inpLabel1},
                 {"inpLabel3", &inpLabel3},
                 {"inpLabel4", &inpLabel4}}};
    }
};
