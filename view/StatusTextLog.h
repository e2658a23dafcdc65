#pragma once

#include <juce_core/juce_core.h>

/**
    Test-only hook: when the environment variable ORVELLE_STATUS_LOG names a file, every
    change of the status text is appended to it as one line, so end-to-end tests can read a
    status that a skin does not paint. Without the variable it does nothing.

    Message thread only; appending opens, writes and closes the file.
*/
class StatusTextLog
{
public:
    StatusTextLog();

    /** Appends the text when the hook is on and the text differs from the last one. */
    void record (const juce::String& text);

    static constexpr const char* environmentVariable = "ORVELLE_STATUS_LOG";

private:
    juce::File file;
    juce::String lastText;
    bool hasLast = false;
};
