#pragma once
// Large memory pages for a large buffer about to be filled, where the system offers them on
// request (Linux, transparent huge pages in "madvise" mode): filling it then faults in a few
// pages of 2 MB instead of thousands of 4 KB, which is a good part of reading a large file.

#include <cstddef>

// Advice only: nothing changes where it is not available or declined.
void adviseLargePages(void *data, size_t bytes);
