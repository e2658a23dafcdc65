/*
 * Checks the Monstera skin end to end: the waveform renderer's geometry, grid, colours, selection
 * sprites, messages, hover readout and art layering, then the skin's description and registry
 * fallback, its status bubble and resize grip, and the character component's motion and frame
 * drawing. Rendering goes through skintest::SkinScene with one of three art sources: noArt, where
 * only drawn layers show; solidMainSheet, where every sprite is an opaque red block so its
 * placement can be measured; and the embedded sheets, waited for. Most expectations are exact
 * pixel positions at the 1048 x 278 size, so changes to insets, colours or sprite rectangles in
 * the skin must be matched by the numbers here.
 */
#include "skins/MonsteraCharacterComponent.h"
#include "skins/MonsteraSkin.h"
#include "skins/SkinRegistry.h"
#include "support/SkinTestScene.h"

#include <gtest/gtest.h>

namespace
{
    using skintest::colourNear;
    using skintest::countPixels;
    using Scene = skintest::SkinScene<MonsteraWaveformRenderer>;

    // Colours the renderer must draw: plain waveform columns, selected columns, and the text of
    // the waiting and failure messages.
    const juce::Colour waveGreen { 0xFF74C94C };
    const juce::Colour selectedPink { 0xFFFF9BA2 };
    const juce::Colour cream { 0xFFF4F1E8 };

    /** No pictures at all: only the drawn layers show. */
    const MonsteraTheme::Art& noArt()
    {
        // A default-constructed Art with no pictures; static, so the returned reference stays
        // valid for the whole run.
        static const MonsteraTheme::Art art;
        return art;
    }

    juce::Image solid (int w, int h, juce::Colour colour)
    {
        // Created without clearing, then filled entirely with the colour, so the result is fully
        // opaque for an opaque colour.
        juce::Image image (juce::Image::ARGB, w, h, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    /** A main sheet of one solid colour (so every sprite is a solid block), no philodendron sheet. */
    const MonsteraTheme::Art& solidMainSheet()
    {
        // Opaque red throughout, with an empty philodendron image, so whatever sprite the renderer
        // or character cuts from it is drawn as an opaque red rectangle.
        static const auto art = MonsteraTheme::Art::fromKeyedSheets (solid (1295, 1214, juce::Colours::red), {});
        return art;
    }

    /** The embedded pictures, waited for. */
    const MonsteraTheme::Art& embeddedArt()
    {
        // readyArt() is dereferenced directly, so artSheet() must have made the embedded art
        // available by the time it returns.
        MonsteraTheme::artSheet();
        return *MonsteraTheme::readyArt();
    }

    /** A 1048 x 278 view: the waveform bounds at full size. */
    juce::Point<int> fullViewDesign() { return { 1048, 278 }; }

    // Any nonzero alpha counts as painted.
    bool isAlpha (juce::Colour c) { return c.getAlpha() > 0; }
}

// In the first case the plot spans x 78 to 909 while its columns run 90 to 901, 12 in from the
// left and 8 in from the right; the third case moves the area by (10, 5), which shifts bounds
// right and down but the plot only down, leaving its columns at 90 and 901.
TEST (MonsteraGeometry, DerivesEverythingFromTheGivenRectangle)
{
    struct Case
    {
        juce::Rectangle<int> area;
        juce::Rectangle<float> bounds, plot;
        int left, right;
    };
    const Case cases[] = {
        { { 0, 0, 1048, 278 }, { 0.0f, 20.016f, 1048.0f, 237.968f }, { 78.0f, 47.016f, 831.0f, 183.968f }, 90, 901 },
        // Small: the inset and the plot's left edge stop at their minimums.
        { { 0, 0, 50, 40 }, { 0.0f, 6.0f, 50.0f, 28.0f }, { 11.4275f, 7.2882f, 31.9542f, 25.4237f }, 12, 43 },
        // The x of the rectangle is not added to the plot columns.
        { { 10, 5, 1048, 278 }, { 10.0f, 25.016f, 1048.0f, 237.968f }, { 78.0f, 52.016f, 831.0f, 183.968f }, 90, 901 },
    };
    const MonsteraWaveformRenderer renderer (noArt());
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString());
        const auto g = renderer.geometryFor (c.area);
        EXPECT_NEAR (g.bounds.getX(), c.bounds.getX(), 1e-3);
        EXPECT_NEAR (g.bounds.getY(), c.bounds.getY(), 1e-3);
        EXPECT_NEAR (g.bounds.getWidth(), c.bounds.getWidth(), 1e-3);
        EXPECT_NEAR (g.bounds.getHeight(), c.bounds.getHeight(), 1e-3);
        EXPECT_NEAR (g.plotArea.getX(), c.plot.getX(), 1e-3);
        EXPECT_NEAR (g.plotArea.getY(), c.plot.getY(), 1e-3);
        EXPECT_NEAR (g.plotArea.getWidth(), c.plot.getWidth(), 1e-3);
        EXPECT_NEAR (g.plotArea.getHeight(), c.plot.getHeight(), 1e-3);
        EXPECT_EQ (g.plotLeft, c.left);
        EXPECT_EQ (g.plotRight, c.right);
        EXPECT_FALSE (g.restrictToPlotArea);
    }
}

