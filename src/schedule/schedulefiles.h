#pragma once
// The schedule file operations: load, save, open, save as and new. The schedule lives in the
// list; the file is only its load and save image. Every write goes through the atomic save, so
// a failed save leaves the old file whole and takes the path that asks for another file.

#include "platform/files/datafileread.h"
#include "platform/files/filelock.h"
#include "platform/services/clock.h"
#include "platform/services/prompter.h"
#include "schedule/diskimage.h"
#include "schedule/schedulefile.h"
#include "schedule/schedulehost.h"
#include "schedule/schedulelist.h"
#include "schedule/schedulesaver.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The file dialog of the main window for schedule files, one set-up for every use (open, save,
// save as and the export of search results): text files first, default extension "TXT"; a
// save asks before it replaces a file, an open takes only existing files.
Prompter::FileDialog scheduleFileDialog(Prompter::FileDialog::Kind kind, const QString &title);
// The message after a schedule file could not be written; with a path, that file is named
// on the first line; with a reason (the system's, as the save gave it), it ends the message.
Prompter::Message cannotWriteMessage(const QString &path = QString(),
                                     const QString &reason = QString());

class ScheduleFiles
{
public:
    // A file larger than this is loaded after a warning.
    static constexpr qint64 SizeWarningBytes = 41000;

    // dataFile is the setting DATAFILE (code page 932 bytes), changed in place.
    ScheduleFiles(ScheduleList &list2, QList<QByteArray> &list3, QByteArray &dataFile,
                  Prompter &prompter, const Clock &clock, ScheduleHost &host);

    // Empties the list, reads the file into it and rebuilds today's list. Silent on failure.
    void LoadSchedule(const QByteArray &name);
    // Writes the list into the named file (item trimmed), or asks for a name when it is empty,
    // or for another name when the file cannot be written. When another program has changed
    // the current file since it was loaded or saved here, asks first whether to overwrite it,
    // reload it (dropping the list) or save under another name. True when the list reached a
    // file or was replaced by the reload; false when a dialog was cancelled and nothing was
    // written.
    bool SaveSchedule(const QByteArray &name);
    // The cannot-write path: asks for another file until one is written or the dialog is
    // cancelled; the written file becomes current. True when the list reached a file.
    bool SaveScheduleToNewFile();
    // When name differs from the current file name: makes it current and reloads. The file is
    // marked as open in this copy (FileLock); when another copy of the program has it open, the
    // user chooses between opening it read-only and opening it all the same.
    void SetCurrentFile(const QByteArray &name);
    // The current file was opened read-only (another copy has it): nothing is written into it;
    // a list changed here is offered another file at the end.
    bool readOnly() const { return m_readOnly; }
    // The end of the file's use here (the main window unloads after its save): another copy
    // may open it from now on without being told.
    void closeFile() { m_lock.release(); }
    // The save after an edit: the list into the current file exactly as SaveSchedule writes it,
    // without a word while that goes well; nothing while the schedule has no file name. The
    // file changed by another program is asked about as before a save. A file that cannot be
    // written (or could not be read at load) is reported once; until a save succeeds again the
    // later tries stay silent, and a file another program changed is not written meanwhile.
    // True when there was nothing to do or it is done; false while another save is under way
    // (it waits for an answer), so the caller tries again later.
    // Without mayAsk (a mouse button is down, a drag may be under way) nothing is asked or
    // told: what would need the user gives false, to be tried again. What a save written in
    // the background found is told when it is written, or at a later try while the user may
    // not be asked then (ScheduleHost::mayAsk).
    bool autoSave(bool mayAsk = true);
    // A save is being written, or what it found not yet told.
    bool saveUnderWay() const { return m_saver.busy(); }
    // Returns once no save is being written, each told (the window keeps painting meanwhile);
    // what a save found may start another, which is waited for too.
    void waitForSave()
    {
        while (m_saver.busy())
            m_saver.wait();
    }

    void OpenScheduleCommand();
    void SaveAsCommand();
    void NewScheduleCommand();

