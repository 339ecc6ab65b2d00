#pragma once
// The one way every data file is written: into a temporary file beside the target, every
// write and the flush checked, then renamed over the target. A failed save leaves the old
// file as it was.

#include <QByteArray>
#include <QString>

// Writes data as the whole new content of path; false (old file intact) on any failure.
bool atomicSave(const QString &path, const QByteArray &data, QString *error = nullptr);