// Peaks carry no data and the live-edge marker sits on a grid column, so the only painted pixels
// on the sampled row should be exactly the grid lines.
TEST (MonsteraRenderer, GridLinesFollowTheVisibleWindow)
{
    struct Case
    {
        double seconds;
        std::vector<int> gridSeconds;
    };
    const Case cases[] = {
        { 60.0, { 0, 10, 20, 30, 40, 50, 60 } },
        { 30.0, { 0, 5, 10, 15, 20, 25, 30 } },
        { 10.0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { 12.5, { 0, 5, 10 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        Scene scene (fullViewDesign(), 1048, noArt());
        scene.fillPeaks (1.0f, -1.0f);
        for (auto& p : scene.peaks)
            p.hasData = false;
        scene.state.visibleSeconds = c.seconds;
        scene.state.atLiveEdge = false; // the edge marker then sits on the left column, a grid column too
        const auto image = scene.render();
        const auto& g = scene.state.geometry;
        const auto row = (int) g.plotArea.getCentreY() - 30; // clear of the rounded corners and the centre line
        const auto width = g.plotRight - g.plotLeft;

        std::vector<int> expected, found;
        // With plotLeft 90 and plotRight 901, a 60 second window puts the 10 s line at 90 + (int)
        // (8110 / 60.0) = 225; at 12.5 seconds the step is 5, so the last line is at 10.
        for (auto k : c.gridSeconds)
            expected.push_back (g.plotLeft + (int) (k * width / c.seconds));
        // Every painted pixel on the row is collected, including outside the plot, so the equality
        // also requires noArt to leave the rest of this row transparent.
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, row).getAlpha() > 0)
                found.push_back (x);
        EXPECT_EQ (found, expected);
    }
}

// A selection from column 400 to 500: column 300 must be plain green, column 450 pink, with a
// coral fill near the plot top and the live-edge marker at plotRight.
TEST (MonsteraRenderer, ColumnsSelectionAndEdgeMarkerColours)
{
    Scene scene (fullViewDesign(), 1048, noArt());
    scene.select (400, 500, false);
    const auto image = scene.render();
    const auto& g = scene.state.geometry;
    const auto y = juce::roundToInt (scene.plotCentreY()) - 20;

    EXPECT_TRUE (colourNear (image.getPixelAt (300, y), waveGreen, 2)) << "plain column";
    EXPECT_TRUE (colourNear (image.getPixelAt (450, y), selectedPink, 40)) << "selected column";
    const auto fill = image.getPixelAt (450, (int) g.plotArea.getY() + 3);
    EXPECT_GT (fill.getRed(), fill.getGreen() + 30) << "coral fill over the top of the selection";
    // The selection's start column near the plot top has its own colour, matched within 2.
    EXPECT_TRUE (colourNear (image.getPixelAt (400, (int) g.plotArea.getY() + 3), juce::Colour (0xFFFF7D87), 2));
    const auto markerRow = juce::roundToInt (scene.plotCentreY()) - 50; // clear of the rounded corners
    EXPECT_TRUE (colourNear (image.getPixelAt (g.plotRight, markerRow), juce::Colour (0xFFDBE56A), 2))
        << "live edge marker";

    // The waveform reaches 0.35 of the plot height above and below the centre.
    const auto reach = 0.35f * 0.8f * g.plotArea.getHeight();
    // Two pixels inside the computed reach the column is bright green, and six pixels beyond it
    // nearly transparent, bracketing the wave's top.
    EXPECT_GT (image.getPixelAt (300, juce::roundToInt (scene.plotCentreY() - reach + 2)).getGreen(), 150);
    EXPECT_LT (image.getPixelAt (300, juce::roundToInt (scene.plotCentreY() - reach - 6)).getAlpha(), 60);

    // Scrolled back: the marker moves to the left edge in leaf light.
    scene.state.atLiveEdge = false;
    scene.state.hasSelection = false;
    const auto history = scene.render();
    EXPECT_TRUE (colourNear (history.getPixelAt (g.plotLeft, markerRow), juce::Colour (0xFFA6D7A0), 2));
    // A tolerance of 30 makes sure the live-edge colour has really left plotRight, not just
    // shifted slightly.
    EXPECT_FALSE (colourNear (history.getPixelAt (g.plotRight, markerRow), juce::Colour (0xFFDBE56A), 30));
}

// Corner sprites must appear at both ends, on the plot's top and bottom, for a normal selection
// and for one from 450 to 450; the fill only for the one with width.
TEST (MonsteraRenderer, SelectionCornersEvenWithoutWidth)
{
    // Every sprite of the solid main sheet is a solid block: a corner sprite is a red square.
    const auto redSquareAt = [] (const juce::Image& image, int cx, int cy)
    {
        // True only if all 400 pixels of the 20 x 20 square centred on (cx, cy) are opaque,
        // strongly red and low in green.
        return countPixels (image, { cx - 10, cy - 10, 20, 20 },
                            [] (juce::Colour c)
                            { return c.getRed() > 200 && c.getGreen() < 40 && c.getAlpha() == 255; })
            == 400;
    };

    Scene scene (fullViewDesign(), 1048, solidMainSheet());
    const auto& p = scene.state.geometry.plotArea;
    for (auto [start, end] : { std::pair { 400, 500 }, std::pair { 450, 450 } })
    {
        SCOPED_TRACE (juce::String (start) + ".." + juce::String (end));
        scene.select (start, end, false);
        const auto image = scene.render();
        for (auto x : { start, end })
            for (auto y : { p.getY(), p.getBottom() })
                EXPECT_TRUE (redSquareAt (image, x, (int) y)) << x << "," << y;
        const auto fillRow = (int) p.getY() + 30;
        // A 40-pixel strip 30 rows below the plot top, starting 2 right of the selection start,
        // clear of the corner sprites.
        const auto coralFill = countPixels (image, { start + 2, fillRow, 40, 1 },
                                            [] (juce::Colour c) { return c.getRed() > c.getGreen() + 30; });
        EXPECT_EQ (coralFill > 0, end > start) << "fill and edges only for a selection with width";
    }

    scene.state.hasSelection = false;
    // With the selection cleared, no corner remains at 450.
    EXPECT_FALSE (redSquareAt (scene.render(), 450, (int) p.getY()));
}

// For each capture state the message text colour is searched over the whole image; its horizontal
// extent must reach the minimum width, and PAUSED must start near the plot's left edge.
TEST (MonsteraRenderer, MessagesInTheTrack)
{
    struct Case
    {
        const char* name;
        bool paused, received, failed;
        juce::Colour colour; // colour of the text, transparent for none
        int minimumWidth;    // pixels from the first to the last text pixel
    };
    const Case cases[] = {
        { "running", false, true, false, {}, 0 },
        { "waiting for audio", false, false, false, cream, 80 },
        { "capture failed", false, false, true, cream, 160 },
        { "paused wins", true, false, true, juce::Colour (0xFFFFD26E), 25 },
        { "paused with audio", true, true, false, juce::Colour (0xFFFFD26E), 25 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Scene scene (fullViewDesign(), 1048, noArt());
        scene.fillPeaks (0.0f, 0.0f);
        for (auto& p : scene.peaks)
            p.hasData = false;
        scene.state.capturePaused = c.paused;
        scene.state.audioReceived = c.received;
        scene.state.captureFailed = c.failed;
        const auto image = scene.render();
        // first starts at the image width and last at -1, so with no match last - first is
        // negative and the width check fails.
        int first = image.getWidth(), last = -1, matching = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (c.colour.getAlpha() > 0 && colourNear (image.getPixelAt (x, y), c.colour, 24))
                {
                    ++matching;
                    first = std::min (first, x);
                    last = std::max (last, x);
                }
        if (c.colour.getAlpha() == 0)
        {
            // With no message expected, no opaque pixel as light as the message text may appear
            // anywhere.
            EXPECT_EQ (countPixels (image, image.getBounds(),
                                    [] (juce::Colour p) {
                                        return p.getAlpha() > 200 && p.getRed() > 200 && p.getGreen() > 200
                                            && p.getBlue() > 180;
                                    }),
                       0);
            continue;
        }
        EXPECT_GT (matching, 20);
        EXPECT_GE (last - first, c.minimumWidth);
        if (c.paused)
        {
            EXPECT_LT (first, scene.state.geometry.plotLeft + 12) << "PAUSED starts at the left of the plot";
        }
    }
}

// At width 140 the plot columns run from 12 to 120: hovering at 5, left of 12, shows nothing,
// while anchors are pulled inside the ends, 20 to 38 and 120 to 112; at full width 500 anchors at
// itself and 902 lies past plotRight 901.
TEST (MonsteraRenderer, HoverReadoutAnchors)
{
    struct Case
    {
        int width, hoverX, anchor; // anchor -1: no readout
    };
    const Case cases[] = {
        { 140, -1, -1 },    { 140, 5, -1 },    // outside the plot (left 12)
        { 140, 20, 38 },    { 140, 120, 112 }, // right 120: anchored at right - 8
        { 1048, 500, 500 }, { 1048, 902, -1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " wide, hover " + juce::String (c.hoverX));
        Scene scene ({ 1048, 278 }, c.width, noArt());
        scene.fillPeaks (0.0f, 0.0f);
        for (auto& p : scene.peaks)
            p.hasData = false;
        scene.state.hoverX = c.hoverX;
        scene.state.hoverSeconds = 12.345;
        scene.state.visibleSeconds = 0.0; // no grid lines in the way
        scene.state.atLiveEdge = false;
        const auto image = scene.render();
        // The bubble's tail tip points at the anchor, 26 pixels below the top.
        const auto bubbleRow = countPixels (image, { 0, 10, image.getWidth(), 1 }, isAlpha);
        if (c.anchor < 0)
        {
            EXPECT_LE (bubbleRow, 1) << "at most the edge marker";
            continue;
        }
        EXPECT_GE (bubbleRow, 60);
        // At row 10 the bubble's left edge lies between 30 and 33 pixels left of the anchor; at
        // row 24 the tail is drawn at the anchor itself but not 8 pixels to its left.
        EXPECT_EQ (image.getPixelAt (c.anchor - 30, 10).getAlpha() > 0, true);
        EXPECT_EQ (image.getPixelAt (c.anchor - 33, 10).getAlpha(), 0);
        EXPECT_GT (image.getPixelAt (c.anchor, 24).getAlpha(), 0) << "tail";
        EXPECT_EQ (image.getPixelAt (c.anchor - 8, 24).getAlpha(), 0);
    }
}

TEST (MonsteraRenderer, FrameBandsAndVineCoverTheLiveLayers)
{
    // With the jungle art, the top and bottom bands of the frame and the hanging vine are
    // laid back over the waveform and the selection: there the picture is the same
    // whatever the plot shows.
    Scene quiet (fullViewDesign(), 1048, embeddedArt());
    quiet.fillPeaks (0.0f, 0.0f);
    for (auto& p : quiet.peaks)
        p.hasData = false;
    Scene busy (fullViewDesign(), 1048, embeddedArt());
    busy.fillPeaks (-1.0f, 1.0f);
    busy.select (300, 600, false);
    const auto a = quiet.render(), b = busy.render();

    const auto& bounds = quiet.state.geometry.bounds;
    // At full size the bounds are 237.968 high, so band = 54.73; the top band covers rows 20 to
    // 72, the bottom band starts at (int) (257.984 - 54.73) + 1 = 204 and is 52 rows high, both
    // from column 120 to 819.
    const auto band = juce::jmax (0.23f * bounds.getHeight(), 30.0f);
    const juce::Rectangle<int> topBand { 120, (int) bounds.getY(), 700, (int) band - 1 };
    const juce::Rectangle<int> bottomBand { 120, (int) (bounds.getBottom() - band) + 1, 700, (int) band - 2 };
    int differing = 0;
    for (auto area : { topBand, bottomBand })
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto nearCorner = std::abs (x - 300) < 14 || std::abs (x - 600) < 14; // the corner sprigs
                differing += ! nearCorner && a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
            }
    EXPECT_EQ (differing, 0) << "the live layers show through the frame bands";

    // Between the bands the waveform and the selection show; the vine frame is tan above them.
    EXPECT_NE (a.getPixelAt (450, juce::roundToInt (quiet.plotCentreY())),
               b.getPixelAt (450, juce::roundToInt (quiet.plotCentreY())));
    EXPECT_GT (
        countPixels (a, topBand, [] (juce::Colour c) { return c.getRed() > 150 && c.getRed() > c.getBlue() + 50; }),
        500);
    // The hanging vine's leaves at the right end, over the newest columns.
    EXPECT_GT (countPixels (b, { 900, 60, 140, 160 },
                            [] (juce::Colour c)
                            { return c.getAlpha() == 255 && c.getGreen() > c.getRed() + 30 && ! (c == waveGreen); }),
               3000);
}

// Given nullptr instead of an Art, the renderer must paint without pictures until
// MonsteraTheme::isArtReady(), then pick up the embedded art on its own.
TEST (MonsteraRenderer, FirstPaintDoesNotWaitForTheArt)
{
    Scene scene (fullViewDesign(), 1048, nullptr);
    const auto& g = scene.state.geometry;
    const auto whole = juce::Rectangle<int> (0, 0, 1048, 278);
    // This branch runs only if no earlier test in the process, such as
    // FrameBandsAndVineCoverTheLiveLayers through embeddedArt(), has already made the art ready.
    if (! MonsteraTheme::isArtReady())
    {
        // The first paint in this process comes before the worker is done: it draws the
        // live layers only, and asks for the whole view on the next tick.
        const auto first = scene.render();
        EXPECT_EQ (scene.renderer.audioDependentArea (g), whole);
        EXPECT_TRUE (colourNear (first.getPixelAt (300, juce::roundToInt (scene.plotCentreY()) - 20), waveGreen, 2));
    }
    // Polls every 20 ms for up to 20 seconds; the assertion after it fails the test if the art is
    // still not ready.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (! MonsteraTheme::isArtReady() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);
    ASSERT_TRUE (MonsteraTheme::isArtReady());
    const auto later = scene.render();
    EXPECT_EQ (later.getPixelAt (500, (int) g.plotArea.getY() + 5).getAlpha(), 255) << "the jungle backdrop";
    EXPECT_TRUE (whole.contains (scene.renderer.audioDependentArea (g)));
    EXPECT_LT (scene.renderer.audioDependentArea (g).getHeight(), 240) << "back to the plot only";
}

// Checks the skin's fixed description and layout rectangles, that the decoration is transparent
// and passes every click through, and how the registry treats Monstera.
TEST (MonsteraSkin, DescriptionLayoutAndRegistry)
{
    const MonsteraSkin skin;
    EXPECT_EQ (skin.id(), SkinId::monstera);
    EXPECT_EQ (skin.displayName(), "MONSTERA");
    EXPECT_EQ (skin.designSize(), juce::Point<int> (1160, 320));
    const auto layout = skin.layout();
    EXPECT_EQ (layout.waveformBounds, juce::Rectangle<int> (105, 4, 1048, 278));
    EXPECT_EQ (layout.decorationBounds, juce::Rectangle<int> (0, 0, 390, 260));
    EXPECT_EQ (layout.dragHandleBounds, juce::Rectangle<int> (0, 0, 300, 210));
    EXPECT_EQ (layout.resizeHandleBounds, juce::Rectangle<int> (1128, 248, 24, 24));
    EXPECT_TRUE (skin.controlRegions().empty()) << "no controls, so none requires a selection";
    EXPECT_FALSE (skin.usesPerPixelWindowHitTest());

    auto decoration = skin.createDecoration();
    ASSERT_NE (decoration, nullptr);
    EXPECT_FALSE (decoration->isOpaque());
    // Both start true so the checks show that the getter wrote false.
    bool clicks = true, childClicks = true;
    decoration->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    // The registry's fallback: the id itself and every id outside the known range.
    for (int value : { 0, 7, 9, -1, 1000 })
    {
        // Each of 0, 7, 9, -1 and 1000, cast to SkinId, must still give a skin named MONSTERA.
        const auto made = SkinRegistry::create (static_cast<SkinId> (value));
        ASSERT_NE (made, nullptr) << value;
        EXPECT_EQ (made->displayName(), "MONSTERA") << value;
    }
    // Monstera is not among the available skins, and fromStableKey does not resolve its key: it
    // returns the given fallback, kal.
    EXPECT_EQ (SkinRegistry::availableSkins(), (std::vector<SkinId> { SkinId::kal, SkinId::punkDog }));
    EXPECT_EQ (SkinRegistry::fromStableKey ("monstera", SkinId::kal), SkinId::kal);
}

// The status bubble is painted only for something other than "ALWAYS LISTENING", or whenever there
// is a selection; then its place, tail and text at full size, and its minimum padding and font at
// a third of the width.
TEST (MonsteraSkin, StatusBubbleOnlyWhenThereIsSomethingToSay)
{
    const MonsteraSkin skin;
    const auto paint = [&] (int width, const juce::String& text, bool selection)
    {
        // The host keeps the 1160 x 320 aspect: 580 wide gives 160 high, 1160 gives 320.
        const auto height = juce::roundToInt (width * 320.0 / 1160.0);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        skin.paintStatus (g, image.getBounds(), text, selection);
        return image;
    };
    const auto drawn = [] (const juce::Image& image) { return countPixels (image, image.getBounds(), isAlpha); };

    EXPECT_EQ (drawn (paint (580, "ALWAYS LISTENING", false)), 0);
    EXPECT_GT (drawn (paint (580, "ALWAYS LISTENING", true)), 3000);
    EXPECT_GT (drawn (paint (580, "SAMPLER PAUSED", false)), 3000);

    // The bubble sits centred at the bottom, its tail on top at 31 pixels from its left.
    const auto image = paint (1160, "WAV READY", false);
    // At full size the bubble runs from 415 to 745, 330 wide and centred on 580, so column 405 is
    // outside it and row 270 lies above its tail.
    EXPECT_GT (image.getPixelAt (580, 300).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (580, 270).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (415 + 31, 277).getAlpha(), 0) << "tail";
    EXPECT_EQ (image.getPixelAt (405, 300).getAlpha(), 0);
    EXPECT_GT (countPixels (image, { 415, 284, 330, 28 },
                            [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200; }),
               30)
        << "cream text";

    // About one third of the design width: the padding and the font stop at their minimums.
    const juce::Rectangle<int> host { 0, 0, 387, 107 };
    EXPECT_EQ (MonsteraSkin::statusFontHeight (host), 7.0f);
    const auto area = MonsteraSkin::statusTextArea (host);
    // Here x = round (193 - 165 * 387 / 1160) + 3 = round (137.95) + 3 = 141 and the width is
    // round (110.09) - 6 = 104; at full size the text starts 9 in from the bubble's left edge at
    // 415, against 3 here.
    EXPECT_EQ (area.getX(), juce::roundToInt (193.0f - 165.0f * 387.0f / 1160.0f) + 3);
    EXPECT_EQ (area.getWidth(), juce::roundToInt (330.0f * 387.0f / 1160.0f) - 6);
    EXPECT_EQ (MonsteraSkin::statusTextArea ({ 0, 0, 1160, 320 }).getX(), 415 + 9);
}

// The grip fills a 24 x 24 square from (8, 8) to (32, 32) at scale 1: pixels near the far corner
// are painted and light, while its middle at (20, 20) stays clear.
TEST (MonsteraSkin, ResizeGripIsTwoCreamDiagonalsInTheCorner)
{
    const MonsteraSkin skin;
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        skin.paintResizeHandle (g, { 8.0f, 8.0f, 24.0f, 24.0f }, 1.0f);
    }
    EXPECT_GT (image.getPixelAt (30, 30).getAlpha(), 100) << "the tiny stroke in the corner";
    EXPECT_GT (image.getPixelAt (28, 28).getAlpha(), 100) << "the five-pixel stroke";
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (30, 30).getRed(), 200);
}

