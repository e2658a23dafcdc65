/*
 * Paints saved spans as shaded columns, then each mark as a line with a pennant, then the hovered
 * mark's label, in view pixels. Sizes are design pixels times the scale, with view-pixel floors so
 * a small window keeps marks visible and labels readable. paint runs the shade pass before the
 * marks pass so lines and flags sit on top of the shade.
 */
#include "skins/kit/MarkOverlayLayer.h"

#include "skins/kit/SkinFonts.h"
#include "skins/kit/SkinText.h"

#include <cmath>

namespace
{
    // Design pixels.
    constexpr float lineWidth = 2.0f;
    constexpr float flagWidth = 14.0f;
    constexpr float flagHeight = 10.0f;
    constexpr float labelFontHeight = 20.0f;
    constexpr float labelPaddingX = 6.0f;
    constexpr float labelGapY = 2.0f;
    constexpr float labelMaximumWidth = 300.0f;
    constexpr float labelCornerRadius = 3.0f;
    constexpr float labelSlack = 8.0f; // the measured width rounds down where the text is drawn

    // View pixels: however small the skin, a mark stays visible and its label readable.
    constexpr float minimumLineWidth = 1.0f;
    constexpr float minimumFlagWidth = 6.0f;
    constexpr float minimumFlagHeight = 5.0f;
    constexpr float minimumLabelFontHeight = 10.0f;
}

juce::Rectangle<float> MarkOverlayLayer::flagArea (int x, juce::Rectangle<float> plotArea, float scale) noexcept
{
    // Example: at scale 0.5 the flag is max(6, 7) = 7 by max(5, 5) = 5; at scale 0.25 the floors 6
    // by 5 win.
    const float width = juce::jmax (minimumFlagWidth, flagWidth * scale);
    const float height = juce::jmax (minimumFlagHeight, flagHeight * scale);
    return { (float) x, plotArea.getY(), width, height };
}

void MarkOverlayLayer::paintSavedRegions (juce::Graphics& g, const WaveformOverlays& overlays,
                                          juce::Rectangle<float> plotArea, const MarkStyle& style)
{
    if (overlays.savedRegionCount == 0)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // Clipped to the whole pixels containing the plot, so a span reaching past the plot stops at
    // its edges.
    g.reduceClipRegion (plotArea.getSmallestIntegerContainer());
    g.setColour (style.savedShade);
    for (int i = 0; i < overlays.savedRegionCount; ++i)
    {
        const auto& span = overlays.savedRegions[(size_t) i];
        // Each span covers columns startX up to endX over the plot's full height.
        g.fillRect (juce::Rectangle<float> ((float) span.startX, plotArea.getY(), (float) (span.endX - span.startX),
                                            plotArea.getHeight()));
    }
}

void MarkOverlayLayer::paintMarks (juce::Graphics& g, const WaveformOverlays& overlays, juce::Rectangle<float> plotArea,
                                   const MarkStyle& style, float scale)
{
    if (overlays.markCount == 0)
        return;

    // Rounded to whole pixels: scale 1.3 gives round(2.6) = 3, and scale 0.2 gives round(0.4) = 0,
    // which the floor raises to 1.
    const float width = juce::jmax (minimumLineWidth, std::round (lineWidth * scale));
    {
        // The clip ends with this block, so the label drawn below is not clipped to the plot.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plotArea.getSmallestIntegerContainer());
        g.setColour (style.line);
        for (int i = 0; i < overlays.markCount; ++i)
        {
            const int x = overlays.markX[(size_t) i];
            g.fillRect (juce::Rectangle<float> ((float) x, plotArea.getY(), width, plotArea.getHeight()));

            const auto flag = flagArea (x, plotArea, scale);
            juce::Path pennant;
            // A right-pointing triangle: top-left corner, middle of the right edge, bottom-left
            // corner.
            pennant.addTriangle (flag.getX(), flag.getY(), flag.getRight(), flag.getCentreY(), flag.getX(),
                                 flag.getBottom());
            g.fillPath (pennant);
        }
    }

    // A hover index outside the marks, such as -1, or an empty label shows no label.
    if (overlays.hoveredMark < 0 || overlays.hoveredMark >= overlays.markCount || overlays.hoveredLabel.isEmpty())
        return;

    const int x = overlays.markX[(size_t) overlays.hoveredMark];
    const auto flag = flagArea (x, plotArea, scale);
    const float fontHeight = juce::jmax (minimumLabelFontHeight, labelFontHeight * scale);
    const float padding = labelPaddingX * scale;
    // Measured text plus padding on both sides plus slack, capped at 300 design pixels; at scale 1
    // a 100-pixel text gives 100 + 12 + 8 = 120.
    const float textWidth =
        juce::jmin (labelMaximumWidth * scale,
                    juce::GlyphArrangement::getStringWidth (SkinFonts::menlo (fontHeight, false), overlays.hoveredLabel)
                        + 2.0f * padding + labelSlack * scale);
    // Starts one padding right of the flag and one gap below its top, with a gap above and below
    // the text.
    juce::Rectangle<float> box (flag.getRight() + padding, flag.getY() + labelGapY * scale, textWidth,
                                fontHeight + 2.0f * labelGapY * scale);
    // Near the newest end the label goes to the left of the line.
    if (box.getRight() > plotArea.getRight())
        box.setX ((float) x - padding - box.getWidth());

    g.setColour (style.labelBackground);
    g.fillRoundedRectangle (box, labelCornerRadius * scale);
    SkinText::drawLabel (g, overlays.hoveredLabel, box.reduced (padding, 0.0f), juce::Justification::centredLeft,
                         style.labelText, fontHeight, false, true);
}

void MarkOverlayLayer::paint (juce::Graphics& g, const WaveformOverlays& overlays, juce::Rectangle<float> plotArea,
                              const MarkStyle& style, float scale)
{
    // Shade first, so the marks are drawn over it.
    paintSavedRegions (g, overlays, plotArea, style);
    paintMarks (g, overlays, plotArea, style, scale);
}
