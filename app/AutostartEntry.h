#pragma once

#include <juce_core/juce_core.h>

/**
    The XDG autostart entry that starts the program at login:
    "$XDG_CONFIG_HOME/autostart/orvelle.desktop" (~/.config/autostart without the variable).

    File I/O on the calling thread (the message thread in this program).
*/
class AutostartEntry
{
public:
    static constexpr const char* fileName = "orvelle.desktop";

    /** The entry's path (it may not exist). */
    static juce::File file();

    /** True when the entry exists. */
    static bool exists();

    /** Writes the entry (replacing an older one) so that it starts `program` with the
        given command-line option (such as "--skin=kal"); the folder is created when
        missing. The file appears whole or not at all. */
    static juce::Result write (const juce::File& program, const juce::String& option);

    /** Removes the entry; succeeds when there is none. */
    static juce::Result remove();

    /** The entry's text. */
    static juce::String contents (const juce::File& program, const juce::String& option);

    /** `argument` as one argument of an Exec line: quoted when it holds anything but
        plain characters, with the characters the format reserves escaped. */
    static juce::String quoteExecArgument (const juce::String& argument);

    AutostartEntry() = delete;
};
