#pragma once

#include <juce_core/juce_core.h>

/**
    Folders private to this user that the program keeps its runtime files in: the instance
    channel's lock and socket, and the drag-out files.

    Such a folder sits in $XDG_RUNTIME_DIR when that is set. Without it the fallback is the
    user's cache folder ($XDG_CACHE_HOME, else ~/.cache), never the shared temporary folder:
    there another local user could create the folder first and so keep this program from
    ever using it.

    A usable folder is a real folder (not a link) owned by this user with no group or
    other permission bits. A folder of our own with looser bits is narrowed to 0700; any
    other is refused with the reason, and never changed.

    Plain POSIX file calls on the calling thread (any thread); allocates.
*/
class PrivateFolder
{
public:
    /** `name` inside the runtime folder, or inside the cache folder without one. The folder
        may not exist yet. */
    static juce::File location (const juce::String& name);

    /** Creates the folder with mode 0700 when it is missing (the cache folder above it as
        well), then checks it and narrows our own folder's permissions. Fails with a
        sentence naming the folder and the reason ("... belongs to another user (uid 65534)."). */
    static juce::Result prepare (const juce::File& folder);

    /** The checks of `prepare` without creating anything. */
    static juce::Result check (const juce::File& folder);

    PrivateFolder() = delete;
};
