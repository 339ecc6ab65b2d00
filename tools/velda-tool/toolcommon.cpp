/*
 * Shared plumbing for the commands: text is written as UTF-8, and a helper that fails prints its
 * own message to stderr, so its caller only has to return an exit code.
 */
#include "toolcommon.h"

#include <QFile>
#include <cstdio>
#include <cstring>

namespace tool {

void out(const QString &s)
{
    // The UTF-8 copy lives until this statement ends, so the pointer holds while fputs reads it.
    std::fputs(s.toUtf8().constData(), stdout);
}
void err(const QString &s)
{
    std::fputs(s.toUtf8().constData(), stderr);
}

int usage()
{
    err(QStringLiteral("usage: velda-tool check FILE\n"
                       "       velda-tool normalize IN OUT\n"
                       "       velda-tool day FILE [YYYY/MM/DD]\n"
                       "       velda-tool export-ics FILE OUT.ics\n"
                       "       velda-tool import-ics IN.ics FILE [--from YYYY/MM/DD --to "
                       "YYYY/MM/DD] [--replace | --merge]\n"
                       "       velda-tool sync FILE --url URL [--user NAME] [--password-command "
                       "CMD] [--timeout SECONDS]\n"
                       "       velda-tool export-vcf PHONEBOOK OUT.vcf\n"
                       "       velda-tool import-vcf IN.vcf PHONEBOOK [--replace | --merge]\n"
                       "       velda-tool holidays YEAR\n"
                       "       velda-tool print FILE --week YYYY/MM/DD OUT.pdf [--a5]\n"));
    // Differs from the 1 that check returns when it has lines to report.
    return 2;
}

bool readFile(const QString &path, QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("velda-tool: cannot read %1: %2\n").arg(path, file.errorString()));
        return false;
    }
    data = file.readAll();
    // readAll has no failure result of its own; after an error, data may hold only part of the
    // file.
    if (file.error() != QFileDevice::NoError) {
        err(QStringLiteral("velda-tool: cannot read %1: %2\n").arg(path, file.errorString()));
        return false;
    }
    return true;
}

std::optional<Date> dateArgument(const QString &text)
{
    const std::optional<Date> d = Date::parse(text.toLatin1());
    // Writing the date back refuses other spellings: were 2024/1/5 parsed, it would come back as
    // 2024/01/05 and not match.
    if (!d || d->toText() != text.toLatin1()) {
        err(QStringLiteral("velda-tool: not a date YYYY/MM/DD: %1\n").arg(text));
        return std::nullopt;
    }
    return d;
}

bool isExchangeCommand(const char *name)
{
    for (const char *c :
         {"export-ics", "import-ics", "sync", "export-vcf", "import-vcf", "print"}) {
        // Exact, case-sensitive match; main sends names not listed here to its own commands or
        // usage().
        if (std::strcmp(name, c) == 0)
            return true;
    }
    return false;
}

} // namespace tool
