#pragma once
// A calendar file (.ics) the program was started with, as a file manager does when the user
// opens one, or that a later start handed over: after a question, its events are added to the
// current schedule as one edit (one step of undo), leaving out those already there.

#include <QString>

class MainState;
class MainWindow;

// Asks whether to add the file's events; on Yes adds those not already in the schedule.
// Repeating events are written out over the year before and the year after today. A file
// that cannot be read or holds events the schedule cannot take is reported and nothing
// changes.
void offerCalendarFile(const QString &path, MainState &state, MainWindow &window);
