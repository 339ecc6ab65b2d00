/*
 * Asks the kernel for huge pages and ignores its answer.
 */
#include "platform/tuning/largepages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void adviseLargePages(void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only the whole large pages inside the buffer.
    constexpr uintptr_t Large = 2 * 1024 * 1024;
    // The start rounds up and the end down: 5 MB from address 1 MB gives 2 MB to 6 MB.
    const uintptr_t from = (uintptr_t(data) + Large - 1) & ~(Large - 1);
    const uintptr_t to = (uintptr_t(data) + bytes) & ~(Large - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
