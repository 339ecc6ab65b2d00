// velda-tool-exchange: the commands of velda-tool that move schedule files and phone books to
// and from other programs: iCalendar and vCard files, a calendar server, the printed page.
// velda-tool starts it for them.

#include "toolcommon.h"

#include "ical/icalendar.h"
#include "ical/vcard.h"

#include "phone/phonebookfile.h"
#include "phone/phoneline.h"
#include "platform/files/atomicsave.h"
#include "platform/files/filesizelimit.h"
#include "print/refillpage.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulelist.h"
#include "sync/davclient.h"
#include "sync/secrets.h"
#include "sync/syncengine.h"
#include "sync/syncstate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QStringList>
#include <cstring>

using namespace tool;

namespace {

// Notes go to the error stream and leave the status at 0. They are printed before the save, so
// they appear even when the output cannot be written, which gives 2.
int exportIcs(const QString &in, const QString &outPath)
{
    QByteArray data;
    if (!readFile(in, data))
        return 2;
    QList<QString> notes;
    const QByteArray out = ics::exportSchedule(data, &notes);
    for (const QString &n : notes)
        err(QStringLiteral("%1: %2\n").arg(in, n));
    QString error;
    if (!atomicSave(outPath, out, &error)) {
        err(QStringLiteral("velda-tool: cannot write %1: %2\n").arg(outPath, error));
        return 2;
    }
    return 0;
}

// An empty file counts as absent: an import may fill it without --merge or --replace, and a merge
// does not read it.
bool nonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.size() > 0;
}

// An existing file is not written over unless asked for.
bool mayWriteInto(const QString &path, bool exists, bool replace, bool merge)
{
    if (replace || merge || !exists)
        return true;
    err(QStringLiteral("velda-tool: %1 exists; give --merge to add to it or --replace to write "
                       "over it\n")
            .arg(path));
    return false;
}

// Everything is checked and converted before the output is touched. Status 1 means that the
// calendar was read but its events were refused or there were none to take; unreadable or
// unwritable files and bad dates give 2.
int importIcs(QStringList args)
{
    // removeAll() takes the flag out wherever it stands and however often, leaving only paths and
    // dated options.
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    const bool merge = args.removeAll(QStringLiteral("--merge")) > 0;
    QString from, to;
    for (const QString &opt : {QStringLiteral("--from"), QStringLiteral("--to")}) {
        // Only the first occurrence is taken out. A repeated option stays in args and fails the
        // count below, so "in.ics --from A --to B out.txt" leaves exactly the two paths.
        const qsizetype i = args.indexOf(opt);
        if (i < 0)
            continue;
        if (i + 1 >= args.size())
            return usage();
        (opt == QLatin1String("--from") ? from : to) = args[i + 1];
        args.remove(i, 2);
    }
    // A range needs both ends or neither, and --replace and --merge exclude each other.
    if (args.size() != 2 || from.isEmpty() != to.isEmpty() || (replace && merge))
        return usage();
    std::optional<ics::Range> range;
    if (!from.isEmpty()) {
        const std::optional<Date> a = dateArgument(from), b = dateArgument(to);
        if (!a || !b)
            return 2;
        range = ics::Range{*a, *b};
    }
    const QString &in = args[0], &outPath = args[1];
    const bool exists = nonEmptyFile(outPath);
    if (!mayWriteInto(outPath, exists, replace, merge))
        return 2;
    QByteArray data;
    if (!readFile(in, data))
        return 2;
    // Stays empty when there is nothing to merge with, so the merge below then starts from an
    // empty list.
    QByteArray schedule;
    if (merge && exists && !readFile(outPath, schedule))
        return 2;
    const ics::ImportResult r = ics::importCalendar(data, range);
    // One refused event stops the whole import, so the output never holds just part of a calendar
    // with refusals.
    if (!r.refusals.isEmpty()) {
        for (const ics::Report &rep : r.refusals)
            err(QStringLiteral("%1:%2: %3\n").arg(in).arg(rep.line).arg(rep.text));
        err(QStringLiteral("velda-tool: %1 not written: %2 events refused\n")
                .arg(outPath)
                .arg(r.refusals.size()));
        return 1;
    }
    for (const QString &d : r.dropped)
        err(QStringLiteral("%1: %2\n").arg(in, d));
    out(QStringLiteral("%1: %2\n").arg(in, r.summary()));
    // Checked before any write, so --replace cannot swap a filled schedule for an empty one.
    if (r.nothingToTake()) {
        err(QStringLiteral("velda-tool: %1 holds no event to take; %2 not written\n")
                .arg(in, outPath));
        return 1;
    }
    QString error;
    if (!merge) {
        if (!atomicSave(outPath, r.scheduleData, &error)) {
            err(QStringLiteral("velda-tool: cannot write %1: %2\n").arg(outPath, error));
            return 2;
        }
        out(QStringLiteral("%1: %2 entries written\n").arg(outPath).arg(r.entries.size()));
        return 0;
    }
    ScheduleList list;
    // The lambda also fills list, which the merge below relies on. The item style is taken from
    // the file's old content, before new entries join the list.
    const bool padded = [&] {
        readScheduleData(schedule, list);
        return ics::itemsPadded(schedule, list);
    }();
    int present = 0;
    const QList<QByteArray> add = ics::entriesToAdd(list, r.entries, &present);
    if (!r.keptAside.isEmpty())
        err(QStringLiteral("%1: the records another schedule kept aside are not merged\n").arg(in));
    // With nothing new the file is not rewritten, and the message reports 0 entries added.
    if (!add.isEmpty()) {
        for (const QByteArray &e : add)
            list.insert(e);
        if (!WriteScheduleFile(outPath, list, !padded, &error)) {
            err(QStringLiteral("velda-tool: cannot write %1: %2\n").arg(outPath, error));
            return 2;
        }
    }
    out(QStringLiteral("%1: %2 entries added, %3 already there\n")
            .arg(outPath)
            .arg(add.size())
            .arg(present));
    return 0;
}