// Checks the offset table per state, then a component whose step does not advance while idle,
// keeps its step when the same state is set again, and restarts at 0 on a new state.
TEST (MonsteraCharacter, MotionByStateAndStep)
{
    using S = SkinActivityState;
    struct Case
    {
        S state;
        std::vector<int> offsets; // steps 0..5
    };
    const Case cases[] = {
        { S::idle, { 0, 0, 0, 0, 0, 0 } },
        { S::listening, { 0, 1, -1, 0, 1, -1 } },
        { S::selecting, { -1, 0, -1, 0, -1, 0 } },
    };
    for (auto& c : cases)
        for (int step = 0; step < 6; ++step)
            EXPECT_EQ (MonsteraCharacterComponent::verticalOffset (c.state, step), c.offsets[(size_t) step])
                << (int) c.state << " step " << step;

    MonsteraCharacterComponent character (noArt());
    character.setBounds (0, 0, 195, 130);
    for (int i = 0; i < 3; ++i)
        character.advanceForTesting();
    EXPECT_EQ (character.animationStep(), 0) << "idle does not move";

    character.setActivityState (S::listening);
    for (int i = 0; i < 4; ++i)
        character.advanceForTesting();
    EXPECT_EQ (character.animationStep(), 4);
    // The frame top is 4 plus the listening offset at step 4, which is 1.
    EXPECT_EQ (character.frameBounds().getY(), 4 + 1);
    character.setActivityState (S::listening);
    EXPECT_EQ (character.animationStep(), 4) << "a repeated state changes nothing";
    character.setActivityState (S::selecting);
    EXPECT_EQ (character.animationStep(), 0) << "a new state starts over";
    // 4 plus the selecting offset at step 0, which is -1.
    EXPECT_EQ (character.frameBounds().getY(), 3);
    for (int i = 0; i < 7; ++i)
        character.advanceForTesting();
    // Seven advances from step 0 end at step 1, so the step wraps instead of counting up to 7.
    EXPECT_EQ (character.animationStep(), 1);
}

