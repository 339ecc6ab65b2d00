#pragma once
// What the program does before it opens any window: --help and --version print and end, and
// a start without a display to show the organizer on says so in one line instead of letting
// the window system's library abort the process.

#include <optional>

namespace commandline {

// The exit status when the program ends here (after printing), or nothing when it goes on to
// start its windows.
std::optional<int> handleBeforeWindows(int argc, char **argv);

} // namespace commandline
