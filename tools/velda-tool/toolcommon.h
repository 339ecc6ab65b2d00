#pragma once
// What velda-tool's two programs share: their output, the usage, a whole file read and a date
// given on the command line.

#include "base/dates.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tool {

void out(const QString &s);
void err(const QString &s);
// Prints the usage to stderr; returns the exit code for a command given wrong.
int usage();
bool readFile(const QString &path, QByteArray &data);
std::optional<Date> dateArgument(const QString &text);
// The commands that hand the schedule or the phone book to other programs and take them back
// (iCalendar, vCard, the calendar server, the printed page); they run in velda-tool-exchange.
bool isExchangeCommand(const char *name);

} // namespace tool
