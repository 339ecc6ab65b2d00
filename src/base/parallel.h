#pragma once
// Work split over the machine's cores, for the few jobs large enough to gain from it (reading
// and ordering a large schedule). Below a size worth a thread everything runs on the caller's
// thread, so small files behave exactly as before and tests see no threads.

#include <cstddef>
#include <functional>

namespace parallel {

// The number of parts worth making of `work` units where one part should hold at least
// `minPerPart` of them: 1 up to the number of cores the process may run on (at most 16).
int partsFor(size_t work, size_t minPerPart);

// Runs part(0) .. part(parts - 1), on parts threads at once (the caller's thread runs the
// first); returns once every part has returned. parts <= 1 runs on the caller's thread alone.
void run(int parts, const std::function<void(int part)> &part);

// Work the calling thread splits from now on runs on that thread alone: a job in the
// background leaves the other cores to the window's thread and to the rest of the machine.
void oneCoreOnThisThread();

// For tests: the parts made whatever the size (0 puts back the normal rule).
void setPartsForTesting(int parts);

} // namespace parallel
