#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

/** A fresh folder in the system temporary folder, deleted (without following links)
    when the object goes. */
class TestFolder
{
public:
    /** mkdtemp, so test processes running side by side never share a folder. */
    explicit TestFolder (const juce::String& prefix = "orvelle-test")
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile (prefix + "-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
    }

    ~TestFolder() { folder.deleteRecursively (false); }

    TestFolder (const TestFolder&) = delete;
    TestFolder& operator= (const TestFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    juce::File child (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};
