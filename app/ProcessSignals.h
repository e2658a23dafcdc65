#pragma once

/**
    The signal dispositions the whole process runs with, set first thing in main() before
    any thread exists.

    SIGXFSZ is ignored: a write past the file-size limit (ulimit -f) then fails with EFBIG
    and the export that made it says "the file is too large" and leaves nothing behind; the
    signal's default action would end the program, dropping the buffer it holds.

    Main thread, at start-up; never allocates or locks.
*/
class ProcessSignals
{
public:
    static void setUp() noexcept;

    ProcessSignals() = delete;
};
