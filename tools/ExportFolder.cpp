/*
 * Picks the folder a save dialog opens in, falling back from the remembered folder to the music
 * subfolder and then to the home folder.
 */
#include "tools/ExportFolder.h"

juce::File ExportFolder::musicFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile (musicSubfolderName);
}

juce::File ExportFolder::startFolder (const juce::String& remembered)
{
    // A relative or empty remembered path falls through to the music folder.
    if (juce::File::isAbsolutePath (remembered))
    {
        const juce::File folder (remembered);
        if (folder.isDirectory())
            return folder;
    }

    const auto folder = musicFolder();
    if (folder.isDirectory() || folder.createDirectory().wasOk())
        return folder;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