    // The current file name as last given to SetCurrentFile: its one owner. DATAFILE holds it
    // without trailing blanks; the main window's Label7 follows it (currentFileChanged).
    const QByteArray &currentName() const { return m_current; }
    // The main window's caption for the current file: "VELDA  [file]".
    // A file opened read-only says so after it.
    QByteArray caption() const;
    // The file a name stands for: the current file's own path for its name (resolved when it
    // became current, so a later change of folder does not move it), otherwise the name
    // resolved against the current folder.
    QString pathOf(const QByteArray &name) const;

private:
    struct Chosen
    {
        QString path;
        QByteArray name; // the path in code page 932
    };
    enum class BeforeSave
    {
        Write,     // the file is as loaded, or the user chose to overwrite it
        Merge,     // the user chose to keep both sides' changes
        Reload,    // the user chose the file's new content over the list
        Elsewhere, // the user chose to save under another name
    };
    // What to do after the last write found the file changed (m_changedAtLastLook): asked.
    BeforeSave checkChangedOnDisk(const QByteArray &name);
    BeforeSave askChangedOnDisk(const QByteArray &name);
    void reportAutoSaveFailed();
    // Merges the file as it is now into the list, over the file as loaded or last saved here;
    // false when it cannot be read.
    bool mergeWithDisk(const QString &path);
    bool changedSinceBase() const;
    void refreshViews();
    bool saveToOtherFile(bool cannotWrite);
    void reload();
    std::optional<Chosen> chooseFile(Prompter::FileDialog::Kind kind, const QString &title);
    // Starts writing the list into path on the saving thread; a write into the file loaded
    // here looks at it before and once more right before it takes the file's place, and is
    // dropped (m_changedAtLastLook) when another program changed it. then runs with the
    // outcome. A save nobody waits for runs in the background (ScheduleSaver::Job).
    void startWrite(const QString &path, bool trimItem, bool background, ScheduleSaver::Done then);
    // The same, waited for (the window keeps painting); true when written.
    bool writeTo(const QString &path, bool trimItem);
    // The save after an edit, and what it found told once it is written.
    void startAutoSave(const QByteArray &name, const QString &path);
    void tellAutoSaveOutcome();
    bool holdsEntries() const { return !m_list2.isEmpty() || !m_list2.oddRecords().isEmpty(); }

    ScheduleList &m_list2;
    QList<QByteArray> &m_list3;
    QByteArray &m_dataFile;
    Prompter &m_prompter;
    const Clock &m_clock;
    ScheduleHost &m_host;
    QByteArray m_current;
    QString m_currentPath;
    // A file that exists but could not be read loads as an empty schedule; it is not
    // overwritten with that empty schedule afterwards.
    UnreadableFileGuard m_unreadable;
    // The file as this program last read or wrote it, to notice another program's change.
    DiskImage m_disk;
    // A save is waiting for an answer or a dialog; an autosave does not start inside it.
    bool m_saving = false;
    // While a file is being loaded (the size warning may wait for the user meanwhile, with the
    // timers running), the list does not yet hold that file's entries: nothing is written.
    bool m_loading = false;
    // The user has been told that the edits do not reach the file; cleared by the next save.
    bool m_autoSaveQuiet = false;
    // The file marked as open in this copy, and whether it was opened read-only instead.
    FileLock m_lock;
    bool m_readOnly = false;
    // The entries of the file as loaded or last written here, the common base of the merge
    // with another program's changes: a copy of the list, which shares its buffers and its
    // position table until an edit, so keeping it costs nothing at a load or a save.
    ScheduleList m_base;
    // The last write found the file changed right before it would have replaced it.
    bool m_changedAtLastLook = false;
    // What the last save after an edit found and has not told yet: it failed, or another
    // program changed the file.
    struct Untold
    {
        bool changedOnDisk = false;
        QByteArray name;
        QString path;
    };
    std::optional<Untold> m_untold;
    // Why the last write failed, in the user's words; empty when it did not fail or was not
    // tried.
    QString m_writeError;
    // Last, so a save still being written is waited for before the rest goes.
    ScheduleSaver m_saver;
};
