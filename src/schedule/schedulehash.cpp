#include "schedule/schedulehash.h"

#include "base/parallel.h"

#include <QHash>
#include <algorithm>
#include <vector>

// Blocks of a fixed size, each hashed alone and the hashes then combined in order: what the
// parts are does not change the value.
namespace {
constexpr qsizetype Block = 1 << 20;
constexpr size_t MinPartBytes = 2 * 1024 * 1024;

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
        for (qsizetype b = blocks * k / parts; b < blocks * (k + 1) / parts; ++b)
            hashes[size_t(b)] =
                qHash(bytes.sliced(b * Block, std::min(Block, bytes.size() - b * Block)), 0);
    });
    size_t seed = 0;
    for (const size_t h : hashes)
        seed = combine(seed, h);
    return seed;
}

void ContentHasher::addBlock(QByteArrayView block)
{
    const size_t h = qHash(block, 0);
    if (m_blocks++ == 0)
        m_first = h;
    m_seed = combine(m_seed, h);
}

void ContentHasher::add(QByteArrayView bytes)
{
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
    return combine(m_seed, qHash(QByteArrayView(m_pending), 0));
}
