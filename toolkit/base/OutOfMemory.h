#pragma once
// The end of a process whose memory ran out where no error box can say so.

// Writes "<program>: out of memory" as one line on stderr, allocating nothing,
// and ends the process at once with exit code 1, running no destructors (they
// would run amid the half-done work that ran out).
[[noreturn]] void ExitOutOfMemory();
