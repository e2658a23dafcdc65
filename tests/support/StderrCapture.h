#pragma once

#include <juce_core/juce_core.h>

#include <string>

/**
    Sends everything written to standard error (file descriptor 2) into a temporary
    file while it lives, so a test can read the diagnostic lines. Message thread only.
*/
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();

    /** What was written so far; standard error stays captured. */
    std::string text() const;

    /** Restores standard error (once) and returns what was written meanwhile. */
    juce::String finish();

private:
    juce::TemporaryFile file;
    int savedDescriptor = -1;
    juce::String captured;

    JUCE_DECLARE_NON_COPYABLE (StderrCapture)
};
