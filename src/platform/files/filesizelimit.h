#pragma once
// A file size limit (ulimit -f) must not kill the program in the middle of a save: with the
// signal ignored, the write that crosses the limit fails with "File too large", the save is
// abandoned with the old file intact and the caller takes its cannot-write path.

// Ignores SIGXFSZ for the whole process; call it first thing in main().
void ignoreFileSizeLimitSignal();
