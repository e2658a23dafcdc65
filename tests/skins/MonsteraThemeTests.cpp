/*
 * Tests the Monstera theme helpers by turning small character grids into PNG bytes and keying them
 * with loadSheetWithTransparentBackground, then checking which pixels become transparent and which
 * stay fully opaque. pngFromRows feeds key, and the keying tests inspect its result pixel by
 * pixel. The same loader's output is checked on the embedded art sheets, the sprite table and the
 * composed character frames. renderInto paints into a cleared image and opaqueBounds measures what
 * was painted, which is how drawSheetSection's destination truncation and opacity restore are
 * checked. The last test probes points on the speech-bubble path.
 */
#include "skins/MonsteraTheme.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
    using namespace MonsteraTheme;

    /** Encodes pixels given as rows of characters: '#' bright, '.' near black (7, 7, 7),
        'b' black, 'r' (8, 0, 0), 'h' half-transparent orange. */
    juce::MemoryBlock pngFromRows (const std::vector<std::string>& rows)
    {
        // Width comes from the first row, so rows must be non-empty and every row at least as wide
        // as the first.
        const auto h = (int) rows.size(), w = (int) rows.front().size();
        // The image starts transparent, but every pixel is overwritten below, so the clear has no
        // effect on the result.
        juce::Image image (juce::Image::ARGB, w, h, true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                juce::Colour c;
                // Any character not listed falls through to opaque white.
                switch (rows[(size_t) y][(size_t) x])
                {
                case '#':
                    c = juce::Colour (0xff80c060);
                    break;
                case '.':
                    // '.' is 7 in every channel, one below the threshold that the 'r' case shows,
                    // so it counts as near black.
                    c = juce::Colour (0xff070707);
                    break;
                case 'b':
                    c = juce::Colour (0xff000000);
                    break;
                case 'r':
                    // One channel reaching 8 is enough to keep the pixel, as the last keying case
                    // expects.
                    c = juce::Colour (0xff080000);
                    break;
                case 'h':
                    // Alpha 128 lets the opacity test check that keying forces kept pixels to full
                    // alpha while keeping red > green > blue (240 > 120 > 40).
                    c = juce::Colour::fromRGBA (240, 120, 40, 128);
                    break;
                default:
                    c = juce::Colour (0xffffffff);
                    break;
                }
                image.setPixelAt (x, y, c);
            }
        juce::MemoryOutputStream out;
        // Going through PNG bytes means the loader under test decodes real image data, as it does
        // for the embedded sheets.
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    juce::Image key (const std::vector<std::string>& rows)
    {
        const auto png = pngFromRows (rows);
        // Decodes and keys in one step, so a test sees exactly what the loader returns.
        return loadSheetWithTransparentBackground (png.getData(), png.getSize());
    }

    juce::Image renderInto (int w, int h, const std::function<void (juce::Graphics&)>& draw)
    {
        // Starts fully transparent so that opaqueBounds counts only what draw painted.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    juce::Rectangle<int> opaqueBounds (const juce::Image& image)
    {
        juce::Rectangle<int> area;
        // Grows a union of 1x1 cells over every pixel with non-zero alpha and stays empty if there
        // is none. For example, pixels at (3, 4) and (5, 6) give (3, 4, 3, 3).
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    }
}

// Each case gives a grid and a mask of the same size, and every pixel is checked against the mask.
TEST (MonsteraTheme, KeyingRemovesOnlyNearBlackConnectedToTheBorder)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        // Positions not marked 'x' must come out with alpha exactly 255, so keying may leave no
        // partial alpha.
        std::vector<std::string> transparent; // 'x' where the result must be transparent
    };
    // In the second case, (0, 0) touches the border and the chain runs (1, 1) → (1, 2) → (1, 3) →
    // (2, 3) → (3, 3) → (3, 2), so the whole chain is keyed. In the third case, only the top-left
    // 2x2 block reaches the border.
    const Case cases[] = {
        { "bright border keeps everything, even enclosed black",
          { "#####", "#...#", "#.b.#", "#...#", "#####" },
          { ".....", ".....", ".....", ".....", "....." } },
        { "near black touching the border, directly or through a chain",
          { ".####", "..###", "#.#.#", "#...#", "#####" },
          { "x....", "xx...", ".x.x.", ".xxx.", "....." } },
        { "enclosed and diagonal-only regions stay",
          { "..###", "..#.#", "###.#", "#.#b#", "#####" },
          { "xx...", "xx...", ".....", ".....", "....." } },
        { "the threshold is below 8 in every channel", { "r####", "#####" }, { ".....", "....." } },
    };

    for (auto& c : cases)
    {
        // Failure messages name the case and then the x,y of the offending pixel.
        SCOPED_TRACE (c.name);
        const auto keyed = key (c.rows);
        ASSERT_TRUE (keyed.isValid());
        for (int y = 0; y < keyed.getHeight(); ++y)
            for (int x = 0; x < keyed.getWidth(); ++x)
            {
                const auto pixel = keyed.getPixelAt (x, y);
                // A keyed pixel must be zero in every channel as well as in alpha.
                if (c.transparent[(size_t) y][(size_t) x] == 'x')
                    EXPECT_EQ (pixel.getARGB(), 0u) << x << "," << y;
                else
                    EXPECT_EQ (pixel.getAlpha(), 255) << x << "," << y;
            }
    }

    // Enclosed black keeps its colour: the pot stays a black pot.
    EXPECT_EQ (key ({ "#####", "#.b.#", "#####" }).getPixelAt (2, 1).getARGB(), 0xff000000u);
}

