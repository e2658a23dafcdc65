#include "skins/LostIdolSkin.h"
#include "skins/SkinRegistry.h"
#include "support/SkinTestScene.h"

#include <gtest/gtest.h>

#include <functional>

// The Lost Idol skin renders into an image here and its pixels are checked where the
// skin's behaviour shows: the trough clip, the grid steps, the colours along the
// waveform, the status plaque and its precedence, the hover plaque, the shards and the tear.

namespace
{
    constexpr int designWidth = 1160;
    constexpr int designHeight = 521;

    const juce::Colour verdigris { 0xFF49D5C7 };
    const juce::Colour warning { 0xFFD88763 };
    const juce::Colour inscription { 0xFFD2C59F };
    const juce::Colour selectionPeak { 0xFFB9FFFF };

    /** Images that are all invalid: the skin must still work and draw without them. */
    const LostIdolAssets& noImages()
    {
        static const LostIdolAssets assets { juce::Image(), juce::Image() };
        return assets;
    }

    /** No statue, and a tear that is solid blue so its place shows. */
    const LostIdolAssets& blueTearOnly()
    {
        static const LostIdolAssets assets { juce::Image(),
                                             []
                                             {
                                                 juce::Image tear (juce::Image::ARGB, 34, 105, true);
                                                 tear.clear (tear.getBounds(), juce::Colours::blue);
                                                 return tear;
                                             }() };
        return assets;
    }

    struct Scene : skintest::SkinScene<LostIdolWaveformRenderer>
    {
        explicit Scene (const LostIdolAssets& assets, int width = designWidth)
            : SkinScene ({ designWidth, designHeight }, width, assets)
        {
        }

        void select (int startX, int endX) { SkinScene::select (startX, endX, false); }
        float centreY() const { return plotCentreY(); }
    };

    using skintest::countPixels;

    int colourDistance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
            + std::abs (a.getBlue() - b.getBlue());
    }

    /** Pixels of `area` whose colour, made opaque, lies near `colour`. */
    int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        return countPixels (image, area,
                            [colour, tolerance] (juce::Colour c)
                            { return c.getAlpha() > 150 && colourDistance (c.withAlpha (1.0f), colour) <= tolerance; });
    }

    /** Separate runs of painted pixels along one row. */
    int runsAlongRow (const juce::Image& image, int y, int fromX, int toX)
    {
        int runs = 0;
        bool inRun = false;
        for (int x = fromX; x < toX; ++x)
        {
            const bool painted = image.getPixelAt (x, y).getAlpha() > 0;
            runs += painted && ! inRun ? 1 : 0;
            inRun = painted;
        }
        return runs;
    }

    const juce::Rectangle<int> statusPlaque { 426, 431, 310, 27 };
    const juce::Rectangle<int> statusText { 470, 436, 222, 17 };
}

//==============================================================================
TEST (LostIdolSkin, IsMadeByTheRegistryButNotOffered)
{
    const auto skin = SkinRegistry::create (SkinId::lostIdol);
    ASSERT_NE (skin, nullptr);
    EXPECT_EQ (skin->id(), SkinId::lostIdol);
    EXPECT_EQ (skin->displayName(), "LOST IDOL");
    EXPECT_EQ (skin->designSize(), juce::Point<int> (designWidth, designHeight));
    EXPECT_FALSE (skin->usesPerPixelWindowHitTest());

    const auto layout = skin->layout();
    EXPECT_EQ (layout.waveformBounds, juce::Rectangle<int> (0, 0, 1160, 521));
    EXPECT_EQ (layout.dragHandleBounds, juce::Rectangle<int> (460, 40, 200, 270));
    EXPECT_EQ (layout.resizeHandleBounds, juce::Rectangle<int> (1128, 489, 24, 24));

    const auto controls = skin->controlRegions();
    ASSERT_EQ (controls.size(), 1u);
    EXPECT_EQ (controls[0].action, SkinControlAction::exportSelection);
    EXPECT_EQ (controls[0].bounds, juce::Rectangle<int> (536, 88, 64, 92));
    EXPECT_TRUE (controls[0].requiresSelection);
    EXPECT_TRUE (controls[0].suppressPressedLook);

    EXPECT_EQ (SkinRegistry::stableKey (SkinId::lostIdol), "lostidol");
    EXPECT_EQ (SkinRegistry::fromStableKey ("lostidol", SkinId::kal), SkinId::kal);

    const auto geometry = skin->createWaveformRenderer()->geometryFor ({ 0, 0, 580, 261 });
    EXPECT_EQ (geometry.bounds, juce::Rectangle<float> (0.0f, 0.0f, 580.0f, 260.5f));
    EXPECT_EQ (geometry.plotArea, juce::Rectangle<float> (119.0f, 177.0f, 338.5f, 25.5f));
    EXPECT_EQ (geometry.plotLeft, 130); // 129.5 rounds to the even neighbour
    EXPECT_EQ (geometry.plotRight, 451);
    EXPECT_FALSE (geometry.restrictToPlotArea);
}

