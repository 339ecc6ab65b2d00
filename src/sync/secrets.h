#pragma once
// Where the sync's password comes from: the desktop's secret store (through QtKeychain, never
// its plain-file fallback), or the first line a command of the user's prints. The password
// is held only in memory: never in a settings file, an argument list or a message.

#include <QString>
#include <optional>

namespace caldav {

// The key a password is stored under: the user and the calendar's address.
QString secretKey(const QString &user, const QString &url);

// Blocking calls (they run an event loop of their own). Nothing, with the reason in error,
// when the store has no such password or cannot be reached.
std::optional<QString> readSecret(const QString &key, QString *error);
bool writeSecret(const QString &key, const QString &password, QString *error);
bool deleteSecret(const QString &key, QString *error);

// Runs command through the shell (as the user typed it: it is their own command line) with no
// input, and gives the first line it prints, without the line end. Nothing when it fails, exits
// with an error or prints nothing.
std::optional<QString> passwordFromCommand(const QString &command, QString *error);

} // namespace caldav
