#include <BinaryData.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

// The Wuxia Blade skin lays its images over each other by design rectangles: the blink
// over the face, the long blade over the swordswoman's own sword, her hand redrawn over
// the blade, the waveform inside the blade's dark flat. These tests hold the artwork to
// those rectangles.

namespace
{
    juce::Image named (const char* resourceName)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resourceName, size);
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    }

    juce::Image character() { return named ("wuxiacharacterbase_png"); }
    juce::Image blinkEyes() { return named ("wuxiacharacterblinkeyes_png"); }
    juce::Image blade() { return named ("wuxiaonepiecebladehiltratio_png"); }

    int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

    // The swordswoman is drawn unscaled at design (20, 0).
    juce::Point<int> characterPixel (int designX, int designY) { return { designX - 20, designY }; }

    // The blade is drawn into design (190, 215, 803, 73).
    juce::Point<int> bladePixel (float designX, float designY)
    {
        return { (int) std::floor ((designX - 190.0f) * 1848.0f / 803.0f),
                 (int) std::floor ((designY - 215.0f) * 168.0f / 73.0f) };
    }

    /** Mean column of the visible pixels of one row, or -1 when the row is empty. */
    float alphaCentroid (const juce::Image& image, int y)
    {
        float sum = 0.0f, weight = 0.0f;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = (float) alphaAt (image, x, y);
            sum += a * (float) x;
            weight += a;
        }
        return weight > 0.0f ? sum / weight : -1.0f;
    }
}

TEST (WuxiaArtwork, EveryImageHasItsSizeAndATransparentBackground)
{
    const struct
    {
        const char* name;
        int width, height;
    } images[] = {
        { "wuxiacharacterbase_png", 550, 350 },
        { "wuxiacharacterblinkeyes_png", 99, 71 },
        { "wuxiaonepiecebladehiltratio_png", 1848, 168 },
        { "wuxiaselectionleft_png", 89, 154 },
        { "wuxiaselectionright_png", 93, 154 },
        { "wuxiaslashlogo_png", 265, 219 },
        { "wuxiaautumnleaf1_png", 107, 116 },
        { "wuxiaautumnleaf2_png", 86, 85 },
        { "wuxiaautumnleaf3_png", 101, 49 },
        { "wuxiaautumnleaf4_png", 108, 115 },
    };
    for (auto& expected : images)
    {
        const auto image = named (expected.name);
        ASSERT_TRUE (image.isValid()) << expected.name << " is not embedded or does not decode";
        EXPECT_EQ (image.getWidth(), expected.width) << expected.name;
        EXPECT_EQ (image.getHeight(), expected.height) << expected.name;
        EXPECT_TRUE (image.hasAlphaChannel()) << expected.name;

        // Only the blink patch, a piece of the face, is opaque to its corners.
        if (juce::String (expected.name) == "wuxiacharacterblinkeyes_png")
            continue;
        const auto right = image.getWidth() - 1, bottom = image.getHeight() - 1;
        EXPECT_EQ (alphaAt (image, right, 0), 0) << expected.name;
        EXPECT_EQ (alphaAt (image, right, bottom), 0) << expected.name;
        if (juce::String (expected.name) != "wuxiaonepiecebladehiltratio_png") // the blade starts at its left edge
        {
            EXPECT_EQ (alphaAt (image, 0, 0), 0) << expected.name;
            EXPECT_EQ (alphaAt (image, 0, bottom), 0) << expected.name;
        }
    }
}

TEST (WuxiaArtwork, BladeFlatIsOpaqueAndDarkExactlyWhereTheWaveformRuns)
{
    const auto image = blade();
    ASSERT_TRUE (image.isValid());

    // Inside the plot polygon (a little in from its edges): opaque, near black.
    const juce::Point<float> insidePoints[] = { { 195.0f, 227.0f }, { 500.0f, 249.5f }, { 905.0f, 272.0f },
                                                { 960.0f, 251.5f }, { 940.0f, 240.0f }, { 600.0f, 227.0f } };
    for (auto d : insidePoints)
    {
        const auto p = bladePixel (d.x, d.y);
        const auto c = image.getPixelAt (p.x, p.y);
        EXPECT_EQ (c.getAlpha(), 255) << "design " << d.toString();
        EXPECT_LT (c.getBrightness(), 0.2f) << "design " << d.toString();
    }

    // The rims above and below the flat are opaque bright steel along the whole length.
    for (float x = 200.0f; x < 900.0f; x += 50.0f)
        for (float y : { 217.0f, 285.0f })
        {
            const auto p = bladePixel (x, y);
            const auto c = image.getPixelAt (p.x, p.y);
            EXPECT_EQ (c.getAlpha(), 255) << x << "," << y;
            EXPECT_GT (c.getBrightness(), 0.5f) << x << "," << y;
        }

    // Pointed at the right: steel on the axis past the flat, nothing above or below the tip.
    const auto tip = bladePixel (985.0f, 251.5f);
    EXPECT_EQ (alphaAt (image, tip.x, tip.y), 255);
    for (auto corner : { bladePixel (985.0f, 220.0f), bladePixel (985.0f, 284.0f) })
        EXPECT_EQ (alphaAt (image, corner.x, corner.y), 0) << corner.toString();
}

