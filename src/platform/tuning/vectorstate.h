#pragma once
// The upper halves of the AVX registers. When code compiled for AVX leaves them dirty (the
// toolkit's start and a message box's event loop do), every later SSE instruction of code
// compiled without AVX (our own, memmove, the byte-array helpers) pays a transition cost on
// some processors; a load then runs at about half its speed. Clearing them before such work
// removes that cost.

// vzeroupper where the processor and the system support AVX (x86-64 only); nothing
// elsewhere. Safe to call at any time: it only zeroes state no live value is kept in between
// calls.
void clearVectorUpperState();