TEST (LostIdolSkin, WaveformStaysInsideTheTroughEvenWhereThePlotAreaReachesFurther)
{
    Scene loud (noImages()), silent (noImages());
    silent.state.peaks = nullptr;
    const auto withWaveform = loud.render();
    const auto without = silent.render();

    // Every pixel of the plot area outside the opening (one pixel clear of its
    // anti-aliased edge) is left exactly as it is without audio.
    const auto trough = LostIdolWaveformRenderer::makeTroughPath (1.0f);
    int outside = 0, changedInside = 0;
    const auto plot = loud.state.geometry.plotArea.getSmallestIntegerContainer();
    for (int y = plot.getY(); y < plot.getBottom(); ++y)
        for (int x = plot.getX(); x < plot.getRight(); ++x)
        {
            const juce::Point<float> centre ((float) x + 0.5f, (float) y + 0.5f);
            const bool clearlyOutside =
                ! trough.intersectsLine ({ centre.translated (-1.5f, -1.5f), centre.translated (1.5f, 1.5f) })
                && ! trough.intersectsLine ({ centre.translated (-1.5f, 1.5f), centre.translated (1.5f, -1.5f) })
                && ! trough.contains (centre);
            if (clearlyOutside)
            {
                ++outside;
                ASSERT_EQ (withWaveform.getPixelAt (x, y), without.getPixelAt (x, y))
                    << "painted outside at " << x << "," << y;
            }
            else if (withWaveform.getPixelAt (x, y) != without.getPixelAt (x, y))
            {
                ++changedInside;
            }
        }
    EXPECT_GT (outside, 2000);
    EXPECT_GT (changedInside, 15000);

    // So a tick that brings only new audio repaints just the trough.
    const auto repainted = loud.renderer.audioDependentArea (loud.state.geometry);
    EXPECT_TRUE (repainted.contains (trough.getBounds().getSmallestIntegerContainer()));
    EXPECT_LT (repainted.getHeight(), 60);
    for (int y = 0; y < withWaveform.getHeight(); ++y)
        for (int x = 0; x < withWaveform.getWidth(); ++x)
        {
            if (! repainted.contains (x, y))
            {
                ASSERT_EQ (withWaveform.getPixelAt (x, y), without.getPixelAt (x, y))
                    << "audio changed " << x << "," << y;
            }
        }

    // The first columns lie in the trough's pointed end: cut off at the plot's middle height.
    const auto cy = (int) loud.centreY();
    EXPECT_EQ (withWaveform.getPixelAt (262, cy).getAlpha(), 0);
    EXPECT_GT (withWaveform.getPixelAt (262, 367).getAlpha(), 0);
    EXPECT_GT (withWaveform.getPixelAt (400, cy).getAlpha(), 200);
}

TEST (LostIdolSkin, WaveformTurnsFromVerdigrisThroughBlueToViolet)
{
    Scene scene (noImages());
    scene.state.atLiveEdge = false; // no live dot at the right end
    const auto image = scene.render();
    const auto at = [&image] (int x) { return image.getPixelAt (x, 372); };

    const auto left = at (270), middle = at (593), right = at (890);
    EXPECT_LT (colourDistance (left.withAlpha (1.0f), verdigris), 60) << left.toString();
    EXPECT_GT (middle.getBlue(), middle.getGreen() + 60) << middle.toString();
    EXPECT_GT (middle.getBlue(), middle.getRed() + 100) << middle.toString();
    EXPECT_GT (right.getRed(), right.getGreen() + 50) << right.toString();
    EXPECT_GT (right.getBlue(), right.getGreen() + 80) << right.toString();
}