TEST (WuxiaArtwork, HandAndGuardCoverTheBladeEndWhileTheBladeShowsBesideThem)
{
    const auto image = character();
    ASSERT_TRUE (image.isValid());

    // The guard stands over the blade's left end, taller than the blade.
    for (int y = 205; y < 296; y += 6)
    {
        const auto p = characterPixel (192, y);
        EXPECT_EQ (alphaAt (image, p.x, p.y), 255) << "guard at design y " << y;
    }
    // Hands on the grip, left of the guard and inside the redrawn rectangle (90..235, 168..320).
    for (int x : { 125, 150, 175 })
    {
        const auto c = image.getPixelAt (characterPixel (x, 251).x, 251);
        EXPECT_EQ (c.getAlpha(), 255) << "hand at design x " << x;
        EXPECT_GT (c.getRed(), c.getBlue()) << "hand at design x " << x;
    }
    // Between the guard and the right edge of that rectangle the picture is empty in the blade
    // rows, so the redraw does not hide the long blade and its waveform there.
    for (int y = 218; y < 287; y += 4)
        for (int x = 206; x < 235; x += 4)
        {
            const auto p = characterPixel (x, y);
            EXPECT_EQ (alphaAt (image, p.x, p.y), 0) << "design " << x << "," << y;
        }
}

TEST (WuxiaArtwork, BlinkPatchMatchesTheFaceExceptForClosedEyes)
{
    const auto base = character();
    const auto blink = blinkEyes();
    ASSERT_TRUE (base.isValid());
    ASSERT_TRUE (blink.isValid());

    // The patch goes to design (197, 98); the eye windows are design (203, 140, 41, 31)
    // and (247, 140, 42, 31).
    const juce::Rectangle<int> eyeWindows[] = { { 203 - 197, 140 - 98, 41, 31 }, { 247 - 197, 140 - 98, 42, 31 } };
    const auto origin = characterPixel (197, 98);
    int changedInEyes[2] = { 0, 0 };
    for (int y = 0; y < blink.getHeight(); ++y)
        for (int x = 0; x < blink.getWidth(); ++x)
        {
            const auto patch = blink.getPixelAt (x, y);
            const auto face = base.getPixelAt (origin.x + x, origin.y + y);
            int window = -1;
            for (int i = 0; i < 2; ++i)
                if (eyeWindows[i].contains (x, y))
                    window = i;
            if (window < 0)
                ASSERT_EQ (patch.getARGB(), face.getARGB()) << "outside the eyes at " << x << "," << y;
            else
            {
                ASSERT_EQ (patch.getAlpha(), 255) << "hole in the closed eye at " << x << "," << y;
                changedInEyes[window] += patch.getARGB() != face.getARGB() ? 1 : 0;
            }
        }
    // Each eye visibly changes (a lid and a lash line, not a stray pixel).
    EXPECT_GT (changedInEyes[0], 100);
    EXPECT_GT (changedInEyes[1], 100);
}

TEST (WuxiaArtwork, HairFillsTheDragHandleAndCrescentsOpenTowardsTheSelection)
{
    const auto image = character();
    ASSERT_TRUE (image.isValid());
    // The drag handle (design 35, 44, 285, 138) lies mostly over her hair and head.
    int opaque = 0, total = 0;
    for (int y = 44; y < 182; y += 2)
        for (int x = 35; x < 320; x += 2, ++total)
            opaque += alphaAt (image, characterPixel (x, y).x, y) == 255 ? 1 : 0;
    EXPECT_GT (opaque, total / 2);

    // Each crescent is centred on its image (the selection edge); its horns reach towards the
    // inside of the selection: right for the start, left for the end.
    for (auto [name, direction] :
         { std::pair { "wuxiaselectionleft_png", 1.0f }, std::pair { "wuxiaselectionright_png", -1.0f } })
    {
        const auto crescent = named (name);
        ASSERT_TRUE (crescent.isValid()) << name;
        const auto middle = alphaCentroid (crescent, crescent.getHeight() / 2);
        const auto centre = (float) crescent.getWidth() * 0.5f;
        EXPECT_NEAR (middle, centre, 6.0f) << name;
        for (int y : { 24, crescent.getHeight() - 25 })
            EXPECT_GT ((alphaCentroid (crescent, y) - middle) * direction, 8.0f) << name << " row " << y;
    }
}
