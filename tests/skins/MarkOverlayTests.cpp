// Every skin draws marks (a line with a flag, in its own colours) and shades saved spans.

#include "skins/SkinRegistry.h"
#include "skins/kit/MarkOverlayLayer.h"
#include "support/SkinTestScene.h"

#include <gtest/gtest.h>

namespace
{
    // Tolerance passed to colourNear wherever a pixel must match a skin's mark line colour; the
    // label text check below uses a looser 60.
    constexpr int lineTolerance = 8;

    // Builds one skin's waveform renderer on a view whose height follows the skin's design aspect,
    // with a flat run of peaks over the plot; tests change state.overlays and then call render().
    struct Scene
    {
        std::unique_ptr<WaveformSkinRenderer> renderer;
        ReplayWaveformRenderState state;
        // Owned here because state.peaks only stores this vector's address, so a copied Scene
        // would still point at the original's peaks.
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        juce::Rectangle<int> view;

        Scene (SkinId id, int width)
        {
            const auto& record = SkinRegistry::record (id);
            renderer = SkinRegistry::create (id)->createWaveformRenderer();
            // The height keeps the design aspect: for a 1160 x 320 design at width 580 it is round
            // (580 * 320 / 1160) = 160.
            view = { 0, 0, width, juce::roundToInt (width * record.designSize.y / (double) record.designSize.x) };
            state.geometry = renderer->geometryFor (view);
            state.audioReceived = true;
            // One peak per plot column, each from -0.3 to 0.3 with data; the jmax stops a plot
            // whose right edge lies left of its left edge from giving a negative count.
            peaks.assign ((size_t) juce::jmax (0, state.geometry.plotRight - state.geometry.plotLeft),
                          { -0.3f, 0.3f, true });
            state.peaks = &peaks;
        }

        juce::Image render()
        {
            // Cleared to transparent, so any pixel the skin does not paint has zero alpha.
            juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
            juce::Graphics g (image);
            renderer->paint (g, state);
            return image;
        }

        // Column for a share of the plot width: with plotLeft 90 and plotRight 901, a share of 0.4
        // gives 90 + round (324.4) = 414.
        int columnAt (float share) const
        {
            return state.geometry.plotLeft
                + juce::roundToInt (share * (float) (state.geometry.plotRight - state.geometry.plotLeft));
        }
    };
}

// For each registered skin at two widths, checks the line colour at two heights, line-coloured
// flag pixels just right of the line, and label-coloured pixels in a box right of the flag.
TEST (MarkOverlay, EverySkinDrawsAMarkLineWithAFlagInItsOwnColour)
{
    for (const auto id : SkinRegistry::allSkins())
        for (const int width : { 580, 1160 })
        {
            const auto& style = SkinRegistry::record (id).markStyle;
            SCOPED_TRACE (SkinRegistry::stableKey (id).toStdString() + " at " + std::to_string (width));
            Scene scene (id, width);
            const int x = scene.columnAt (0.4f);
            scene.state.overlays.addMark (x);
            // Index 0 is the mark just added; hovering it with a label is what makes a label show
            // for the last check.
            scene.state.overlays.hoveredMark = 0;
            scene.state.overlays.hoveredLabel = "verse two";
            const auto image = scene.render();
            skintest::saveForReview (image, "mark-" + SkinRegistry::stableKey (id) + "-" + juce::String (width));

            const auto plot = scene.state.geometry.plotArea;
            const int middle = juce::roundToInt (plot.getCentreY());
            EXPECT_TRUE (skintest::colourNear (image.getPixelAt (x, middle), style.line, lineTolerance))
                << "the line across the plot";
            EXPECT_TRUE (skintest::colourNear (image.getPixelAt (x, middle + (int) (plot.getHeight() / 5)), style.line,
                                               lineTolerance));
            // Only the flag's right edge and top are used, to place the label box below.
            const auto flag = MarkOverlayLayer::flagArea (x, plot, width / (float) DesignPixels::width);
            // Beside the line, in the plot's upper half (a skin may start marks below its frame).
            const juce::Rectangle<int> besideTheLine (x + 2, (int) plot.getY(), 2, middle - (int) plot.getY());
            EXPECT_GT (skintest::countPixels (image, besideTheLine,
                                              [&style] (juce::Colour c)
                                              { return skintest::colourNear (c, style.line, lineTolerance); }),
                       0)
                << "the flag near the plot's top";
            const float scale = width / (float) DesignPixels::width;
            const auto label = juce::Rectangle<float> (flag.getRight(), flag.getY(), 150.0f * scale, 80.0f * scale)
                                   .getSmallestIntegerContainer();
            EXPECT_GT (skintest::countPixels (image, label,
                                              [&style] (juce::Colour c)
                                              { return skintest::colourNear (c, style.labelText, 60); }),
                       0)
                << "the hovered mark's label beside the flag";
        }
}

// Renders once plain and once with a saved span from half to three quarters of the plot, then
// counts the pixels that differ across the span's full plot height.
TEST (MarkOverlay, EverySkinShadesSavedSpans)
{
    for (const auto id : SkinRegistry::allSkins())
        for (const int width : { 580, 1160 })
        {
            SCOPED_TRACE (SkinRegistry::stableKey (id).toStdString() + " at " + std::to_string (width));
            Scene scene (id, width);
            const auto plain = scene.render();
            const int start = scene.columnAt (0.5f), end = scene.columnAt (0.75f);
            scene.state.overlays.addSavedRegion (start, end);
            const auto shaded = scene.render();
            skintest::saveForReview (shaded, "saved-" + SkinRegistry::stableKey (id) + "-" + juce::String (width));

            const auto plot = scene.state.geometry.plotArea.toNearestInt();
            const juce::Rectangle<int> span (start, plot.getY(), end - start, plot.getHeight());
            int changed = 0;
            for (int py = span.getY(); py < span.getBottom(); ++py)
                for (int px = span.getX(); px < span.getRight(); ++px)
                    changed += plain.getPixelAt (px, py) != shaded.getPixelAt (px, py) ? 1 : 0;
            // More than a third must change: a span 100 wide and 120 high needs over 4000
            // differing pixels, by integer division.
            EXPECT_GT (changed, span.getWidth() * span.getHeight() / 3) << "most of the span's pixels are shaded";
        }
}
