#pragma once

#include <juce_core/juce_core.h>

#include <sys/mount.h>

/** A tmpfs mounted on a folder while it lives (root only; mounted() says if it worked). */
class ScopedTmpfs
{
public:
    ScopedTmpfs (const juce::File& where, const juce::String& options, bool readOnly) : folder (where)
    {
        folder.createDirectory();
        isMounted = mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs",
                           readOnly ? (unsigned long) MS_RDONLY : 0UL, options.toRawUTF8())
            == 0;
    }

    ~ScopedTmpfs()
    {
        if (isMounted)
            umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool mounted() const noexcept { return isMounted; }

private:
    juce::File folder;
    bool isMounted = false;
};
