#pragma once
// The main window's state holders as observable texts, each starting with the initial text of
// its hidden label in the window's layout. Members carry the controls' names. The shared
// state of the main window holds one of these; the owner of a behaviour connects a holder's
// change handler. No widgets here.

#include "base/statetext.h"

#include <array>
#include <utility>

struct WeekHolders
{
    StateText Label2{"Label2"};
    StateText Label5{"Label5"};
    StateText Label6{"Label6"};
    StateText Label7{""};
    StateText Label8{"Label8"};
    StateText Label11{"Label11"};
    StateText Label27{"COPY"};
    StateText Label28{""};
    StateText Label29{"Label29"};
    StateText Label30{"Label30"};
    StateText Label33{"Label33"};
    StateText Label34{"Label34"};
    StateText inpLabel1{""};
    StateText inpLabel3{"Label3"};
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