TEST (LostIdolSkin, GridStepFollowsTheVisibleSeconds)
{
    const struct
    {
        double seconds;
        int lines;
    } cases[] = { { 10.0, 11 }, { 20.0, 5 }, { 30.0, 7 }, { 60.0, 7 } };
    for (const auto& c : cases)
    {
        Scene scene (noImages());
        scene.state.peaks = nullptr;
        scene.state.visibleSeconds = c.seconds;
        // Row 362 lies above the centre band and inside the trough from column 246 to 908.
        EXPECT_EQ (runsAlongRow (scene.render(), 362, 230, 930), c.lines) << c.seconds << " s";
    }
}

TEST (LostIdolSkin, StatusPlaqueTextColourAndPrecedence)
{
    const struct
    {
        bool failed, paused, audio, selection;
        const char* text;
        juce::Colour colour;
    } cases[] = {
        { true, true, false, true, "SYSTEM AUDIO NEEDS PERMISSION", warning }, // an error wins over a pause
        { false, true, true, true, "MEMORY SUSPENDED", warning },
        { false, false, false, false, "AWAITING MEMORY", verdigris },
        { false, false, true, true, "1.20s - 3.40s    2.20s", inscription },
        { false, false, true, false, "", {} }, // listening: no plaque at all
    };

    for (const auto& c : cases)
    {
        Scene scene (noImages());
        scene.state.peaks = nullptr;
        scene.state.captureFailed = c.failed;
        scene.state.capturePaused = c.paused;
        scene.state.audioReceived = c.audio;
        if (c.selection)
        {
            scene.select (400, 500);
            scene.state.selectionStartSeconds = 1.2;
            scene.state.selectionEndSeconds = 3.4;
            scene.state.selectionDurationSeconds = 2.2;
        }
        EXPECT_EQ (LostIdolWaveformRenderer::statusText (scene.state), juce::String (c.text));

        const auto image = scene.render();
        const auto plaqueFill = image.getPixelAt (statusPlaque.getX() + 12, statusPlaque.getCentreY());
        if (juce::String (c.text).isEmpty())
        {
            EXPECT_EQ (countPixels (image, statusPlaque, [] (juce::Colour p) { return p.getAlpha() > 0; }), 0);
            continue;
        }
        EXPECT_NEAR (plaqueFill.getAlpha(), 222, 3) << c.text; // abyss at 0.87
        EXPECT_GT (pixelsNear (image, statusText, c.colour, 60), 20) << c.text;
    }
}

TEST (LostIdolSkin, TearShardsAndLiveDotFollowTheState)
{
    const auto tear = juce::Rectangle<int> (557, 108, 16, 54);
    const auto isBlue = [] (juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 40 && c.getAlpha() > 200; };

    Scene listening (blueTearOnly());
    auto image = listening.render();
    EXPECT_EQ (countPixels (image, tear.expanded (4), isBlue), 0) << "no tear without a selection";
    EXPECT_GT (image.getPixelAt (902, (int) listening.centreY()).getAlpha(), 150) << "live dot at the right end";

    Scene selecting (blueTearOnly());
    selecting.select (400, 600);
    image = selecting.render();
    EXPECT_EQ (countPixels (image, tear.reduced (1), isBlue),
               tear.reduced (1).getWidth() * tear.reduced (1).getHeight());
    EXPECT_EQ (countPixels (image, tear.expanded (3), isBlue), countPixels (image, tear, isBlue))
        << "the tear keeps to its rectangle";

    // Shards stand above the trough's rim, outside the clip, at both edges; the waveform
    // inside the selection is drawn in the pale peak colour.
    for (int x : { 400, 600 })
        EXPECT_GT (image.getPixelAt (x, 352).getAlpha(), 200) << "shard at " << x;
    EXPECT_EQ (image.getPixelAt (500, 352).getAlpha(), 0);
    EXPECT_LT (colourDistance (image.getPixelAt (500, 372).withAlpha (1.0f), selectionPeak), 60);

    Scene paused (blueTearOnly());
    paused.state.capturePaused = true;
    EXPECT_EQ (paused.render().getPixelAt (902, (int) paused.centreY()).getAlpha(), 0) << "no live dot while paused";
}

