#pragma once

#include <juce_core/juce_core.h>

/**
    The XDG autostart entry that starts the program at login:
    "$XDG_CONFIG_HOME/autostart/app.orvelle.Orvelle.desktop" (~/.config/autostart without
    the variable), named after the application id like the installed desktop entry.

    File I/O on the calling thread (the message thread in this program); nothing here locks.
*/
class AutostartEntry
{
public:
    static constexpr const char* fileName = "app.orvelle.Orvelle.desktop";
    /** The name earlier versions wrote the entry under. */
    static constexpr const char* formerFileName = "orvelle.desktop";

    /** The entry's path (it may not exist). */
    static juce::File file();

    /** Where earlier versions wrote the entry (it may not exist). */
    static juce::File formerFile();

    /** True when the entry exists. */
    static bool exists();

    /** The running program's own file, as the kernel names it (/proc/self/exe): absolute
        and with links resolved, whatever folder and name it was started from. A program
        file replaced while running (a package upgrade) gives the path the new one has.
        Reads a link; allocates. */
    static juce::File runningProgram();

    /** Writes the entry (replacing an older one) so that it starts `program` with the
        given command-line option (such as "--skin=kal"; none when empty); the folder is
        created when missing. The file appears whole or not at all. */
    static juce::Result write (const juce::File& program, const juce::String& option);

    /** Moves an entry that an earlier version wrote under the former name to the current
        one: rewritten to start `program` with the skin option the former entry had. An
        entry under the current name wins over the former one, which is removed either way.
        Succeeds when there is nothing to move. */
    static juce::Result moveFormerEntry (const juce::File& program);

    /** Removes the entry, and one under the former name; succeeds when there is none. */
    static juce::Result remove();

    /** The entry's text, lines ending in a line feed. */
    static juce::String contents (const juce::File& program, const juce::String& option);

    /** `argument` as one argument of an Exec line: quoted when it holds anything but
        plain characters, with the characters the format reserves escaped. */
    static juce::String quoteExecArgument (const juce::String& argument);

    /** The skin option ("--skin=<key>" or "--try-skin=<key>") that an entry's text starts
        the program with; empty when it has none. */
    static juce::String skinOptionIn (const juce::String& entryText);

    AutostartEntry() = delete;
};
