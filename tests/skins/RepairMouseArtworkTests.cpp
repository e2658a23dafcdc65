/*
 * Decodes the three embedded Repair Mouse pictures and checks that each has alpha and its expected
 * size. It then checks that fixed regions hold what the skin relies on: a dark opaque glass tube,
 * an opaque gauge dial, a mostly opaque sketch book, a transparent sky, a tail confined to one
 * box, and a blink that differs from the base only inside the lenses. designToImage converts
 * design rectangles to picture pixels, and countPixels tallies transparent, opaque and dark
 * pixels, optionally through a filter.
 */
#include <BinaryData.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

// The Repair Mouse skin paints the glass, the gauge face and the blink over fixed
// rectangles of its pictures, so those places must hold what the skin expects.

namespace
{
    // The size is cast to size_t; loadFrom works out the format from the bytes.
    juce::Image decode (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

    juce::Image base() { return decode (BinaryData::repairmousebase_png, BinaryData::repairmousebase_pngSize); }
    juce::Image tail() { return decode (BinaryData::repairmousetail1_png, BinaryData::repairmousetail1_pngSize); }
    juce::Image blink()
    {
        return decode (BinaryData::repairmouseblinkeyes_png, BinaryData::repairmouseblinkeyes_pngSize);
    }

    // The 2021 x 778 pictures are stretched onto the 1160 x 447 design.
    constexpr float imagePerDesignX = 2021.0f / 1160.0f;
    // The ratios are about 1.742 horizontally and 1.740 vertically, so the stretch is almost
    // uniform.
    constexpr float imagePerDesignY = 778.0f / 447.0f;

    // Each edge is scaled, then rounded outward. For example, x = 218 · 1.742 ≈ 379.8 becomes 379,
    // so the picture area never misses part of the design area.
    juce::Rectangle<int> designToImage (float x, float y, float w, float h)
    {
        return juce::Rectangle<float> (x * imagePerDesignX, y * imagePerDesignY, w * imagePerDesignX,
                                       h * imagePerDesignY)
            .getSmallestIntegerContainer();
    }

    // The blink picture's position in the base; its 146 x 83 size matches the blink image.
    const juce::Rectangle<int> eyesArea { 1488, 322, 146, 83 };

    struct PixelCount
    {
        // dark counts only fully opaque pixels with brightness below 0.2, so a region passes as
        // dark only if it is also opaque.
        int total = 0, transparent = 0, opaque = 0, dark = 0;
    };

    PixelCount countPixels (const juce::Image& image, juce::Rectangle<int> area,
                            const std::function<bool (int, int)>& include = {})
    {
        PixelCount count;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // Pixels rejected by include do not count toward total either, so the counts cover
                // only the filtered shape.
                if (include && ! include (x, y))
                    continue;
                const auto pixel = image.getPixelAt (x, y);
                ++count.total;
                count.transparent += pixel.getAlpha() == 0 ? 1 : 0;
                count.opaque += pixel.getAlpha() == 255 ? 1 : 0;
                count.dark += pixel.getAlpha() == 255 && pixel.getBrightness() < 0.2f ? 1 : 0;
            }
        return count;
    }
}

TEST (RepairMouseArtwork, ImagesHaveTheirSizes)
{
    const struct
    {
        const char* name;
        juce::Image image;
        int width, height;
    } cases[] {
        { "base", base(), 2021, 778 },
        { "tail", tail(), 2021, 778 },
        { "blink", blink(), 146, 83 },
    };
    for (auto& c : cases)
    {
        // ASSERT skips the size checks for a picture that did not decode.
        ASSERT_TRUE (c.image.isValid()) << c.name;
        EXPECT_TRUE (c.image.hasAlphaChannel()) << c.name;
        EXPECT_EQ (c.image.getWidth(), c.width) << c.name;
        EXPECT_EQ (c.image.getHeight(), c.height) << c.name;
    }
}