TEST (LostIdolSkin, HoverPlaqueStaysOverTheTrough)
{
    const struct
    {
        int hoverX;
        int expectedLeft;
    } cases[] = {
        { 259, 249 }, // held at its leftmost place
        { 500, 466 },
        { 902, 846 }, // held at its rightmost place
    };
    for (const auto& c : cases)
    {
        Scene scene (noImages());
        scene.state.peaks = nullptr;
        scene.state.hoverX = c.hoverX;
        scene.state.hoverSeconds = 12.345;
        const auto image = scene.render();
        EXPECT_EQ (image.getPixelAt (c.expectedLeft - 3, 325).getAlpha(), 0) << c.hoverX;
        EXPECT_GT (image.getPixelAt (c.expectedLeft + 6, 325).getAlpha(), 200) << c.hoverX;
        EXPECT_GT (image.getPixelAt (c.expectedLeft + 62, 325).getAlpha(), 200) << c.hoverX;
        EXPECT_EQ (image.getPixelAt (c.expectedLeft + 71, 325).getAlpha(), 0) << c.hoverX;
        EXPECT_GT (pixelsNear (image, { c.expectedLeft + 8, 318, 52, 14 }, inscription, 60), 5) << c.hoverX;
    }

    for (int outside : { -1, 258, 903 })
    {
        Scene scene (noImages());
        scene.state.peaks = nullptr;
        scene.state.hoverX = outside;
        const auto image = scene.render();
        EXPECT_EQ (countPixels (image, { 240, 312, 690, 26 }, [] (juce::Colour p) { return p.getAlpha() > 0; }), 0)
            << outside;
    }
}

TEST (LostIdolSkin, StoneButtonPathHasChippedCorners)
{
    const auto p = LostIdolWaveformRenderer::makeStoneButtonPath ({ 100.0f, 50.0f, 200.0f, 100.0f });
    // chip = 0.11 x 200 = 22: the corners are cut, the middles of the sides are not.
    for (auto corner : { juce::Point<float> { 101, 51 }, { 299, 51 }, { 299, 149 }, { 101, 149 } })
        EXPECT_FALSE (p.contains (corner)) << corner.toString();
    for (auto side : { juce::Point<float> { 200, 55 }, { 297, 100 }, { 200, 148 }, { 102, 100 } })
        EXPECT_TRUE (p.contains (side)) << side.toString();
    EXPECT_EQ (p.getBounds(), juce::Rectangle<float> (100.0f, 50.0f, 200.0f, 100.0f));

    // A wide, low plaque (the status plaque) keeps a simple outline: its chips stop at half
    // its height, so every point of its middle row is inside.
    const auto low = LostIdolWaveformRenderer::makeStoneButtonPath ({ 426.0f, 431.0f, 310.0f, 27.0f });
    EXPECT_EQ (low.getBounds(), juce::Rectangle<float> (426.0f, 431.0f, 310.0f, 27.0f));
    for (float x = 427.0f; x < 735.0f; x += 1.0f)
        ASSERT_TRUE (low.contains (x, 444.5f)) << x;
    EXPECT_FALSE (low.contains (427.0f, 432.0f));

    // Small plaques keep a chip of at least two pixels.
    const auto small = LostIdolWaveformRenderer::makeStoneButtonPath ({ 0.0f, 0.0f, 10.0f, 10.0f });
    EXPECT_FALSE (small.contains (0.5f, 0.5f));
    EXPECT_TRUE (small.contains (5.0f, 5.0f));
}

TEST (LostIdolSkin, EmbeddedStatueShowsTheWaveformInItsDarkTroughAtEveryScale)
{
    for (int width : { 387, 580, 1160 })
    {
        Scene scene (LostIdolAssets::shared(), width), quiet (LostIdolAssets::shared(), width);
        scene.state.atLiveEdge = false;
        quiet.state.atLiveEdge = false;
        quiet.state.peaks = nullptr;
        const auto image = scene.render();
        const auto background = quiet.render();
        const auto s = (float) width / (float) designWidth;

        // The statue is drawn around the trough; the trough is dark where the waveform is not.
        EXPECT_GT (background.getPixelAt (juce::roundToInt (568 * s), juce::roundToInt (134 * s)).getAlpha(), 250)
            << width;
        EXPECT_EQ (background.getPixelAt (juce::roundToInt (20 * s), juce::roundToInt (20 * s)).getAlpha(), 0) << width;
        const auto trough = background.getPixelAt (juce::roundToInt (500 * s), juce::roundToInt (400 * s));
        EXPECT_LT (trough.getBrightness(), 0.12f) << width;

        // The waveform lights up the trough's middle.
        const auto lit = image.getPixelAt (juce::roundToInt (500 * s), juce::roundToInt (scene.centreY()));
        EXPECT_GT (lit.getBrightness(), 0.5f) << width;
    }
}
