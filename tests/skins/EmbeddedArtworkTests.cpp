/*
 * Checks that the embedded PNG resources decode with an alpha channel, and that the punk dog
 * shell, the claw endpoints, the lost idol statue and the tear have transparency, opacity and
 * colour in the places the skins draw. The helpers decode a resource from BinaryData, map design
 * coordinates to image pixels using fixed per-image scale factors, and count the alpha values
 * inside a rectangle. Each test decodes its image afresh and samples pixels at known design or
 * image positions.
 */
#include <BinaryData.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <map>

// The skins address their images by pixel position, so the embedded artwork must have
// the sizes, transparency and arrangement they rely on.

namespace
{
    // JUCE detects the format from the bytes themselves. Data that does not decode gives an
    // invalid Image, which the tests check with isValid before sampling.
    juce::Image decode (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

    juce::Image shellImage() { return decode (BinaryData::punkdogshell_png, BinaryData::punkdogshell_pngSize); }
    juce::Image clawImage()
    {
        return decode (BinaryData::punkdogselectionendpoints_png, BinaryData::punkdogselectionendpoints_pngSize);
    }

    // The shell maps onto the 1160 x 475 design by these factors.
    constexpr float imagePerDesignX = 1959.0f / 1160.0f;
    // Both factors are about 1.69, so design x 300 lands near image x 506.6.
    constexpr float imagePerDesignY = 803.0f / 475.0f;

    // Origin and size are scaled separately, then rounded outward. For example, (300, 405, 760,
    // 40) scales to x 506.64, y 684.66, right 1790.12, bottom 752.28, which becomes the integer
    // rectangle 506,684 to 1791,753.
    juce::Rectangle<int> designToImage (float x, float y, float w, float h)
    {
        return juce::Rectangle<float> (x * imagePerDesignX, y * imagePerDesignY, w * imagePerDesignX,
                                       h * imagePerDesignY)
            .getSmallestIntegerContainer();
    }

    struct AlphaCount
    {
        // Only alpha exactly 0 counts as transparent and only exactly 255 as opaque. Partly
        // transparent pixels raise only the total, so transparent plus opaque can be less than
        // total.
        int total = 0, transparent = 0, opaque = 0;
    };

    // Visits every pixel of the half-open area. An empty area returns all zeros.
    AlphaCount countAlpha (const juce::Image& image, juce::Rectangle<int> area)
    {
        AlphaCount count;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                ++count.total;
                count.transparent += alpha == 0 ? 1 : 0;
                count.opaque += alpha == 255 ? 1 : 0;
            }
        return count;
    }

    // These rectangles are image pixels of the claw picture, not design coordinates.
    const juce::Rectangle<int> leftMiddleSlash { 344, 146, 86, 694 };
    const juce::Rectangle<int> rightMiddleSlash { 1104, 146, 86, 694 };
}

TEST (EmbeddedArtwork, EveryImageDecodesAtItsSize)
{
    // Keys are BinaryData resource identifiers. Only these get size checks; every other resource
    // must still decode and have alpha.
    const std::map<juce::String, juce::Point<int>> expectedSizes {
        { "punkdogshell_png", { 1959, 803 } },        { "punkdogselectionendpoints_png", { 1536, 1024 } },
        { "monstera_art_sheet_png", { 1295, 1214 } }, { "philodendron_art_sheet_png", { 1312, 1199 } },
        { "lostidolmain_png", { 1871, 840 } },        { "lostidolteartrace_png", { 34, 105 } },
    };

    // Counts the sizes that were checked, so an expected name missing from the resource list fails
    // the final check.
    int checkedSizes = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);
        int size = 0;
        // getNamedResource writes the resource's byte length into size.
        const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;
        const auto image = decode (data, size);
        ASSERT_TRUE (image.isValid()) << name << " does not decode";
        EXPECT_TRUE (image.hasAlphaChannel()) << name;
        if (auto it = expectedSizes.find (name); it != expectedSizes.end())
        {
            EXPECT_EQ (image.getWidth(), it->second.x) << name;
            EXPECT_EQ (image.getHeight(), it->second.y) << name;
            ++checkedSizes;
        }
    }
    EXPECT_EQ (checkedSizes, (int) expectedSizes.size()) << "an expected image is not embedded";
}