// With the solid sheet each character frame is an opaque block, so the painted pixels show exactly
// where the frame lands in the 195 x 130 component.
TEST (MonsteraCharacter, DrawsItsFrameScaledToTheHeight)
{
    // Solid frames: the drawn area is exactly the frame's rectangle.
    struct Case
    {
        SkinActivityState state;
        int frameWidth, frameHeight;
    };
    const Case cases[] = { { SkinActivityState::idle, 365, 304 },
                           { SkinActivityState::listening, 418, 304 },
                           { SkinActivityState::selecting, 462, 306 } };
    for (auto& c : cases)
    {
        MonsteraCharacterComponent character (solidMainSheet());
        character.setBounds (0, 0, 195, 130);
        character.setActivityState (c.state);
        const auto image = character.createComponentSnapshot (character.getLocalBounds(), true, 1.0f);
        const auto dy = MonsteraCharacterComponent::verticalOffset (c.state, 0);
        // Scaled to 122 pixels high at (4, 4 + dy), the width follows by integer division: the
        // idle frame gives 365 * 122 / 304 = 146.
        const juce::Rectangle<int> expected { 4, 4 + dy, c.frameWidth * 122 / c.frameHeight, 122 };
        EXPECT_EQ (character.frameBounds(), expected);
        int insideOpaque = 0, outside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                // Pixels within one of the frame's edge, on either side, are not counted: those
                // further in must be fully opaque, those further out fully transparent.
                if (expected.reduced (1).contains (x, y))
                    insideOpaque += alpha == 255 ? 1 : 0;
                else if (! expected.expanded (1).contains (x, y))
                    outside += alpha > 0 ? 1 : 0;
            }
        EXPECT_EQ (insideOpaque, (expected.getWidth() - 2) * (expected.getHeight() - 2)) << (int) c.state;
        EXPECT_EQ (outside, 0) << (int) c.state;
    }
}