TEST (RepairMouseArtwork, BaseHasDarkGlassAGaugeDialAndASketchBookOnTransparency)
{
    const auto image = base();
    ASSERT_TRUE (image.isValid());

    // The tube's glass, where the waveform runs, is opaque and dark everywhere.
    juce::Path glassClip;
    // The tube's corner radius of 15 design units is scaled by the horizontal ratio only.
    glassClip.addRoundedRectangle (designToImage (218.0f, 177.0f, 535.0f, 130.0f).toFloat(), 15.0f * imagePerDesignX);
    const auto glass =
        countPixels (image, glassClip.getBounds().getSmallestIntegerContainer(),
                     [&] (int x, int y) { return glassClip.contains ((float) x + 0.5f, (float) y + 0.5f); });
    EXPECT_EQ (glass.dark, glass.total);

    // The gauge face the skin paints sits on an opaque dial.
    const juce::Point<float> gauge { 101.7f * imagePerDesignX, 161.7f * imagePerDesignY };
    const auto radius = 31.0f * imagePerDesignX;
    const auto dial = countPixels (image, designToImage (70.0f, 130.0f, 64.0f, 64.0f),
                                   [&] (int x, int y) {
                                       return gauge.getDistanceFrom ({ (float) x, (float) y }) < radius;
                                   });
    EXPECT_EQ (dial.opaque, dial.total);

    // The sketch book fills most of the export control.
    const auto book = countPixels (image, designToImage (565.0f, 337.0f, 181.0f, 84.0f));
    // More than 85 % of the box must be opaque; integer arithmetic truncates total · 85 / 100.
    EXPECT_GT (book.opaque, book.total * 85 / 100);

    // Around the scene the background is fully transparent.
    for (auto area : { juce::Rectangle<int> { 0, 0, 2021, 100 }, juce::Rectangle<int> { 600, 100, 600, 120 } })
    {
        const auto sky = countPixels (image, area);
        EXPECT_EQ (sky.transparent, sky.total) << area.toString();
    }
}

TEST (RepairMouseArtwork, TailLiesBesideTheMouseAndNowhereElse)
{
    const auto image = tail();
    ASSERT_TRUE (image.isValid());

    const auto whole = countPixels (image, image.getBounds());
    const auto rightOfMouse = countPixels (image, { 1660, 540, 361, 238 });
    EXPECT_GT (rightOfMouse.opaque, 3000);
    // Transparent pixels overall plus every non-transparent pixel in the box must add up to the
    // total, so no visible pixel lies outside the box.
    EXPECT_EQ (whole.transparent + rightOfMouse.total - rightOfMouse.transparent, whole.total)
        << "the tail picture has pixels away from the tail";
}

TEST (RepairMouseArtwork, BlinkChangesOnlyTheEyesBehindTheGoggles)
{
    const auto closed = blink();
    const auto open = base();
    ASSERT_TRUE (closed.isValid() && open.isValid());

    // Cut from the same frame: outside the two lenses the blink matches the base exactly,
    // inside them it differs, and the whole rectangle is opaque face.
    const juce::Point<float> lenses[] { { 37.0f, 40.0f }, { 110.0f, 40.0f } };
    constexpr float lensRadius = 26.0f;
    int changedInLenses = 0, changedElsewhere = 0;
    for (int y = 0; y < closed.getHeight(); ++y)
        for (int x = 0; x < closed.getWidth(); ++x)
        {
            // Each blink pixel is compared with the base pixel at the same offset from eyesArea's
            // origin.
            const auto differs = closed.getPixelAt (x, y) != open.getPixelAt (eyesArea.getX() + x, eyesArea.getY() + y);
            const auto inLens = lenses[0].getDistanceFrom ({ (float) x, (float) y }) < lensRadius
                || lenses[1].getDistanceFrom ({ (float) x, (float) y }) < lensRadius;
            (inLens ? changedInLenses : changedElsewhere) += differs ? 1 : 0;
        }
    // Any change outside the lenses fails, and more than 400 changed lens pixels are required.
    EXPECT_EQ (changedElsewhere, 0);
    EXPECT_GT (changedInLenses, 400);

    const auto face = countPixels (closed, closed.getBounds());
    // Every pixel of the blink picture must be fully opaque.
    EXPECT_EQ (face.opaque, face.total);
}
