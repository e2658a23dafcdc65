/*
 * Reads the log path once at construction and appends each new status text, skipping repeats, only
 * when that path is absolute.
 */
#include "view/StatusTextLog.h"

StatusTextLog::StatusTextLog()
{
    const auto path = juce::SystemStats::getEnvironmentVariable (environmentVariable, {});

    if (juce::File::isAbsolutePath (path))
        file = juce::File (path);
}

void StatusTextLog::record (const juce::String& text)
{
    if (file == juce::File() || (hasLast && text == lastText))
        return;

    lastText = text;
    hasLast = true;
    file.appendText (text + "\n", false, false, "\n");
}
