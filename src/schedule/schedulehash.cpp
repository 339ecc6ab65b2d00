/*
 * Computes one content hash in three ways that must agree: over bytes in memory, over an open
 * file, and over pieces as they arrive. All follow one rule: no bytes give 0, a single block gives
 * its plain qHash, and two or more are folded in file order from seed 0. The first two split the
 * blocks among parts and fold once the parts are done, while ContentHasher carries its state from
 * call to call. A change to the rule in one way has to be made in the others.
 */
#include "schedule/schedulehash.h"

#include "base/parallel.h"

#include <QHash>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include <unistd.h>

// Blocks of a fixed size, each hashed alone and the hashes then combined in order: what the
// parts are does not change the value.
namespace {
constexpr qsizetype Block = 1 << 20;
constexpr size_t MinPartBytes = 2 * 1024 * 1024;

// Not symmetric, so swapped blocks give another value. From seed 0 it yields h plus a constant,
// not h, which is why one block needs its own case in the callers.
size_t combine(size_t seed, size_t h)
{
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
} // namespace

size_t scheduleContentHash(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    const qsizetype blocks = (bytes.size() + Block - 1) / Block;
    if (blocks == 1)
        return qHash(bytes, 0);
    std::vector<size_t> hashes(static_cast<size_t>(blocks));
    const int parts = parallel::partsFor(size_t(bytes.size()), MinPartBytes);
    parallel::run(parts, [&](int k) {
        // With 5 blocks and 2 parts, part 0 takes blocks 0 and 1, part 1 takes 2 to 4. No two
        // parts write the same element, so no lock is needed.
        for (qsizetype b = blocks * k / parts; b < blocks * (k + 1) / parts; ++b)
            hashes[size_t(b)] =
                qHash(bytes.sliced(b * Block, std::min(Block, bytes.size() - b * Block)), 0);
    });
    size_t seed = 0;
    for (const size_t h : hashes)
        seed = combine(seed, h);
    return seed;
}

bool scheduleFileHash(int fd, qint64 size, size_t *hash)
{
    *hash = 0;
    if (size <= 0)
        return true;
    const qsizetype blocks = qsizetype((size + Block - 1) / Block);
    std::vector<size_t> hashes(static_cast<size_t>(blocks));
    std::atomic<bool> failed = false;
    const int parts = parallel::partsFor(size_t(size), MinPartBytes);
    parallel::run(parts, [&](int k) {
        QByteArray buf(Block, Qt::Uninitialized);
        for (qsizetype b = blocks * k / parts; b < blocks * (k + 1) / parts && !failed; ++b) {
            const qsizetype length = qsizetype(std::min<qint64>(Block, size - qint64(b) * Block));
            for (qsizetype done = 0; done < length;) {
                // pread takes its own offset, so the parts can share fd without disturbing each
                // other's position.
                const ssize_t n = ::pread(fd, buf.data() + done, size_t(length - done),
                                          off_t(qint64(b) * Block + done));
                if (n < 0 && errno == EINTR)
                    continue;
                // 0 means the file ended before size bytes: a failure too.
                if (n <= 0) {
                    failed = true;
                    return;
                }
                done += n;
            }
            hashes[size_t(b)] = qHash(QByteArrayView(buf.constData(), length), 0);
        }
    });
    if (failed)
        return false;
    if (blocks == 1) {
        *hash = hashes[0];
        return true;
    }
    size_t seed = 0;
    for (const size_t h : hashes)
        seed = combine(seed, h);
    *hash = seed;
    return true;
}

void ContentHasher::addBlock(QByteArrayView block)
{
    const size_t h = qHash(block, 0);
    if (m_blocks++ == 0)
        m_first = h;
    // Folded for the first block as well, since more may follow; value() takes m_first if none
    // did.
    m_seed = combine(m_seed, h);
}

void ContentHasher::add(QByteArrayView bytes)
{
    // Between calls m_pending is shorter than a block; it is topped up first so that block borders
    // do not depend on how the bytes were cut.
    if (!m_pending.isEmpty()) {
        const qsizetype take = std::min(bytes.size(), Block - m_pending.size());
        m_pending.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (m_pending.size() < Block)
            return;
        addBlock(m_pending);
        m_pending.clear();
    }
    for (; bytes.size() >= Block; bytes = bytes.sliced(Block))
        addBlock(bytes.first(Block));
    if (!bytes.isEmpty()) {
        m_pending.reserve(Block);
        m_pending.append(bytes);
    }
}

size_t ContentHasher::value() const
{
    if (m_pending.isEmpty())
        return m_blocks == 1 ? m_first : m_seed;
    if (m_blocks == 0)
        return qHash(QByteArrayView(m_pending), 0);
    // The rest is folded into a result only, so add() may go on afterwards.
    return combine(m_seed, qHash(QByteArrayView(m_pending), 0));
}