TEST (EmbeddedArtwork, ShellIsTransparentAroundTheAnimalAndBelowTheCollar)
{
    const auto shell = shellImage();
    ASSERT_TRUE (shell.isValid());

    // Image pixel coordinates; 1958 and 802 are the last column and the last row.
    const juce::Point<int> emptyPoints[] = {
        { 0, 0 },      { 1958, 0 },   { 0, 802 }, { 1958, 802 }, // corners
        { 30, 300 },                                             // left of the head
        { 1000, 120 }, { 1700, 250 },                            // above the back and the tag
        { 900, 780 },  { 1955, 720 },                            // below the collar
    };
    for (auto p : emptyPoints)
        EXPECT_EQ (shell.getPixelAt (p.x, p.y).getAlpha(), 0) << "at " << p.toString();

    // The plates (design y 405..445, x 300..1060) lie on bare transparency.
    const auto plates = designToImage (300.0f, 405.0f, 760.0f, 40.0f);
    const auto count = countAlpha (shell, plates);
    // Every pixel in the plate rectangle must be fully transparent.
    EXPECT_EQ (count.transparent, count.total);
}

TEST (EmbeddedArtwork, ShellHeadCollarWindowAndBarWhereTheSkinDrawsThem)
{
    const auto shell = shellImage();
    ASSERT_TRUE (shell.isValid());

    // The head fills most of the drag handle.
    const auto head = designToImage (36.0f, 18.0f, 390.0f, 252.0f);
    const auto headCount = countAlpha (shell, head);
    // More than half of the head rectangle must be fully opaque.
    EXPECT_GT (headCount.opaque, headCount.total / 2);
    EXPECT_EQ (shell.getPixelAt (head.getCentreX(), head.getCentreY()).getAlpha(), 255);

    // The plot window is opaque and dark everywhere the waveform goes, except under the bar.
    const auto plot = designToImage (198.0f, 296.0f, 779.0f, 80.0f).reduced (24, 4);
    // Image columns of the bar, end exclusive. The plot was shrunk by 24 image pixels at each side
    // and 4 at the top and bottom, keeping the samples off the window's border.
    const juce::Range<int> barColumns { 1072, 1134 };
    for (int y = plot.getY(); y < plot.getBottom(); y += 3)
        for (int x = plot.getX(); x < plot.getRight(); x += 3)
        {
            // Skips the bar plus an 8 pixel margin on each side, that is x 1064 to 1141.
            if (barColumns.expanded (8).contains (x))
                continue;
            const auto c = shell.getPixelAt (x, y);
            ASSERT_EQ (c.getAlpha(), 255) << "plot window hole at " << x << "," << y;
            // The plot window must be nearly black under the waveform, not just opaque.
            ASSERT_LT (c.getBrightness(), 0.16f) << "plot window not dark at " << x << "," << y;
        }

    // The collar around the window is opaque leather.
    for (auto p : { juce::Point<int> { 800, 440 }, juce::Point<int> { 800, 664 }, juce::Point<int> { 1500, 470 },
                    juce::Point<int> { 300, 560 } })
        EXPECT_EQ (shell.getPixelAt (p.x, p.y).getAlpha(), 255) << "at " << p.toString();

    // The bar: light metal across the whole window height inside its section.
    for (int y = plot.getY(); y < plot.getBottom(); ++y)
    {
        float sum = 0.0f;
        int n = 0;
        // Averages the bar's inner columns, 1080 to 1125 (46 pixels), keeping 8 pixels clear of
        // each edge. Each pixel must be opaque and the row mean must exceed 0.45.
        for (int x = barColumns.getStart() + 8; x < barColumns.getEnd() - 8; ++x, ++n)
        {
            const auto c = shell.getPixelAt (x, y);
            ASSERT_EQ (c.getAlpha(), 255);
            sum += c.getBrightness();
        }
        ASSERT_GT (sum / (float) n, 0.45f) << "bar not metal at row " << y;
    }

    // The name tag is pink under the export control.
    const auto tag = designToImage (997.0f, 292.0f, 159.0f, 103.0f);
    // Samples 60 image pixels right of and 25 above the tag rectangle's centre.
    const auto c = shell.getPixelAt (tag.getCentreX() + 60, tag.getCentreY() - 25);
    EXPECT_EQ (c.getAlpha(), 255);
    EXPECT_GT (c.getRed(), c.getBlue());
    // Red above blue above green is taken as pink.
    EXPECT_GT (c.getBlue(), c.getGreen());
}

