#include <BinaryData.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

// The Monstera skin keys the near-black background of its two art sheets away and then
// cuts fixed rectangles out of them, so the drawn sheets must be opaque, have that
// background all round, and hold the described art inside every rectangle it cuts.

namespace
{
    juce::Image decode (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

    const juce::Image& mainSheet()
    {
        static const auto image = decode (BinaryData::monstera_art_sheet_png, BinaryData::monstera_art_sheet_pngSize);
        return image;
    }

    const juce::Image& philodendronSheet()
    {
        static const auto image =
            decode (BinaryData::philodendron_art_sheet_png, BinaryData::philodendron_art_sheet_pngSize);
        return image;
    }

    bool isBackground (juce::Colour c) { return (c.getARGB() & 0x00f8f8f8u) == 0; }
    bool isCream (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 195 && c.getBlue() > 170; }
    bool isGreen (juce::Colour c) { return c.getGreen() > c.getRed() + 20 && c.getGreen() > c.getBlue() + 20; }
    bool isCoral (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 170 && c.getBlue() > 110; }
    bool isTan (juce::Colour c)
    {
        return c.getRed() > 140 && c.getRed() > c.getGreen() && c.getGreen() > c.getBlue() + 40;
    }

    int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                     const std::function<bool (juce::Colour)>& test)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    }

    /** Pixels on the rectangle's outermost ring that are not background. */
    int artOnEdge (const juce::Image& image, juce::Rectangle<int> area, bool includeTop = true)
    {
        int n = 0;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            n += includeTop && ! isBackground (image.getPixelAt (x, area.getY())) ? 1 : 0;
            n += ! isBackground (image.getPixelAt (x, area.getBottom() - 1)) ? 1 : 0;
        }
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            n += ! isBackground (image.getPixelAt (area.getX(), y)) ? 1 : 0;
            n += ! isBackground (image.getPixelAt (area.getRight() - 1, y)) ? 1 : 0;
        }
        return n;
    }
}

TEST (MonsteraArtwork, SheetsAreOpaqueWithKeyableBackgroundAllRound)
{
    for (auto* sheet : { &mainSheet(), &philodendronSheet() })
    {
        ASSERT_TRUE (sheet->isValid());
        const auto everything = sheet->getBounds();
        EXPECT_EQ (countPixels (*sheet, everything, [] (juce::Colour c) { return c.getAlpha() != 255; }), 0);
        EXPECT_EQ (artOnEdge (*sheet, everything), 0) << "art touches the sheet border";
    }
}

TEST (MonsteraArtwork, CharacterFramesHoldTheCharacterWithRoomAround)
{
    const auto& sheet = mainSheet();
    struct Frame
    {
        const char* name;
        juce::Rectangle<int> area;
    };
    const Frame frames[] = { { "idle", { 25, 8, 365, 304 } },
                             { "listening", { 397, 8, 418, 304 } },
                             { "finding", { 818, 8, 462, 306 } } };
    for (auto& f : frames)
    {
        SCOPED_TRACE (f.name);
        EXPECT_EQ (artOnEdge (sheet, f.area), 0) << "the frame would cut art";
        // Leaves and headphones are green; the pot at the bottom middle is opaque, near black.
        EXPECT_GT (countPixels (sheet, f.area, isGreen), f.area.getWidth() * f.area.getHeight() / 6);
        const auto potCentre = f.area.getPosition() + juce::Point<int> { 170, 278 };
        const auto pot = sheet.getPixelAt (potCentre.x, potCentre.y);
        EXPECT_LT (pot.getBrightness(), 0.2f);
    }

    // The cream variegated leaf fills much of its rectangle.
    const juce::Rectangle<int> leaf { 205, 35, 130, 155 };
    EXPECT_GT (countPixels (sheet, leaf, isCream), leaf.getWidth() * leaf.getHeight() / 5);

    // Finding: a pink heart in the bubble at the right.
    const juce::Rectangle<int> bubble { 818 + 330, 30, 122, 90 };
    EXPECT_GT (countPixels (sheet, bubble, isCoral)
                   + countPixels (sheet, bubble,
                                  [] (juce::Colour c)
                                  { return c.getRed() > 230 && c.getGreen() < 200 && c.getBlue() > 150; }),
               500);
}

TEST (MonsteraArtwork, SamplePanelsTrackAndSelectionCornerWhereTheTableSays)
{
    const auto& sheet = mainSheet();
    const juce::Rectangle<int> panel { 25, 318, 1250, 292 }, track { 330, 335, 945, 260 };
    EXPECT_EQ (artOnEdge (sheet, panel), 0);
    EXPECT_GT (countPixels (sheet, track, isTan), 2000) << "no vine frame";
    // The character stands left of the track part.
    EXPECT_GT (countPixels (sheet, { 25, 318, 305, 292 }, isGreen), 10000);
    EXPECT_LT (countPixels (sheet, { 25, 318, 270, 292 }, isTan), 50);

    const juce::Rectangle<int> corner { 533, 645, 38, 38 };
    EXPECT_GT (countPixels (sheet, corner, isCoral), 40) << "no marker arm";
    EXPECT_GT (countPixels (sheet, corner, isCream), 20);
    EXPECT_GT (countPixels (sheet, corner.withHeight (14), isGreen), 20) << "no fern sprig above the marker";
}

TEST (MonsteraArtwork, PhilodendronSectionsTheSkinCopies)
{
    const auto& sheet = philodendronSheet();

    // The empty first panel: vine frame top and bottom, leaves at the right, no waveform.
    const juce::Rectangle<int> panel { 20, 82, 1045, 286 };
    EXPECT_GT (countPixels (sheet, panel.withHeight (66), isTan), 3000);
    EXPECT_GT (countPixels (sheet, panel.withTrimmedTop (220), isTan), 3000);
    EXPECT_GT (countPixels (sheet, panel.withTrimmedLeft (910), isGreen), 8000);
    const juce::Rectangle<int> plot { 120, 150, 730, 150 };
    EXPECT_EQ (countPixels (sheet, plot, [] (juce::Colour c) { return c != juce::Colour (0xff1d3620); }), 0)
        << "the plot part of the first panel must be plain dark track";

    // The strip stretched over the plot is plain dark track.
    const juce::Rectangle<int> strip { 135, 151, 720, 34 };
    EXPECT_EQ (countPixels (sheet, strip, [] (juce::Colour c) { return c != juce::Colour (0xff1d3620); }), 0);

    // The top hanging vine: green leaves, free at the sides and bottom of its rectangle.
    const juce::Rectangle<int> vine { 1114, 10, 184, 236 };
    EXPECT_EQ (artOnEdge (sheet, vine, false), 0);
    EXPECT_GT (countPixels (sheet, vine, isGreen), vine.getWidth() * vine.getHeight() / 4);
}
