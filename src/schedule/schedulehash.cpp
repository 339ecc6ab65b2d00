#include "schedule/schedulehash.h"

#include "base/parallel.h"

#include <QHash>
#include <algorithm>
#include <vector>

size_t scheduleContentHash(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    // Blocks of a fixed size, each hashed alone and the hashes then combined in order: what
    // the parts are does not change the value.
    constexpr qsizetype Block = 1 << 20;
    constexpr size_t MinPartBytes = 2 * 1024 * 1024;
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
        seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
