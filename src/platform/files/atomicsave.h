#pragma once
// The one way every data file is written: into a temporary file beside the target, every
// write checked and the file flushed to the disk, then renamed over the target. A failed save
// leaves the old file as it was. A link is followed to the file it names (the link stays); a
// link that cannot be followed, a folder, a FIFO or a device is never replaced. A new file is
// made readable by its owner only (0600); an existing file keeps its mode.
//
// The temporary file has no name while it is written where the file system allows it; else
// (and for the moment of the rename) it is named "<file>.velda-tmp-XXXXXX". A program killed
// during a save may leave such a file; removeStaleTemporaryFiles() takes them away.
//
// Where no temporary file can be made beside an existing file that may be written (a folder
// the user owns no part of, a name too long for the temporary suffix), the whole new content
// is made first and then written over the file itself, every write and the flush checked;
// when that fails half way, the old content is written back.
//
// The reason of a failure is the system's, in the program's words (systemReasonText).

#include <QByteArray>
#include <QString>
#include <functional>

// Writes data as the whole new content of path; false (old file intact) on any failure.
// mayReplace, when given, is asked once everything is written, right before the rename: when it
// says no (the file changed meanwhile), nothing is replaced and the save gives false with no
// reason.
bool atomicSave(const QString &path, const QByteArray &data, QString *error = nullptr,
                const std::function<bool()> &mayReplace = {});

// The same for content made piece by piece, so a large file never stands whole in memory:
// `next` fills its buffer (emptied before each call) with the next piece and returns false
// once nothing is left.
bool atomicSave(const QString &path, const std::function<bool(QByteArray &piece)> &next,
                QString *error = nullptr, const std::function<bool()> &mayReplace = {});

// Removes the temporary files that saves of path left behind (a program killed during a save
// on a file system without unnamed files), but none that a save under way still writes.
// Returns how many were removed.
int removeStaleTemporaryFiles(const QString &path);
// True for a name of the temporary pattern of the file named `of` (both without folder).
bool isTemporarySaveName(const QString &fileName, const QString &of);

// Runs hook with the saved path in every save, right before its last look at the file and the
// rename, so a test can change the file at that moment; an empty hook ends that.
void setBeforeReplaceHookForTesting(std::function<void(const QString &path)> hook);
