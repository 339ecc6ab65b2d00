#pragma once
// The one way every data file is written: into a temporary file beside the target, every
// write and the flush checked, then renamed over the target. A failed save leaves the old
// file as it was.
//
// Where no temporary file can be made beside an existing file that may be written (a folder
// the user owns no part of, a name too long for the temporary suffix), the whole new content
// is made first and then written over the file itself, every write and the flush checked;
// when that fails half way, the old content is written back.

#include <QByteArray>
#include <QString>
#include <functional>

// Writes data as the whole new content of path; false (old file intact) on any failure.
bool atomicSave(const QString &path, const QByteArray &data, QString *error = nullptr);

// The same for content made piece by piece, so a large file never stands whole in memory:
// `next` fills its buffer (emptied before each call) with the next piece and returns false
// once nothing is left.
bool atomicSave(const QString &path, const std::function<bool(QByteArray &piece)> &next,
                QString *error = nullptr);
