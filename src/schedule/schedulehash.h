#pragma once
// The hash a schedule file's bytes are known by, to tell later whether the file changed: the
// same bytes give the same value on any machine (0 for none).

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>

// A large file is hashed in parts at once.
size_t scheduleContentHash(QByteArrayView bytes);
// The same hash of the first size bytes of the open file fd, read block by block with one small
// buffer per part, so a file of any size is hashed in little memory (neither read whole nor
// mapped). False when the file could not be read so far.
bool scheduleFileHash(int fd, qint64 size, size_t *hash);
