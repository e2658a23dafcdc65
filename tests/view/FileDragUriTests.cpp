// The drag-out file travels to X11 drop targets as a percent-encoded file URI, in the
// formats and protocol version the drag source offers.

#include "view/SystemFileDragSource.h"
#include "view/XdndDragSession.h"

#include <gtest/gtest.h>

TEST (FileDragUri, NamesWithSpacesPercentPlusAndChineseSurviveTheRoundTrip)
{
    // Only the URI is built from these paths; no file is created in the temp folder.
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
        // Decoding through juce::URL must give back the same file, so the encoding loses nothing
        // for any of these names.
        EXPECT_EQ (juce::URL (uri).getLocalFile(), file) << uri;
    }

    // Plus, space and percent become %2B, %20 and %25 respectively.
    EXPECT_TRUE (SystemFileDragSource::fileUri (folder.getChildFile ("a+b 100%.wav")).endsWith ("a%2Bb%20100%25.wav"));
}

TEST (FileDragUri, TheUriListHasOneEncodedUriPerLineEndingInCrLfAndThePlainTextHasThePaths)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const juce::Array<juce::File> files { folder.getChildFile ("a+b 100%.wav"),
                                          folder.getChildFile (
                                              juce::String::fromUTF8 ("\xe8\x8a\x82\xe6\x8b\x8d.wav")) };

    // Each URI is followed by CRLF, including the last one.
    const auto list = XdndDragSession::uriList (files);
    EXPECT_EQ (list,
               SystemFileDragSource::fileUri (files[0]) + "\r\n" + SystemFileDragSource::fileUri (files[1]) + "\r\n");
    // The first LF must sit directly after the first CR.
    EXPECT_EQ (list.indexOfChar ('\n'), list.indexOfChar ('\r') + 1) << "no bare LF";

    // The plain-text form joins full paths with a bare LF and has no trailing newline.
    EXPECT_EQ (XdndDragSession::plainText (files), files[0].getFullPathName() + "\n" + files[1].getFullPathName());
}

TEST (FileDragUri, TheProtocolVersionIsTheLowerOfBothAndTooOldTargetsAreLeftAlone)
{
    const struct
    {
        int target, agreed;
    } cases[] = { { 2, 0 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 5 }, { 255, 5 } };

    // From target version 3 up, the agreed version is the lower of the target's and 5; target 2
    // gets 0.
    for (const auto& c : cases)
        EXPECT_EQ (XdndDragSession::negotiatedVersion (c.target), c.agreed) << "target version " << c.target;
}
