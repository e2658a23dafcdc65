/*
 * Checks the helpers that restore a window's saved place: fitOnScreen moves a rectangle onto the
 * given work areas, and parsePosition and parseScale read back text, refusing anything but the
 * exact plain form that formatPosition and formatScale write. Each test is a table of inputs and
 * expected results checked in a loop, with the case's name or text printed on a failure.
 */
#include "view/SavedWindowPlace.h"

#include <gtest/gtest.h>

namespace
{
    using Areas = juce::Array<juce::Rectangle<int>>;

    // Two monitors side by side, each with a 30-pixel panel at the top.
    const juce::Rectangle<int> left { 0, 30, 1920, 1050 };
    // The right monitor starts where the left ends, x 1920; its work area ends at y 30 + 994 =
    // 1024.
    const juce::Rectangle<int> right { 1920, 30, 1280, 994 };
    // No panel: these work areas start at the origin.
    const juce::Rectangle<int> small { 0, 0, 800, 600 };
    const juce::Rectangle<int> tiny { 0, 0, 800, 400 };
} // namespace

TEST (SavedWindowPlace, ARememberedPlaceOffTheScreensMovesOntoTheNearestWorkArea)
{
    // Traced cases: 1700..2280 ends past 1920, so it moves to 1920 - 580 = 1340; 1500..2080 keeps
    // 420 of its 580 pixels on screen and stays; below, y becomes 30 + 1050 - 109 = 971; on the
    // small screen 800 - 580 = 220 and 600 - 238 = 362; the nearer right monitor gives 3200 - 580
    // = 2620; a window larger than the screen goes to the area's origin; with no areas the window
    // is left as is.
    const struct
    {
        const char* name;
        juce::Rectangle<int> window;
        Areas areas;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "on screen", { 100, 200, 580, 109 }, { left }, { 100, 200, 580, 109 } },
        { "on the second monitor", { 2000, 500, 580, 109 }, { left, right }, { 2000, 500, 580, 109 } },
        { "across both monitors", { 1700, 500, 580, 109 }, { left, right }, { 1700, 500, 580, 109 } },
        { "partly off, mostly on", { 1500, 500, 580, 109 }, { left }, { 1500, 500, 580, 109 } },
        { "partly off, mostly off", { 1700, 500, 580, 109 }, { left }, { 1340, 500, 580, 109 } },
        { "under the top panel", { 100, -80, 580, 109 }, { left }, { 100, 30, 580, 109 } },
        { "fully off to the right", { 5000, 500, 580, 109 }, { left }, { 1340, 500, 580, 109 } },
        { "fully off below", { 300, 4000, 580, 109 }, { left }, { 300, 971, 580, 109 } },
        { "fully off up and left", { -3000, -3000, 580, 109 }, { left, right }, { 0, 30, 580, 109 } },
        { "the second monitor removed", { 2500, 600, 580, 238 }, { left }, { 1340, 600, 580, 238 } },
        { "the nearer of two monitors", { 3400, 900, 580, 109 }, { left, right }, { 2620, 900, 580, 109 } },
        { "a smaller screen", { 1200, 700, 580, 238 }, { small }, { 220, 362, 580, 238 } },
        { "larger than the screen", { 900, 900, 1160, 475 }, { tiny }, { 0, 0, 1160, 475 } },
        { "no screens known", { 5000, 5000, 580, 109 }, {}, { 5000, 5000, 580, 109 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SavedWindowPlace::fitOnScreen (c.window, c.areas), c.expected) << c.name;
}

TEST (SavedWindowPlace, OnlyAPlainPositionReadsBack)
{
    const struct
    {
        const char* text;
        std::optional<juce::Point<int>> expected;
    } cases[] = {
        { "120,80", juce::Point<int> (120, 80) },
        { "-40,-3", juce::Point<int> (-40, -3) },
        { "32767,-32767", juce::Point<int> (32767, -32767) },
        { "", std::nullopt },
        { "120", std::nullopt },
        { "120,", std::nullopt },
        { ",80", std::nullopt },
        { "12a,80", std::nullopt },
        { "120, 80", std::nullopt },
        { "1.5,80", std::nullopt },
        { "--1,80", std::nullopt },
        { "-,80", std::nullopt },
        { "120,80,4", std::nullopt },
        { "32768,0", std::nullopt },
        { "99999999999999999999,0", std::nullopt },
        { "0x10,0", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SavedWindowPlace::parsePosition (c.text), c.expected) << c.text;

    // formatPosition's text always parses back to the same point.
    for (const juce::Point<int> p : { juce::Point<int> (0, 0), juce::Point<int> (-7, 1234) })
        EXPECT_EQ (SavedWindowPlace::parsePosition (SavedWindowPlace::formatPosition (p)), p);
}

TEST (SavedWindowPlace, OnlyAPlainScaleWithinTheSkinsLimitsReadsBack)
{
    // Readable scales lie in 0.25..1.5, both ends included.
    const SkinResizeLimits limits { 0.25f, 1.5f, 0.5f };
    const struct
    {
        const char* text;
        std::optional<float> expected;
    } cases[] = {
        { "0.75", 0.75f },
        { "1", 1.0f },
        { "0.25", 0.25f },
        { "1.5", 1.5f },
        { "", std::nullopt },
        { "-0.5", std::nullopt },
        { "0", std::nullopt },
        { "0.1", std::nullopt },
        { "1.6", std::nullopt },
        { "1e300", std::nullopt },
        { "99999999999999999", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { " 0.5", std::nullopt },
        { "0.5x", std::nullopt },
        { "0..5", std::nullopt },
        { "0.5.1", std::nullopt },
        { ".", std::nullopt },
        { "0,5", std::nullopt },
    };

    // Rejected: values outside the limits, exponents, inf and nan, spaces, trailing text, repeated
    // points and a decimal comma.
    for (const auto& c : cases)
        EXPECT_EQ (SavedWindowPlace::parseScale (c.text, limits), c.expected) << c.text;

    // What a rescale reaches comes back as the very same number.
    for (const float scale : { 0.25f, 1.0f / 3.0f, 0.5f, 0.61379310f, 0.7834f, 1.4999999f })
        EXPECT_EQ (SavedWindowPlace::parseScale (SavedWindowPlace::formatScale (scale), limits), scale) << scale;
}
