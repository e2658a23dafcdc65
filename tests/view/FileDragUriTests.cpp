// The drag-out file travels to X11 drop targets as a percent-encoded file URI.

#include "view/SystemFileDragSource.h"

#include <gtest/gtest.h>

TEST (FileDragUri, NamesWithSpacesPercentPlusAndChineseSurviveTheRoundTrip)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const juce::String names[] = {
        "plain.wav",
        "with space.wav",
        "a+b 100%.wav",
        juce::String::fromUTF8 ("\xe8\x8a\x82\xe6\x8b\x8d take.wav"),
    };

    for (const auto& name : names)
    {
        const auto file = folder.getChildFile (name);
        const auto uri = SystemFileDragSource::fileUri (file);
        EXPECT_TRUE (uri.startsWith ("file:///")) << uri;
        EXPECT_FALSE (uri.containsChar (' ')) << uri;
        EXPECT_TRUE (uri.matchesWildcard ("?*://*", false)) << "JUCE passes such strings on unchanged";
        for (auto c : uri)
            EXPECT_LT ((int) c, 128) << uri;
        EXPECT_EQ (juce::URL (uri).getLocalFile(), file) << uri;
    }

    EXPECT_TRUE (SystemFileDragSource::fileUri (folder.getChildFile ("a+b 100%.wav")).endsWith ("a%2Bb%20100%25.wav"));
}
