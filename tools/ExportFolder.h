#pragma once

#include <juce_core/juce_core.h>

/**
    Where saved audio goes unless the user says otherwise: the folder "Orvelle" in the
    user's music folder (XDG_MUSIC_DIR, else ~/Music). `--save-last` writes there, and the
    save dialog opens there until the user has saved somewhere else.

    Any thread; the functions read the XDG folder list, and startFolder() may create a
    folder (file I/O, allocates).
*/
class ExportFolder
{
public:
    static constexpr const char* musicSubfolderName = "Orvelle";

    /** "Orvelle" in the user's music folder; it may not exist yet. */
    static juce::File musicFolder();

    /** The folder a save dialog opens in: `remembered` when that is an existing folder,
        else musicFolder(), created when missing (with the permissions the umask leaves).
        The home folder when that cannot be made. */
    static juce::File startFolder (const juce::String& remembered);
};