TEST (MonsteraTheme, KeyingMakesKeptPixelsOpaqueAndRejectsBadBytes)
{
    // The centre pixel is enclosed by bright pixels, so it is kept.
    const auto keyed = key ({ "###", "#h#", "###" });
    const auto kept = keyed.getPixelAt (1, 1);
    EXPECT_EQ (kept.getAlpha(), 255);
    EXPECT_GT (kept.getRed(), kept.getGreen());
    EXPECT_GT (kept.getGreen(), kept.getBlue());

    // These bytes are not an image; sizeof includes the terminating zero.
    const char garbage[] = "not a picture at all";
    EXPECT_FALSE (loadSheetWithTransparentBackground (garbage, sizeof (garbage)).isValid());
    // A null pointer with size 0 must give an invalid image rather than fail.
    EXPECT_FALSE (loadSheetWithTransparentBackground (nullptr, 0).isValid());
}

// The real sheets go through the same keying, so their outer margins vanish while dark art
// enclosed by brighter art stays.
TEST (MonsteraTheme, EmbeddedSheetsAreKeyedAroundTheArtButNotInsideIt)
{
    const auto& sheet = artSheet();
    const auto& philodendron = philodendronSheet();
    // ASSERT stops the test before sizes and pixels are read from an image that did not load.
    ASSERT_TRUE (sheet.isValid());
    ASSERT_TRUE (philodendron.isValid());
    EXPECT_EQ (sheet.getWidth(), 1295);
    EXPECT_EQ (philodendron.getHeight(), 1199);

    // These points lie on the outer margin, including (1294, 1213), which is in the sheet's last
    // column.
    for (auto p : { juce::Point<int> { 0, 0 }, juce::Point<int> { 1294, 1213 }, juce::Point<int> { 30, 12 },
                    juce::Point<int> { 20, 640 } })
        EXPECT_EQ (sheet.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

    // The black pot and the dark tracks are enclosed by art, so they stay.
    const auto pot = sheet.getPixelAt (25 + 170, 8 + 278);
    // Full alpha plus low brightness shows that dark pixels enclosed by art survive keying.
    EXPECT_EQ (pot.getAlpha(), 255);
    EXPECT_LT (pot.getBrightness(), 0.2f);
    EXPECT_EQ (sheet.getPixelAt (800, 400).getAlpha(), 255);
    // An exact colour match shows that kept pixels keep their colour rather than being altered.
    EXPECT_EQ (philodendron.getPixelAt (500, 170).getARGB(), trackDark.getARGB());
    EXPECT_EQ (philodendron.getPixelAt (1100, 100).getAlpha(), 0);
}

TEST (MonsteraTheme, SpriteTableAndCharacterFrames)
{
    // Source rectangles are looked up per asset in the sprite table.
    EXPECT_EQ (artSourceBounds (ArtAsset::findingCharacter), juce::Rectangle<int> (818, 8, 462, 306));
    EXPECT_EQ (artSourceBounds (ArtAsset::selectionCorner), juce::Rectangle<int> (533, 645, 38, 38));
    // The out-of-range values 7 and -1 give an empty rectangle instead of reading outside the
    // table.
    EXPECT_TRUE (artSourceBounds (static_cast<ArtAsset> (7)).isEmpty());
    EXPECT_TRUE (artSourceBounds (static_cast<ArtAsset> (-1)).isEmpty());

    // References are kept so that identity can be compared by address below.
    const auto& idle = characterFrame (ArtAsset::idleCharacter);
    const auto& listening = characterFrame (ArtAsset::listeningCharacter);
    const auto& finding = characterFrame (ArtAsset::findingCharacter);
    // Every frame starts at the origin; the finding frame has exactly its sprite's 462 x 306
    // source size.
    EXPECT_EQ (idle.getBounds(), juce::Rectangle<int> (0, 0, 365, 304));
    EXPECT_EQ (listening.getBounds(), juce::Rectangle<int> (0, 0, 418, 304));
    EXPECT_EQ (finding.getBounds(), juce::Rectangle<int> (0, 0, 462, 306));
    // Non-character assets and the out-of-range value 9 all return the idle frame object itself.
    for (auto other : { ArtAsset::samplePanel, ArtAsset::variegatedLeaf, static_cast<ArtAsset> (9) })
        EXPECT_EQ (&characterFrame (other), &idle);
    // A second lookup returns the same object, so frames are built once and stored.
    EXPECT_EQ (&characterFrame (ArtAsset::listeningCharacter), &listening) << "frames are made once";

    // Every frame shows the idle frame's variegated leaf in the same place.
    int compared = 0;
    // Every second pixel of a 130 x 155 window from (180, 27) is sampled. Only fully opaque idle
    // pixels are compared, and more than 2000 of them are required, so the check cannot pass on an
    // empty area.
    for (int y = 27; y < 27 + 155; y += 2)
        for (int x = 180; x < 180 + 130; x += 2)
        {
            const auto leaf = idle.getPixelAt (x, y);
            if (leaf.getAlpha() < 255)
                continue;
            ++compared;
            // ASSERT ends the test at the first mismatch instead of reporting thousands.
            ASSERT_EQ (listening.getPixelAt (x, y).getARGB(), leaf.getARGB()) << x << "," << y;
            ASSERT_EQ (finding.getPixelAt (x, y).getARGB(), leaf.getARGB()) << x << "," << y;
        }
    EXPECT_GT (compared, 2000);

    // An invalid sheet still gives frames of the right sizes, fully transparent.
    const auto empty = composeCharacterFrames ({});
    EXPECT_EQ (empty[1].getWidth(), 418);
    EXPECT_TRUE (opaqueBounds (empty[2]).isEmpty());
}

TEST (MonsteraTheme, SheetSectionsTruncateTheDestinationAndRestoreOpacity)
{
    // The source is opaque orange throughout, so any drawn pixel is non-transparent.
    juce::Image sheet (juce::Image::ARGB, 40, 40, false);
    sheet.clear (sheet.getBounds(), juce::Colours::orange);

    const auto drawn =
        renderInto (40, 40,
                    [&] (juce::Graphics& g)
                    {
                        // Each component of the destination is truncated: 3.7 → 3, 4.2 → 4, 21.9 →
                        // 21. The section therefore fills columns 3–23 and rows 4–24.
                        drawSheetSection (g, sheet, { 0, 0, 10, 10 }, { 3.7f, 4.2f, 21.9f, 21.9f }, 0.5f);
                        g.setColour (juce::Colours::white);
                        // The square is drawn after the section, so its alpha shows whether the
                        // graphics opacity was set back.
                        g.fillRect (35, 35, 2, 2);
                    });
    // The section's bounds (3, 4, 21, 21) are merged with the square at (35, 35, 2, 2), giving (3,
    // 4) to (37, 37), which is 34 x 33.
    EXPECT_EQ (opaqueBounds (drawn).getUnion ({ 35, 35, 2, 2 }), juce::Rectangle<int> (3, 4, 34, 33));
    EXPECT_EQ (
        opaqueBounds (renderInto (40, 40,
                                  [&] (juce::Graphics& g) {
                                      drawSheetSection (g, sheet, { 0, 0, 10, 10 }, { 3.7f, 4.2f, 21.9f, 21.9f }, 1.0f);
                                  })),
        juce::Rectangle<int> (3, 4, 21, 21));
    // Opacity 0.5 gives alpha near 128 of 255; ±2 allows for rounding.
    EXPECT_NEAR (drawn.getPixelAt (10, 10).getAlpha(), 128, 2);
    EXPECT_EQ (drawn.getPixelAt (35, 35).getAlpha(), 255) << "opacity was not set back to 1";

    // Each of these draws must paint nothing: a zero-width source, an invalid sheet, and the
    // out-of-range asset 8.
    for (auto draw :
         std::vector<std::function<void (juce::Graphics&)>> {
             [&] (juce::Graphics& g) {
                 drawSheetSection (g, sheet, { 0, 0, 0, 10 }, { 0, 0, 20, 20 }, 1.0f);
             },
             [&] (juce::Graphics& g) {
                 drawSheetSection (g, {}, { 0, 0, 10, 10 }, { 0, 0, 20, 20 }, 1.0f);
             },
             [&] (juce::Graphics& g) {
                 drawArtAsset (g, static_cast<ArtAsset> (8), { 0, 0, 20, 20 }, 1.0f);
             } })
        EXPECT_TRUE (opaqueBounds (renderInto (40, 40, draw)).isEmpty());
}

// The tail adds 8 units beyond the edge it sits on; the bubble body is the area rectangle with its
// corners cut.
TEST (MonsteraTheme, PixelBubbleTailAndChamfers)
{
    const juce::Rectangle<float> area { 100.0f, 50.0f, 120.0f, 40.0f };
    const auto top = createPixelBubblePath (area, true);
    const auto bottom = createPixelBubblePath (area, false);

    // The top tail lifts the bounds from y 50 to 42, and the bottom tail extends them from 90 to
    // 98.
    EXPECT_EQ (top.getBounds(), area.withTop (42.0f));
    EXPECT_EQ (bottom.getBounds(), area.withBottom (98.0f));

    // The tail stands between x + 22 and x + 41 of its edge, tip at x + 31.
    EXPECT_TRUE (top.contains (131.0f, 44.0f));
    // x 121 and 142 lie just outside the tail's base, at offsets 21 and 42 from x 100.
    EXPECT_FALSE (top.contains (121.0f, 49.0f));
    EXPECT_FALSE (top.contains (142.0f, 49.0f));
    EXPECT_TRUE (bottom.contains (131.0f, 96.0f));
    EXPECT_FALSE (bottom.contains (120.0f, 91.0f));
    EXPECT_FALSE (bottom.contains (141.0f, 91.0f));

    // Chamfers: 9/7 top left, 6/7 top right, 7/6 bottom right, 7/7 bottom left.
    for (auto& path : { top, bottom })
    {
        // (101, 51) lies inside the 9/7 cut at the top left, so it falls outside the path. (109.5,
        // 50.5) is just past 9 along the top edge, so it falls inside.
        EXPECT_FALSE (path.contains (101.0f, 51.0f));
        EXPECT_TRUE (path.contains (109.5f, 50.5f));
        // Each of the other three corners is probed one unit in from both edges, where every
        // chamfer has cut the body away.
        EXPECT_FALSE (path.contains (219.0f, 51.0f));
        EXPECT_FALSE (path.contains (219.0f, 89.0f));
        EXPECT_FALSE (path.contains (101.0f, 89.0f));
        EXPECT_TRUE (path.contains (160.0f, 70.0f));
    }
}
