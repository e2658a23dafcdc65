/*
 * Redirects file descriptor 2 into a temporary file by duplicating descriptors, and later restores
 * the saved one and reads the file back.
 */
#include "support/StderrCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

StderrCapture::StderrCapture()
{
    // Output already buffered goes to the real standard error before the descriptor is swapped.
    std::fflush (stderr);
    const int target = open (file.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // If the file cannot be opened, nothing is redirected. finish() and text() then return empty
    // text.
    if (target < 0)
        return;

    savedDescriptor = dup (STDERR_FILENO);
    dup2 (target, STDERR_FILENO);
    close (target);
}

StderrCapture::~StderrCapture() { finish(); }

juce::String StderrCapture::finish()
{
    // Only the first call restores standard error. Later calls return the same captured text.
    if (savedDescriptor >= 0)
    {
        std::fflush (stderr);
        dup2 (savedDescriptor, STDERR_FILENO);
        close (savedDescriptor);
        savedDescriptor = -1;
        captured = file.getFile().loadFileAsString();
    }

    return captured;
}

std::string StderrCapture::text() const
{
    if (savedDescriptor < 0)
        return captured.toStdString();

    std::fflush (stderr);
    return file.getFile().loadFileAsString().toStdString();
}
