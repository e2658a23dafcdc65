// The shared skin kit: the pause blink's phases, decode-once embedded images, the
// per-size image cache and the whole-number waveform scale.

#include "skins/kit/SkinKit.h"

#include <gtest/gtest.h>

TEST (SkinKit, PauseBlinkShowsTheFirstSecondOfEveryTwoFromThePauseOn)
{
    PauseBlink blink;
    struct Step
    {
        bool paused;
        double now;
        bool shown;
    };
    const Step steps[] = {
        { false, 500.0, true }, // running: always shown
        { true, 700.0, true },  // the pause starts here
        { true, 1699.0, true },
        { true, 1700.0, false },
        { true, 2699.0, false },
        { true, 2700.0, true },  // the next period
        { false, 3200.0, true }, // running again
        // A new pause counts from its own start (5300), not from the first pause's (700),
        // whose phase is the opposite one at 5800 and 6800.
        { true, 5300.0, true },
        { true, 5800.0, true },
        { true, 6299.0, true },
        { true, 6300.0, false },
        { true, 6800.0, false },
        { true, 7300.0, true },
    };
    for (const auto& step : steps)
        EXPECT_EQ (blink.isShown (step.paused, step.now), step.shown) << step.now;
}

TEST (SkinKit, ClockReadsTheTestClockOnceSet)
{
    SkinClock clock;
    const auto before = clock.nowMilliseconds();
    EXPECT_GE (clock.nowMilliseconds(), before);

    double now = 1234.5;
    clock.setForTesting ([&now] { return now; });
    EXPECT_EQ (clock.nowMilliseconds(), 1234.5);
    now = 99.0;
    EXPECT_EQ (clock.nowMilliseconds(), 99.0);
}

TEST (SkinKit, EmbeddedImagesDecodeOnceAndUnknownNamesGiveInvalidImages)
{
    const auto shell = EmbeddedImages::get ("punkdogshell_png");
    ASSERT_TRUE (shell.isValid());
    EXPECT_EQ (shell.getWidth(), 1959);
    EXPECT_EQ (shell.getHeight(), 803);
    // The same decoded pixels every time.
    EXPECT_EQ (EmbeddedImages::get ("punkdogshell_png").getPixelData(), shell.getPixelData());

    EXPECT_FALSE (EmbeddedImages::get ("nothing_png").isValid());
    const char notAPicture[] = "GIF89a but not really";
    EXPECT_FALSE (EmbeddedImages::decode (notAPicture, sizeof (notAPicture)).isValid());
    EXPECT_FALSE (EmbeddedImages::decode (nullptr, 0).isValid());
}

TEST (SkinKit, ImageCacheRedrawsOnlyWhenSizeOrContentChanges)
{
    ScaledImageCache cache;
    int draws = 0;
    const auto draw = [&draws] (juce::Graphics& g)
    {
        ++draws;
        g.fillAll (juce::Colours::red);
    };

    const struct
    {
        juce::Point<int> size;
        const char* key;
        int drawsAfter;
    } steps[] = {
        { { 40, 20 }, "a", 1 }, { { 40, 20 }, "a", 1 }, // same size and content: the copy is reused
        { { 40, 20 }, "b", 2 }, { { 41, 20 }, "b", 3 }, { { 0, 20 }, "b", 3 }, // nothing to draw
    };
    for (const auto& step : steps)
    {
        const auto& image = cache.imageFor (step.size, step.key, juce::Image::ARGB, draw);
        EXPECT_EQ (draws, step.drawsAfter) << step.size.toString() << step.key;
        EXPECT_EQ (image.isValid(), step.size.x > 0);
        if (image.isValid())
        {
            EXPECT_EQ (image.getWidth(), step.size.x);
            EXPECT_EQ (image.getPixelAt (step.size.x - 1, step.size.y - 1), juce::Colours::red);
        }
    }
}

TEST (SkinKit, StretchedImageLandsOnItsTargetAndSkipsInvalidSources)
{
    juce::Image source (juce::Image::ARGB, 4, 2, true);
    source.clear ({ 0, 0, 2, 2 }, juce::Colours::blue);
    source.clear ({ 2, 0, 2, 2 }, juce::Colours::yellow);

    ScaledImageCache cache;
    juce::Image canvas (juce::Image::ARGB, 60, 30, true);
    {
        juce::Graphics g (canvas);
        cache.drawStretched (g, source, { 10.0f, 5.0f, 40.0f, 20.0f });
        cache.drawStretched (g, juce::Image(), { 0.0f, 0.0f, 60.0f, 30.0f });
    }
    EXPECT_EQ (canvas.getPixelAt (5, 15).getAlpha(), 0);         // outside the target
    EXPECT_EQ (canvas.getPixelAt (15, 15), juce::Colours::blue); // left half of the source
    EXPECT_EQ (canvas.getPixelAt (45, 15), juce::Colours::yellow);
    EXPECT_EQ (canvas.getPixelAt (30, 27).getAlpha(), 0); // below the target
}

TEST (SkinKit, WholeScaleAbsorbsFloatRounding)
{
    const struct
    {
        float scale;
        int whole;
    } cases[] = {
        { 1.0f, 1 }, { 1.99999f, 2 }, { 2.0f, 2 }, { 3.7f, 3 }, { 15.99995f, 16 }, { 16.0f, 16 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SkinText::wholeScale (c.scale), c.whole) << c.scale;
}