TEST (EmbeddedArtwork, ClawMiddleSlashesLieInsideTheirRectangles)
{
    const auto claws = clawImage();
    ASSERT_TRUE (claws.isValid());
    EXPECT_EQ (claws.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (claws.getPixelAt (1535, 1023).getAlpha(), 0);

    // Both rectangles get the same three checks.
    for (auto area : { leftMiddleSlash, rightMiddleSlash })
    {
        // A bright, opaque slash inside ...
        int opaque = 0;
        // Walks the centre column; more than half of its pixels must be fully opaque.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            opaque += claws.getPixelAt (area.getCentreX(), y).getAlpha() == 255 ? 1 : 0;
        EXPECT_GT (opaque, area.getHeight() / 2) << area.toString();

        // ... that fades out before every edge, so the cut has no hard border.
        int edgeAlpha = 0;
        // Takes the highest alpha on all four edges of the rectangle. No edge pixel may exceed 12.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            edgeAlpha = std::max ({ edgeAlpha, (int) claws.getPixelAt (area.getX(), y).getAlpha(),
                                    (int) claws.getPixelAt (area.getRight() - 1, y).getAlpha() });
        for (int x = area.getX(); x < area.getRight(); ++x)
            edgeAlpha = std::max ({ edgeAlpha, (int) claws.getPixelAt (x, area.getY()).getAlpha(),
                                    (int) claws.getPixelAt (x, area.getBottom() - 1).getAlpha() });
        EXPECT_LE (edgeAlpha, 12) << area.toString();

        // Two more slashes beside it make the three-slash mark.
        for (int side : { -1, 1 })
        {
            int brightest = 0;
            // Scans 40 to 199 pixels outward from the rectangle along its centre row. Some pixel
            // there must be fully opaque.
            for (int x = 40; x < 200; ++x)
                brightest = std::max (
                    brightest,
                    (int) claws.getPixelAt (side < 0 ? area.getX() - x : area.getRight() + x, area.getCentreY())
                        .getAlpha());
            EXPECT_EQ (brightest, 255) << area.toString() << " side " << side;
        }
    }
}

namespace
{
    juce::Image lostIdolImage() { return decode (BinaryData::lostidolmain_png, BinaryData::lostidolmain_pngSize); }
    juce::Image tearImage()
    {
        return decode (BinaryData::lostidolteartrace_png, BinaryData::lostidolteartrace_pngSize);
    }

    // The statue maps onto the 1160 x 521 design by these factors.
    juce::Point<int> lostIdolDesignToImage (float x, float y)
    {
        // Rounds to the nearest pixel, unlike the shell helper, which rounds outward. For example,
        // design (186, 44) gives 300.005 and 70.94, which become 300,71.
        return { (int) std::round (x * 1871.0f / 1160.0f), (int) std::round (y * 840.0f / 521.0f) };
    }

    // The trough opening the skin clips the waveform to, in design pixels.
    juce::Path troughOpening()
    {
        // Outline corners in design pixels: a flat top edge, then a stepped bottom narrowing
        // towards 324 to 828.
        const float corners[][2] = { { 261, 355 }, { 899, 355 }, { 912, 359 }, { 895, 372 }, { 877, 385 },
                                     { 854, 397 }, { 833, 403 }, { 828, 405 }, { 324, 405 }, { 307, 403 },
                                     { 302, 397 }, { 278, 385 }, { 265, 372 }, { 240, 359 } };
        juce::Path p;
        p.startNewSubPath (corners[0][0], corners[0][1]);
        // The first lineTo lands on the start point, adding a zero-length segment that leaves the
        // outline unchanged. closeSubPath joins the last corner back to the first.
        for (auto& c : corners)
            p.lineTo (c[0], c[1]);
        p.closeSubPath();
        return p;
    }
}

TEST (EmbeddedArtwork, LostIdolTroughOpeningIsDarkStoneEverywhereTheWaveformIsClipped)
{
    const auto statue = lostIdolImage();
    ASSERT_TRUE (statue.isValid());

    // Every design pixel inside the opening (sampled at the design grid) is opaque and dark.
    const auto opening = troughOpening();
    int checked = 0;
    // Samples at half-pixel centres, every design row and every third column, across the outline's
    // bounding box from x 240 to 912 and y 355 to 405.
    for (float y = 355.5f; y < 405.0f; y += 1.0f)
        for (float x = 240.5f; x < 912.0f; x += 3.0f)
        {
            if (! opening.contains (x, y))
                continue;
            const auto p = lostIdolDesignToImage (x, y);
            const auto c = statue.getPixelAt (p.x, p.y);
            ASSERT_EQ (c.getAlpha(), 255) << "hole in the trough at design " << x << "," << y;
            ASSERT_LT (c.getBrightness(), 0.12f) << "trough not dark at design " << x << "," << y;
            ++checked;
        }
    // Makes sure the sampling actually landed inside the opening many times.
    EXPECT_GT (checked, 5000);

    // The trough's rim and front around the opening are opaque stone, where the labels sit.
    for (auto design : { juce::Point<float> { 574, 348 }, juce::Point<float> { 270, 418 },
                         juce::Point<float> { 895, 418 }, juce::Point<float> { 574, 425 } })
    {
        const auto p = lostIdolDesignToImage (design.x, design.y);
        EXPECT_EQ (statue.getPixelAt (p.x, p.y).getAlpha(), 255) << "at design " << design.toString();
    }
}

