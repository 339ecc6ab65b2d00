#pragma once
// The hash a schedule file's bytes are known by, to tell later whether the file changed: the
// same bytes give the same value on any machine (0 for none).

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <cstddef>

// A large file is hashed in parts at once.
size_t scheduleContentHash(QByteArrayView bytes);
// The same hash of the first size bytes of the open file fd, read block by block with one small
// buffer per part, so a file of any size is hashed in little memory (neither read whole nor
// mapped). False when the file could not be read so far.
bool scheduleFileHash(int fd, qint64 size, size_t *hash);

// The same value for bytes that come piece by piece (a file as it is written or read).
class ContentHasher
{
public:
    void add(QByteArrayView bytes);
    size_t value() const;

private:
    void addBlock(QByteArrayView block);

    QByteArray m_pending; // the start of a block not yet whole
    size_t m_first = 0;   // the first block's own hash: the value of a file of one block
    size_t m_seed = 0;
    qsizetype m_blocks = 0;
};
