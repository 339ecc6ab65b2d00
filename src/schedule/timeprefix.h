#pragma once
// The time prefix at the start of an entry text, as the input panel writes it: "AM" or "PM",
// the hour 0-12 without a leading zero, ":" and two-digit minutes ("PM3:05 会議"). The rules
// count characters; the time, "AM" and "PM" are single-byte text.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace timeprefix {

// The time of the panel's scroll bar (0-720 minutes): "9:30", "0:05", "12:00".
QByteArray timeText(int minutes);

// The text with `time` put at its start: a leading time without AM or PM ("9:30", "10:30")
// is replaced, a time after a leading "AM" or "PM" is replaced, otherwise the time and a
// blank go in front. A text that begins with blanks counts as having no time.
QByteArray applyTime(QByteArrayView text, QByteArrayView time);

// The text after choosing "AM" or "PM": a leading "AM"/"PM" is replaced, a leading digit
// gets the meridiem in front; nothing when the text starts otherwise (both options are then
// unselected and the text stays).
std::optional<QByteArray> applyMeridiem(QByteArrayView text, QByteArrayView meridiem);

// The time of day a text's leading time prefix stands for, in minutes after midnight: "AM" or
// "PM", the hour 0-12, ":", two-digit minutes, then the end or anything but a digit. The hour
// 12 is read as the clock writes it: AM12:30 is half past midnight, PM12:00 noon; the panel's
// PM0:30 is half past noon. Nothing when the text does not start so.
std::optional<int> timeOfDay(QByteArrayView text);

// The first line of a text (before its first CR or LF) without trailing blanks.
QByteArray firstLine(QByteArrayView text);

} // namespace timeprefix
