/*
 * Provides pixel helpers for skin-renderer tests: a per-channel colour comparison that reports
 * both colours on failure, a pixel counter over a rectangle, and a PNG writer into the test output
 * folder.
 */
#include "support/SkinTestScene.h"

#include "support/ViewTestSupport.h"

namespace skintest
{
    ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        // The tolerance is inclusive and applies to each channel separately. A tolerance of 0
        // therefore demands an exact match, alpha included.
        const bool near = std::abs (actual.getRed() - expected.getRed()) <= tolerance
            && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
            && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
        if (near)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "got " << actual.toDisplayString (true) << ", expected " << expected.toDisplayString (true);
    }

    int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                     const std::function<bool (juce::Colour)>& test)
    {
        int n = 0;
        // The area is half-open, so a rectangle of width 0 or height 0 counts nothing. The area
        // must lie inside the image.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    }

    void saveForReview (const juce::Image& image, const juce::String& name)
    {
        const auto file = viewtest::testOutputFolder().getChildFile (name + ".png");
        // The old file is deleted because a JUCE FileOutputStream on an existing file appends to
        // it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