TEST (EmbeddedArtwork, LostIdolStatueStandsOnTransparencyWithHerFaceUnderTheExportControl)
{
    const auto statue = lostIdolImage();
    ASSERT_TRUE (statue.isValid());

    // Transparent around the figure: corners, beside the head, under the arms, the resize grip.
    for (auto design :
         { juce::Point<float> { 2, 2 }, juce::Point<float> { 1157, 2 }, juce::Point<float> { 2, 518 },
           juce::Point<float> { 1157, 518 }, juce::Point<float> { 400, 100 }, juce::Point<float> { 760, 100 },
           juce::Point<float> { 380, 470 }, juce::Point<float> { 800, 470 }, juce::Point<float> { 1140, 500 } })
    {
        const auto p = lostIdolDesignToImage (design.x, design.y);
        EXPECT_EQ (statue.getPixelAt (p.x, p.y).getAlpha(), 0) << "at design " << design.toString();
    }

    // Nothing is drawn outside the area the skin blends the picture in (design 186, 44, 778 x 477).
    const auto areaTopLeft = lostIdolDesignToImage (186, 44), areaBottomRight = lostIdolDesignToImage (964, 521);
    // Every second pixel is checked. Only the left, right and top limits apply, with top-left
    // 300,71 and right edge 1555; the area's bottom is design 521, which maps to the image's last
    // row.
    for (int y = 0; y < statue.getHeight(); y += 2)
        for (int x = 0; x < statue.getWidth(); x += 2)
        {
            if (x < areaTopLeft.x || x >= areaBottomRight.x || y < areaTopLeft.y)
            {
                ASSERT_EQ (statue.getPixelAt (x, y).getAlpha(), 0) << "outside the statue's area at " << x << "," << y;
            }
        }

    // The face fills the export control with lit stone; the head and shoulders fill the drag handle.
    const auto faceTopLeft = lostIdolDesignToImage (536, 88), faceBottomRight = lostIdolDesignToImage (600, 180);
    // Design 536,88 to 600,180 becomes image 865,142 to 968,290.
    const auto face =
        juce::Rectangle<int>::leftTopRightBottom (faceTopLeft.x, faceTopLeft.y, faceBottomRight.x, faceBottomRight.y);
    const auto faceCount = countAlpha (statue, face);
    // Every pixel of the face rectangle must be fully opaque.
    EXPECT_EQ (faceCount.opaque, faceCount.total);
    const auto centre = statue.getPixelAt (face.getCentreX(), face.getCentreY());
    EXPECT_GT (centre.getBrightness(), 0.4f);

    const auto handleTopLeft = lostIdolDesignToImage (460, 40), handleBottomRight = lostIdolDesignToImage (660, 310);
    const auto handleCount =
        countAlpha (statue,
                    juce::Rectangle<int>::leftTopRightBottom (handleTopLeft.x, handleTopLeft.y, handleBottomRight.x,
                                                              handleBottomRight.y));
    // Head and shoulders need only cover more than half of the handle area, since the outline
    // leaves transparent gaps.
    EXPECT_GT (handleCount.opaque, handleCount.total / 2);
}

TEST (EmbeddedArtwork, LostIdolTearIsATranslucentPaleBlueStreakFromTheTop)
{
    const auto tear = tearImage();
    ASSERT_TRUE (tear.isValid());

    // firstRow and lastRow stay at -1 until the first pixel with non-zero alpha is found.
    int visible = 0, translucent = 0, firstRow = -1, lastRow = -1;
    for (int y = 0; y < tear.getHeight(); ++y)
        for (int x = 0; x < tear.getWidth(); ++x)
        {
            const auto c = tear.getPixelAt (x, y);
            if (c.getAlpha() == 0)
                continue;
            ++visible;
            translucent += c.getAlpha() < 255 ? 1 : 0;
            // Any visible pixel must have blue at least equal to red.
            EXPECT_GE (c.getBlue(), c.getRed()) << x << "," << y;
            // Set only once, on the first visible pixel in top-to-bottom order.
            firstRow = firstRow < 0 ? y : firstRow;
            lastRow = y;
        }

    // Integer arithmetic: with 200 visible pixels, more than 180 must be partly transparent.
    EXPECT_GT (translucent, visible * 9 / 10);
    EXPECT_LE (firstRow, 10) << "the streak must start at the eye, at the top";
    EXPECT_GE (lastRow, 90) << "and run down the cheek";
    EXPECT_EQ (tear.getPixelAt (0, 0).getAlpha(), 0);
    // Bottom-right corner of the 34 x 105 image.
    EXPECT_EQ (tear.getPixelAt (33, 104).getAlpha(), 0);
}
