#pragma once

#include <juce_core/juce_core.h>

/** A fresh folder in the system temporary folder, deleted (without following links)
    when the object goes. */
class TestFolder
{
public:
    explicit TestFolder (const juce::String& prefix = "orvelle-test")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, "", false))
    {
        folder.createDirectory();
    }

    ~TestFolder() { folder.deleteRecursively (false); }

    TestFolder (const TestFolder&) = delete;
    TestFolder& operator= (const TestFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    juce::File child (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};