// Takes out one entry with exactly these bytes; false when none is left.
bool removeExact(ScheduleList &list, const QByteArray &e)
{
    // The range is half open, and entries in it are still compared byte by byte. The loop ends at
    // the first removal because the later indexes have shifted; of several equal entries one goes
    // per call.
    const auto [first, last] = list.range(e);
    for (qsizetype i = first; i < last; ++i) {
        if (list.at(i) == e) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

// Local checks, the stored state and the password come first, then the exchange with the server,
// and only after its success the schedule file and the state file are written. Failures after the
// option checks return 1, and a schedule file that does not exist counts as an empty one.
int syncFile(QStringList args)
{
    QString url, user, passwordCommand;
    // --timeout is given in seconds and may have a fraction: 2.5 becomes 2500 ms. What is cut to
    // 0, such as 0.0005, is refused along with negative values and text that is no number.
    int timeoutMs = 30000;
    for (const QString &opt : {QStringLiteral("--url"), QStringLiteral("--user"),
                               QStringLiteral("--password-command"), QStringLiteral("--timeout")}) {
        const qsizetype i = args.indexOf(opt);
        if (i < 0)
            continue;
        if (i + 1 >= args.size())
            return usage();
        const QString value = args[i + 1];
        args.remove(i, 2);
        if (opt == QLatin1String("--url"))
            url = value;
        else if (opt == QLatin1String("--user"))
            user = value;
        else if (opt == QLatin1String("--password-command"))
            passwordCommand = value;
        else if (bool ok; (timeoutMs = int(value.toDouble(&ok) * 1000)), !ok || timeoutMs <= 0)
            return usage();
    }
    if (args.size() != 1 || url.isEmpty())
        return usage();
    const QString path = args[0];
    const QUrl collection(url, QUrl::StrictMode);
    if (!collection.isValid() || (collection.scheme() != QLatin1String("http") &&
                                  collection.scheme() != QLatin1String("https"))) {
        err(QStringLiteral("velda-tool: not an http or https address: %1\n").arg(url));
        return 1;
    }
    // The address is printed in messages and goes into the key for the secret store, so the user
    // is kept apart from it.
    if (!collection.userInfo().isEmpty()) {
        err(QStringLiteral("velda-tool: give the user with --user, not in the address\n"));
        return 1;
    }

    QByteArray data;
    if (QFileInfo::exists(path) && !readFile(path, data))
        return 1;
    const QString statePath = caldav::stateFilePath(path);
    caldav::SyncState state;
    QString error;
    if (!caldav::readSyncState(statePath, state, &error)) {
        err(QStringLiteral("velda-tool: cannot read %1: %2\n").arg(statePath, error));
        return 1;
    }

    QString password;
    // A password command wins over the secret store, even when a user is given. With neither a
    // command nor a user the password stays empty.
    if (!passwordCommand.isEmpty()) {
        const std::optional<QString> p = caldav::passwordFromCommand(passwordCommand, &error);
        if (!p) {
            err(QStringLiteral("velda-tool: %1\n").arg(error));
            return 1;
        }
        password = *p;
    } else if (!user.isEmpty()) {
        const std::optional<QString> p =
            caldav::readSecret(caldav::secretKey(user, collection.toString()), &error);
        if (!p) {
            err(QStringLiteral("velda-tool: no password for %1 in the secret store: %2\n")
                    .arg(user, error));
            return 1;
        }
        password = *p;
    }

    ScheduleList list;
    readScheduleData(data, list);
    QList<QByteArray> entries;
    entries.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        entries.append(list.entry(i));
    caldav::DavClient client(collection, user, password, timeoutMs);
    const caldav::SyncResult r = caldav::syncCalendar(client, entries, state);
    // Notes are shown for a failed sync as well, ahead of the failure itself.
    for (const QString &n : r.notes)
        err(QStringLiteral("%1\n").arg(n));
    // Returns before any local write, so the schedule and the stored state still belong together
    // for the next attempt.
    if (!r.ok()) {
        err(QStringLiteral("velda-tool: sync with %1 failed: %2; %3 left as it was\n")
                .arg(collection.toString(), r.message, path));
        return 1;
    }

    // The schedule first, then the state: a state that says more than the file holds would
    // take entries off the server at the next sync.
    const bool fileChanges = !r.remove.isEmpty() || !r.add.isEmpty();
    if (fileChanges) {
        // The file may have been saved by another program while the server was being talked to.
        // Any difference in its bytes ends the run before the schedule or the state is written, so
        // that edit is not lost and the next sync starts from the old state.
        QByteArray now;
        if (QFileInfo::exists(path) && !readFile(path, now))
            return 1;
        if (now != data) {
            err(QStringLiteral("velda-tool: %1 changed during the sync; not written, sync again\n")
                    .arg(path));
            return 1;
        }
        // Removals come first, so an entry just added cannot be the one taken out. An entry that
        // is not found is passed over.
        for (const QByteArray &e : r.remove)
            removeExact(list, e);
        for (const QByteArray &e : r.add)
            list.insert(e);
        // Items stay written as the file had them: blank-filled or trimmed.
        ScheduleList before;
        // The original bytes are read into a second list because list already holds the changes of
        // the sync.
        readScheduleData(data, before);
        const bool wasPadded = ics::itemsPadded(data, before);
        if (!WriteScheduleFile(path, list, !wasPadded, &error)) {
            err(QStringLiteral("velda-tool: cannot write %1: %2\n").arg(path, error));
            return 1;
        }
    }
    // An unchanged state is not written, so a sync that finds nothing new leaves both files alone.
    if (r.state != state && !caldav::writeSyncState(statePath, r.state, &error)) {
        err(QStringLiteral("velda-tool: cannot write %1: %2\n").arg(statePath, error));
        // The schedule is already saved here. Putting the old bytes back makes it match the old
        // state again, which is still the stored one.
        if (fileChanges) {
            QString back;
            if (!atomicSave(path, data, &back))
                err(QStringLiteral("velda-tool: cannot put %1 back: %2\n").arg(path, back));
        }
        return 1;
    }
    const caldav::SyncCounts &c = r.counts;
    out(QStringLiteral("sent: %1 added, %2 changed, %3 deleted\n"
                       "took: %4 added, %5 changed, %6 deleted\n"
                       "conflicts kept: %7\n")
            .arg(c.sentAdded)
            .arg(c.sentChanged)
            .arg(c.sentDeleted)
            .arg(c.tookAdded)
            .arg(c.tookChanged)
            .arg(c.tookDeleted)
            .arg(c.conflicts));
    if (c.notTaken)
        out(QStringLiteral("not taken: %1 events the schedule cannot hold\n").arg(c.notTaken));
    return 0;
}

int exportVcf(const QString &book, const QString &outPath)
{
    const PhoneBookRead r = readPhoneBook(book);
    if (r.file != DataFileRead::State::Read) {
        // Opened a second time only to get the system's reason for the message.
        QFile file(book);
        file.open(QIODevice::ReadOnly);
        err(QStringLiteral("velda-tool: cannot read %1: %2\n").arg(book, file.errorString()));
        return 2;
    }
    // Lines that make no entry are named by number and left out, without changing the status.
    for (const records::KeptLine &k : r.kept)
        err(QStringLiteral("%1:%2: makes no entry; left out\n").arg(book).arg(k.line));
    QList<vcard::PhoneEntry> entries;
    for (const QByteArray &line : r.lines)
        entries.append({phoneline::name(line), phoneline::number(line)});
    QString error;
    if (!atomicSave(outPath, vcard::exportPhoneBook(entries), &error)) {
        err(QStringLiteral("velda-tool: cannot write %1: %2\n").arg(outPath, error));
        return 2;
    }
    out(QStringLiteral("%1: %2 entries written\n").arg(outPath).arg(entries.size()));
    return 0;
}

// Like importIcs(), it settles refusals and an empty result before writing and returns the same
// statuses. The book is built up in lines, which starts empty unless an existing book is merged.
int importVcf(QStringList args)
{
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    const bool merge = args.removeAll(QStringLiteral("--merge")) > 0;
    if (args.size() != 2 || (replace && merge))
        return usage();
    const QString &in = args[0], &book = args[1];
    const bool exists = nonEmptyFile(book);
    if (!mayWriteInto(book, exists, replace, merge))
        return 2;
    QByteArray data;
    if (!readFile(in, data))
        return 2;
    QList<QByteArray> lines;
    QList<records::KeptLine> kept; // lines of the book that make no entry go back as they were
    if (merge && exists) {
        const PhoneBookRead r = readPhoneBook(book);
        if (r.file != DataFileRead::State::Read) {
            // A book that cannot be read must not be taken for an empty one, or the save below
            // would drop its entries.
            err(QStringLiteral("velda-tool: cannot read %1; not written\n").arg(book));
            return 2;
        }
        lines = r.lines;
        kept = r.kept;
    }
    const vcard::PhoneImport r =
        vcard::importVCards(data, {phoneline::NameBytes, phoneline::NumberBytes});
    // A single refusal leaves the book as it was, even if other cards could be taken.
    if (!r.refusals.isEmpty()) {
        for (const ics::Report &rep : r.refusals)
            err(QStringLiteral("%1:%2: %3\n").arg(in).arg(rep.line).arg(rep.text));
        err(QStringLiteral("velda-tool: %1 not written: %2 refused\n")
                .arg(book)
                .arg(r.refusals.size()));
        return 1;
    }
    out(QStringLiteral("%1: %2\n").arg(in, r.summary()));
    if (r.entries.isEmpty()) {
        err(QStringLiteral("velda-tool: %1 holds no entry to take; %2 not written\n")
                .arg(in, book));
        return 1;
    }
    // An entry already in the book (same name and number) stands for one entry of the file.
    QList<bool> matched(lines.size(), false);
    int added = 0, present = 0;
    for (const vcard::PhoneEntry &e : r.entries) {
        bool found = false;
        // A line of the book can be matched once. If the book holds an entry once and the file
        // holds it twice, the first is counted as present and the second is added.
        for (qsizetype i = 0; i < lines.size() && merge; ++i) {
            if (!matched[i] && phoneline::name(lines[i]) == e.name &&
                phoneline::number(lines[i]) == e.number) {
                matched[i] = found = true;
                break;
            }
        }
        if (found) {
            ++present;
            continue;
        }
        const QByteArray line = MakePhoneLine(e.name, e.number);
        // The binary search needs lines to be in the order of lessInBook already. The new line
        // goes behind those that compare equal, which keeps that order for the next search.
        const auto at = std::upper_bound(lines.begin(), lines.end(), line, phoneline::lessInBook);
        // Both lists must keep the same indexes. The position is worked out before lines.insert(),
        // which invalidates the iterator. The value true keeps a line added now from matching a
        // later entry, so two equal cards that are new to the book are both added.
        matched.insert(at - lines.begin(), true);
        lines.insert(at, line);
        ++added;
    }
    QString error;
    // Nothing is added only when a merge finds every entry in the book, and then the file is not
    // rewritten.
    if (added > 0 && !writePhoneBook(book, lines, kept, &error)) {
        err(QStringLiteral("velda-tool: cannot write %1: %2\n").arg(book, error));
        return 2;
    }
    if (merge)
        out(QStringLiteral("%1: %2 entries added, %3 already there\n")
                .arg(book)
                .arg(added)
                .arg(present));
    else
        out(QStringLiteral("%1: %2 entries written\n").arg(book).arg(added));
    return 0;
}

// The two weeks from the Sunday of the given date's week as the printed page, A4 or A5.
int print(QStringList args)
{
    const bool a5 = args.removeAll(QStringLiteral("--a5")) > 0;
    // --week is required, and its value is copied before it is taken out of args, since the
    // removal moves what follows.
    const qsizetype w = args.indexOf(QStringLiteral("--week"));
    if (w < 0 || w + 1 >= args.size())
        return usage();
    const QString weekText = args[w + 1];
    args.remove(w, 2);
    if (args.size() != 2)
        return usage();
    // Any day of the week will do: 2024/05/02, a Thursday, gives pages from Sunday 2024/04/28, and
    // that date is also the title.
    const std::optional<Date> d = dateArgument(weekText);
    if (!d)
        return 2;
    const QString &path = args[0], &outPath = args[1];
    ScheduleList list;
    if (!ReadScheduleFile(path, list).opened) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        err(QStringLiteral("velda-tool: cannot read %1: %2\n").arg(path, file.errorString()));
        return 2;
    }
    // Painted into memory first, so a failed write leaves no half file behind.
    QByteArray pdf;
    {
        // The writer keeps a pointer to the buffer, so it is declared after it and destroyed
        // before it. The block ends both before pdf is saved.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("velda-tool"));
        writer.setTitle(QString::fromLatin1(d->weekStart().toText()));
        writer.setResolution(600);
        writer.setPageLayout(refill::pageLayout(a5));
        refill::paint(writer, list, d->weekStart());
    }
    QString error;
    if (!atomicSave(outPath, pdf, &error)) {
        err(QStringLiteral("velda-tool: cannot write %1: %2\n").arg(outPath, error));
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before every command, so that a write past the file size limit returns an error that
    // can be reported instead of ending the process.
    ignoreFileSizeLimitSignal();
    // Looks at argv directly because the kind of application object must be known before one
    // exists, and a process may have only one. The platform variable has to be set before that
    // object is built.
    if (argc >= 2 && std::strcmp(argv[1], "print") == 0) {
        // Fonts need a GUI application; the page needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return print(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The counts include the command's name. Commands with options ask only for a minimum and
    // check the rest themselves; an unknown command or a wrong count falls through to usage().
    if (args.size() == 3 && args[0] == QLatin1String("export-ics"))
        return exportIcs(args[1], args[2]);
    if (args.size() >= 3 && args[0] == QLatin1String("import-ics"))
        return importIcs(args.mid(1));
    if (args.size() >= 2 && args[0] == QLatin1String("sync"))
        return syncFile(args.mid(1));
    if (args.size() == 3 && args[0] == QLatin1String("export-vcf"))
        return exportVcf(args[1], args[2]);
    if (args.size() >= 3 && args[0] == QLatin1String("import-vcf"))
        return importVcf(args.mid(1));
    return usage();
}
