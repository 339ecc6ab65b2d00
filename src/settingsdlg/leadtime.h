#pragma once
// The lead-time box of the settings dialog: which typed characters go in, and the minutes
// its text stands for. The box holds a number from 0 to 59, possibly with one decimal point;
// a lone "-" may stand at its start while the user is about to type.

#include <QChar>
#include <QString>
#include <optional>

namespace leadtime {

// Whether a character typed into the box goes in. The typed character replaces the
// selection, which starts at selStart and is selLength characters long. Digits and "-" go
// in while the number at the start of the resulting text stays within 0 to 59; "." only when
// the text holds none yet; "-" only at the start of a text without one; Backspace always;
// anything else (letters, Enter, control characters such as the clipboard shortcuts) never.
bool accepts(const QString &text, int selStart, int selLength, QChar typed);

// Whether the box may hold the text: the number at its start lies within 0 to 59 (a text
// without a number yet, such as "" or "-", counts as 0). Every edit, whatever key or command
// made it, is checked against this, so deleting a "." cannot turn 9.9 into 99.
bool holds(const QString &text);

// The minutes the text stands for, rounded to the nearest whole number with halves going to
// the even neighbour (5.5 gives 6, 6.5 gives 6); nothing while it holds no number yet (empty,
// a lone "-" or ".") or one beyond 16 bits, so that the previous value stays.
std::optional<int> minutes(const QString &text);

} // namespace leadtime
