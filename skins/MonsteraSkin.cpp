/*
 * Paints the Monstera skin's waveform track, its status bubble and resize grip, and builds the
 * skin's record. geometryFor turns the given rectangle into inset bounds, pixel columns for the
 * peaks and a rounded plot rectangle, and every paint step reads that geometry from the render
 * state. paint lays a cached backdrop, then live layers each under its own clip, then a cached
 * frame, corner sprigs, labels and the hover readout. It records whether the art was missing, and
 * audioDependentArea reads that flag to widen the next repaint. MonsteraSkin prepares the art
 * before it creates a renderer or decoration.
 */
#include "skins/MonsteraSkin.h"
#include "skins/kit/MarkOverlayLayer.h"

#include "skins/MonsteraCharacterComponent.h"
#include "skins/MonsteraTheme.h"
#include "skins/kit/SkinKit.h"

#include <cmath>

namespace monstera
{
    // The theme's palette, sheets and helpers, by their short names inside this skin.
    using namespace MonsteraTheme;

    namespace
    {

        // The two alphas feed the mark style in skinRecord; markTopBelowVine is multiplied by the
        // design scale in paint, so marks always start the same design distance below the vine
        // frame.
        constexpr float savedShadeAlpha = 0.22f;
        constexpr float markLabelAlpha = 0.9f;
        constexpr float markTopBelowVine = 34.0f; // design pixels

        // Layout (design pixels).
        constexpr int designHeight = 320;
        // Design-pixel rectangles that go into the record's layout in the order waveform,
        // character, drag and resize.
        const juce::Rectangle<int> waveformArea { 105, 4, 1048, 278 };
        const juce::Rectangle<int> characterArea { 0, 0, 390, 260 };
        const juce::Rectangle<int> dragArea { 0, 0, 300, 210 }; // over the character
        const juce::Rectangle<int> resizeArea { 1128, 248, 24, 24 };

        // Renderer proportions, relative to the rectangle it is given.
        constexpr float insetRatio = 0.072f, minimumInset = 6.0f;
        // The scale s used for trims and overhangs; a 524-pixel-wide view gives s = 0.5, so
        // plotHeightTrim then removes 27 pixels.
        constexpr float referenceWidth = 1048.0f; // s = width / this
        constexpr float plotLeftRatio = 0.086f, plotRightRatio = 0.86f;
        constexpr int minimumPlotLeft = 12;
        constexpr float plotHeightTrim = 54.0f;   // times s
        constexpr float plotLeftOverhang = 12.0f; // times s
        constexpr float plotWidthExtra = 20.0f;   // times s
        constexpr float trackCornerRatio = 0.18f, minimumTrackCorner = 2.0f;
        constexpr float amplitudeRatio = 0.35f; // of the plot height
        constexpr float bandRatio = 0.23f, minimumBand = 30.0f;
        constexpr float leftBandRatio = 0.09f;
        constexpr float vineHeightRatio = 0.98f;
        constexpr float vineRightOverhang = 3.0f;

        // Sections of the philodendron sheet.
        const juce::Rectangle<int> emptyPanelSection { 20, 82, 1045, 286 };
        const juce::Rectangle<int> plainTrackSection { 135, 151, 720, 34 };
        const juce::Rectangle<int> hangingVineSection { 1114, 10, 184, 236 };

        // Plot colours.
        const juce::Colour gridColour { 0x343F643D };
        const juce::Colour centreLineColour { 0x965E7A55 };
        const juce::Colour selectedColumnColour { 0xFFFF9BA2 };
        const juce::Colour pausedColour { 0xFFFFD26E };
        const juce::Colour liveEdgeColour { 0xFFDBE56A };
        constexpr float selectionFillAlpha = 0.47f;
        constexpr float glowThickness = 3.0f, glowOverhang = 2.0f;
        constexpr float columnThickness = 1.0f, selectedColumnThickness = 1.2f;

        // Texts.
        constexpr float pausedFontHeight = 12.0f, messageFontHeight = 11.0f;
        constexpr float labelFontHeight = 11.0f, hoverFontHeight = 9.0f;
        constexpr int pausedLeft = 5, pausedTop = 8, pausedWidth = 80, pausedHeight = 18;
        constexpr int messageHalfHeight = 10;
        constexpr int labelWidth = 46, labelHeight = 14, labelNudge = 12;
        constexpr int liveLabelWidth = 60;

        // Hover readout.
        constexpr int hoverMinimumAnchor = 38, hoverRightMargin = 8;
        constexpr float hoverHalfWidth = 31.0f, hoverTop = 1.0f, hoverWidth = 62.0f, hoverHeight = 18.0f;
        constexpr float hoverFillAlpha = 0.96f;

        // Selection corners.
        constexpr float cornerSize = 22.0f;

        // Status bubble (design pixels times s).
        const juce::String quietStatus { "ALWAYS LISTENING" };
        constexpr float statusHalfWidth = 165.0f, statusBottomOffset = 40.0f;
        constexpr float statusWidth = 330.0f, statusHeight = 36.0f;
        constexpr float statusFillAlpha = 0.97f, statusOutlineAlpha = 0.82f, statusOutlineThickness = 1.0f;
        constexpr float statusFontRatio = 11.0f, minimumStatusFont = 7.0f;
        constexpr float statusPadRatio = 9.0f;
        constexpr int minimumStatusPad = 4, narrowStatusPad = 3;
        constexpr int statusMaximumLines = 2;

        // Resize grip.
        constexpr float gripAlpha = 0.9f, gripThicknessRatio = 1.6f, minimumGripThickness = 1.0f;
        constexpr float gripSecondStroke = 5.0f;

        // The comparisons are strict: 45 visible seconds give a 10-second step, 20 give 5, and
        // exactly 10 give 1.
        double gridStepFor (double visibleSeconds)
        {
            return visibleSeconds > 30.0 ? 10.0 : visibleSeconds > 10.0 ? 5.0 : 1.0;
        }

        /** A vertical stroke `thickness` wide centred on pixel column x, from y1 down to y2:
        what a drawn line of that thickness covers, without building a path. */
        void fillVerticalLine (juce::Graphics& g, float x, float y1, float y2, float thickness)
        {
            // Adding 0.5 centres the stroke on the pixel's middle; x = 100 with thickness 3 fills
            // from 99.0 to 102.0.
            g.fillRect (juce::Rectangle<float> (x + 0.5f - thickness * 0.5f, y1, thickness, y2 - y1));
        }

        void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification j,
                       juce::Colour colour, float fontHeight)
        {
            SkinText::drawLabel (g, text, area.toFloat(), j, colour, fontHeight, true, true);
        }

        /** The integer rectangle with each value rounded to the nearest integer. */
        juce::Rectangle<int> roundedRect (float x, float y, float w, float h)
        {
            return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
        }

        // The corner radius is 0.18 of the plot height but at least 2; a 100-pixel-high plot gets
        // 18-pixel corners.
        juce::Path trackShape (const WaveformGeometry& geometry)
        {
            const auto& p = geometry.plotArea;
            juce::Path shape;
            shape.addRoundedRectangle (p, std::max (trackCornerRatio * p.getHeight(), minimumTrackCorner));
            return shape;
        }

        /** The frame bands that are laid back over the live layers. */
        std::array<juce::Rectangle<int>, 3> frameBands (const juce::Rectangle<float>& b)
        {
            // The top and bottom bands are 0.23 of the height and at least 30 pixels, and the
            // third is a left strip 0.09 of the width; a 200-pixel height gives 46-pixel bands,
            // and a 100-pixel height gives 30.
            const auto band = std::max (bandRatio * b.getHeight(), minimumBand);
            return { roundedRect (b.getX(), b.getY(), b.getWidth(), band),
                     roundedRect (b.getX(), b.getBottom() - band, b.getWidth(), band),
                     roundedRect (b.getX(), b.getY(), std::max (0.0f, leftBandRatio * b.getWidth()), b.getHeight()) };
        }

        juce::Rectangle<float> hangingVineArea (const juce::Rectangle<float>& b)
        {
            const auto height = vineHeightRatio * b.getHeight();
            // Keeps the sheet section's 184:236 aspect at 0.98 of the bounds height, centred
            // vertically, with the right edge pushed 3 pixels past the bounds; bounds 236 high
            // give a 231.28 by 180.32 rectangle.
            const auto width = (float) hangingVineSection.getWidth() * height / (float) hangingVineSection.getHeight();
            return { b.getRight() - width + vineRightOverhang, b.getCentreY() - height * 0.5f, width, height };
        }

        float deviceScale (juce::Graphics& g) { return g.getInternalContext().getPhysicalPixelScaleFactor(); }

        /** The view's size in device pixels (the bounds are the view inset top and bottom). */
        juce::Point<int> devicePixels (juce::Graphics& g, const WaveformGeometry& geometry)
        {
            const auto scale = deviceScale (g);
            // Adding the top inset back to the bottom restores the whole view height for a view at
            // y 0: h 320 gives inset 23.04 and bottom 296.96, so the height is 320, and at scale 2
            // that is 640 device pixels.
            return { juce::roundToInt (geometry.bounds.getRight() * scale),
                     juce::roundToInt ((geometry.bounds.getBottom() + geometry.bounds.getY()) * scale) };
        }

        /** Draws a picture composed at device resolution over the view, pixel for pixel. */
        void drawComposed (juce::Graphics& g, const juce::Image& image)
        {
            // The image already holds device pixels, so scaling by the inverse of the device scale
            // maps one image pixel onto one device pixel.
            g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / deviceScale (g)));
        }

        // The key changes when the bounds, the plot area or the art object's address change; the
        // device size is passed to the cache separately.
        juce::String layerKey (const WaveformGeometry& geometry, const Art& pictures)
        {
            return geometry.bounds.toString() + "|" + geometry.plotArea.toString() + "|"
                + juce::String::toHexString ((juce::pointer_sized_int) &pictures);
        }

        int plotWidth (const WaveformGeometry& geometry)
        {
            // At least 1, so the grid and label positions and the message width stay positive when
            // the plot collapses.
            return std::max (1, geometry.plotRight - geometry.plotLeft);
        }
        float centreY (const WaveformGeometry& geometry) { return geometry.plotArea.getCentreY(); }

        struct Column
        {
            float top, bottom;
        };

        // Peaks are clamped to -1..1, and y grows downward, so the maximum gives the top; with cy
        // 100, amplitude 35, maximum 0.5 and minimum -1.2 the column runs from 82.5 to 135.
        Column columnFor (const RollingAudioBuffer::WaveformPeak& peak, float cy, float amplitude)
        {
            const auto lo = juce::jlimit (-1.0f, 1.0f, peak.minimum);
            const auto hi = juce::jlimit (-1.0f, 1.0f, peak.maximum);
            return { cy - hi * amplitude, cy - lo * amplitude };
        }
    }

    //==============================================================================
    MonsteraWaveformRenderer::MonsteraWaveformRenderer (const Art& artForTesting) : testArt (&artForTesting) {}

    // A null pointer here makes art() fall back to readyArt().
    MonsteraWaveformRenderer::MonsteraWaveformRenderer (const Art* artForTesting) : testArt (artForTesting) {}

    // The test pictures win when given; paint treats a null result as art that is not ready yet.
    const Art* MonsteraWaveformRenderer::art() const { return testArt != nullptr ? testArt : readyArt(); }

    // For a 1048 by 320 area at 0,0: inset = max(6, 23.04) = 23.04, bounds y 23.04 and height
    // 273.92, s = 1, plotLeft 90, plotRight 901, plot height 219.92 around cy 160, so plotArea is
    // x 78, y 50.04, width 831.
    WaveformGeometry MonsteraWaveformRenderer::geometryFor (juce::Rectangle<int> area) const
    {
        const auto x = (float) area.getX(), y = (float) area.getY();
        const auto w = (float) area.getWidth(), h = (float) area.getHeight();

        WaveformGeometry geometry;
        const auto inset = std::max (minimumInset, insetRatio * h);
        // Each subtraction is clamped, so an area shorter than two insets gives zero-height
        // bounds, never a negative height.
        geometry.bounds = { x, y + inset, w, std::max (0.0f, std::max (0.0f, h - inset) - inset) };

        const auto s = w / referenceWidth;
        geometry.plotLeft = std::max (minimumPlotLeft, juce::roundToInt (plotLeftRatio * w));
        // plotRight is kept at least one column past plotLeft, so the plot width and the peak
        // range are never empty.
        geometry.plotRight = std::max (geometry.plotLeft + 1, juce::roundToInt (plotRightRatio * w));

        const auto plotHeight = std::max (1.0f, geometry.bounds.getHeight() - plotHeightTrim * s);
        const auto cy = geometry.bounds.getY() + geometry.bounds.getHeight() * 0.5f;
        geometry.plotArea = { (float) geometry.plotLeft - plotLeftOverhang * s, cy - plotHeight * 0.5f,
                              (float) (geometry.plotRight - geometry.plotLeft) + plotWidthExtra * s, plotHeight };
        geometry.restrictToPlotArea = false;
        return geometry;
    }

    // The widened area runs from y 0 to the full view height, so one repaint after the art arrives
    // covers the backdrop and frame; otherwise the 2-pixel expansion also covers the 3-pixel glow
    // strokes centred on the plot's edge columns.
    juce::Rectangle<int> MonsteraWaveformRenderer::audioDependentArea (const WaveformGeometry& geometry) const
    {
        // After a paint without the art everything must be painted again once it is ready.
        if (paintedWithoutArt)
            return WaveformSkinRenderer::audioDependentArea (geometry).withY (0).withHeight (
                juce::roundToInt (geometry.bounds.getBottom() + geometry.bounds.getY()));
        // Columns, the centre line and the live-edge marker all lie on the plot.
        return geometry.plotArea.getSmallestIntegerContainer().expanded (2);
    }

    void MonsteraWaveformRenderer::paint (juce::Graphics& g, const ReplayWaveformRenderState& state)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        const auto& geometry = state.geometry;
        const auto* pictures = art();
        // Set on every paint, so the flag clears on the first paint that has art.
        paintedWithoutArt = pictures == nullptr;

        if (pictures != nullptr)
            paintBackdrop (g, geometry, *pictures);

        // Everything on the plot is clipped to the rounded track. Grid lines, the selection band
        // and the edge marker run its full height into the rounded corners and get the track's
        // shape as clip; the columns (at most 0.35 of the plot height from the middle), the
        // centre line and the message never reach the corners, so the plot's rectangle is the
        // same clip for them, and far cheaper for hundreds of columns.
        const auto shape = trackShape (geometry);
        // Each call saves the graphics state and restores it when the layers are done, so one
        // layer's clip never narrows the next.
        const auto clipped = [&g] (const auto& clip, auto&& layers)
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (clip);
            layers();
        };
        const auto plotRectangle = geometry.plotArea.getSmallestIntegerContainer();
        clipped (shape, [&] { paintGrid (g, state); });
        clipped (plotRectangle,
                 [&]
                 {
                     paintCentreLine (g, state);
                     paintColumns (g, state);
                 });
        // The order sets the stacking: the selection band tints the columns, the selected columns
        // are redrawn in their own colour over the band, and the edge marker lies over both.
        clipped (shape, [&] { paintSelectionBand (g, state); });
        clipped (plotRectangle,
                 [&]
                 {
                     paintSelectedColumns (g, state);
                     paintMessage (g, state);
                 });
        clipped (shape, [&] { paintEdgeMarker (g, state); });
        clipped (shape,
                 [&]
                 {
                     // Marks start below the vine frame, which hides the track's top edge.
                     const float s = DesignPixels::scaleFor (state.geometry.bounds.getWidth());
                     // Uses the same design scale as the theme so the trim matches the vine frame
                     // at any width.
                     const auto underTheVine = state.geometry.plotArea.withTrimmedTop (markTopBelowVine * s);
                     MarkOverlayLayer::paint (g, state.overlays, underTheVine, skinRecord().markStyle, s);
                 });

        // The frame and corner sprigs come after the live layers so the vine covers the track
        // edges; labels and the hover readout come last so the frame never hides them.
        if (pictures != nullptr)
        {
            paintFrame (g, geometry, *pictures);
            paintSelectionCorners (g, state, *pictures);
        }
        paintTimeLabels (g, state);
        paintHoverReadout (g, state);
    }

    // Layers under the waveform: the empty jungle panel, and plain dark track over the plot.
    void MonsteraWaveformRenderer::paintBackdrop (juce::Graphics& g, const WaveformGeometry& geometry,
                                                  const Art& pictures)
    {
        const auto scale = deviceScale (g);
        // The cache composes at device size; the callback scales to view coordinates, draws the
        // whole panel, then draws the plain track only inside the rounded track so the panel shows
        // in its corners.
        const auto& image = backdropCache.imageFor (
            devicePixels (g, geometry), layerKey (geometry, pictures), juce::Image::ARGB,
            [&] (juce::Graphics& ig)
            {
                ig.addTransform (juce::AffineTransform::scale (scale));
                drawSheetSection (ig, pictures.philodendron, emptyPanelSection, geometry.bounds, 1.0f);
                ig.reduceClipRegion (trackShape (geometry));
                drawSheetSection (ig, pictures.philodendron, plainTrackSection, geometry.plotArea, 1.0f);
            });
        drawComposed (g, image);
    }

    // Layers over the waveform: the vine frame laid back over the track edges, and the hanging vine.
    void MonsteraWaveformRenderer::paintFrame (juce::Graphics& g, const WaveformGeometry& geometry, const Art& pictures)
    {
        const auto scale = deviceScale (g);
        const auto& b = geometry.bounds;
        const auto& image = frameCache.imageFor (
            devicePixels (g, geometry), layerKey (geometry, pictures), juce::Image::ARGB,
            [&] (juce::Graphics& ig)
            {
                ig.addTransform (juce::AffineTransform::scale (scale));
                // Each band redraws the same panel section clipped to that band, so the composed
                // image holds only the frame strips and is transparent over the track.
                for (auto band : frameBands (b))
                {
                    juce::Graphics::ScopedSaveState clip (ig);
                    ig.reduceClipRegion (band);
                    drawSheetSection (ig, pictures.philodendron, emptyPanelSection, b, 1.0f);
                }
                drawSheetSection (ig, pictures.philodendron, hangingVineSection, hangingVineArea (b), 1.0f);
            });

        // Limits the copy to the bands and the vine's rectangle, the only pixels the composed
        // frame can cover.
        juce::RectangleList<int> frameParts;
        for (auto band : frameBands (b))
            frameParts.add (band);
        frameParts.add (hangingVineArea (b).getSmallestIntegerContainer());
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (frameParts);
        drawComposed (g, image);
    }

    // Lines fall at k = 0, step, and so on up to the whole visible seconds; 25 seconds gives step
    // 5 and lines at 0, 5 and on up to 25, each at plotLeft plus k times the plot width over 25.
    void MonsteraWaveformRenderer::paintGrid (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        const auto& geometry = state.geometry;
        const auto& p = geometry.plotArea;
        const auto visible = state.visibleSeconds;
        const auto step = gridStepFor (visible);
        const auto last = (int) visible;
        // Nothing is drawn for zero or negative spans, which also keeps the division by visible
        // seconds away from zero.
        if (last < 0 || visible <= 0.0)
            return;
        g.setColour (gridColour);
        for (double k = 0.0; k <= (double) last; k += step)
        {
            const auto x = geometry.plotLeft + (int) (k * plotWidth (geometry) / visible);
            fillVerticalLine (g, (float) x, p.getY(), p.getBottom(), 1.0f);
        }
    }

    void MonsteraWaveformRenderer::paintCentreLine (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        const auto& geometry = state.geometry;
        g.setColour (centreLineColour);
        // A 1-pixel row at the truncated centre, only across the peak columns, not the plot's
        // overhangs.
        g.fillRect (juce::Rectangle<int> (geometry.plotLeft, (int) centreY (geometry),
                                          geometry.plotRight - geometry.plotLeft, 1));
    }

    void MonsteraWaveformRenderer::paintColumns (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        if (state.peaks == nullptr || state.peaks->empty())
            return;
        const auto& geometry = state.geometry;
        const auto cy = centreY (geometry);
        const auto amplitude = amplitudeRatio * geometry.plotArea.getHeight();
        const auto& peaks = *state.peaks;
        const auto clip = g.getClipBounds();
        // Peak i is drawn at column plotLeft + i, so only peaks within the clip bounds plus 2
        // pixels are visited; a clip from 200 to 300 with plotLeft 90 visits indices 108 up to
        // 212, or the peak count if lower.
        const auto first = std::max (0, clip.getX() - geometry.plotLeft - 2);
        const auto end = std::min ((int) peaks.size(), clip.getRight() - geometry.plotLeft + 2);

        // All glow strokes are drawn before any core, so a neighbour's wider glow never covers a
        // column's core.
        g.setColour (waveformGlow);
        for (int i = first; i < end; ++i)
            if (peaks[(size_t) i].hasData)
            {
                const auto c = columnFor (peaks[(size_t) i], cy, amplitude);
                fillVerticalLine (g, (float) (geometry.plotLeft + i), c.top - glowOverhang, c.bottom + glowOverhang,
                                  glowThickness);
            }
        g.setColour (waveform);
        for (int i = first; i < end; ++i)
            if (peaks[(size_t) i].hasData)
            {
                const auto c = columnFor (peaks[(size_t) i], cy, amplitude);
                fillVerticalLine (g, (float) (geometry.plotLeft + i), c.top, c.bottom, columnThickness);
            }
    }

    void MonsteraWaveformRenderer::paintSelectionBand (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        // An empty or reversed selection draws nothing.
        if (! state.hasSelection || state.selectionEndX <= state.selectionStartX)
            return;
        const auto& geometry = state.geometry;
        const auto& p = geometry.plotArea;
        const auto startX = state.selectionStartX, endX = state.selectionEndX;

        g.setColour (coral.withAlpha (selectionFillAlpha));
        // The extra pixel of height reaches the bottom row that truncating the plot's height would
        // drop.
        g.fillRect (juce::Rectangle<int> (startX, (int) p.getY(), endX - startX, (int) p.getHeight() + 1));
        g.setColour (coralStrong);
        fillVerticalLine (g, (float) startX, p.getY(), p.getBottom(), 1.0f);
        fillVerticalLine (g, (float) endX, p.getY(), p.getBottom(), 1.0f);
    }

    void MonsteraWaveformRenderer::paintSelectedColumns (juce::Graphics& g,
                                                         const ReplayWaveformRenderState& state) const
    {
        if (! state.hasSelection || state.peaks == nullptr)
            return;
        const auto& geometry = state.geometry;
        const auto& p = geometry.plotArea;
        const auto startX = state.selectionStartX, endX = state.selectionEndX;
        const auto& peaks = *state.peaks;
        const auto cy = centreY (geometry);
        const auto amplitude = amplitudeRatio * p.getHeight();
        g.setColour (selectedColumnColour);
        // Walks selected pixel columns and maps each back to a peak index; columns before the plot
        // or past the last peak, and peaks without data, are skipped.
        for (int x = startX; x < endX; ++x)
        {
            const auto i = x - geometry.plotLeft;
            if (i < 0 || i >= (int) peaks.size() || ! peaks[(size_t) i].hasData)
                continue;
            const auto c = columnFor (peaks[(size_t) i], cy, amplitude);
            fillVerticalLine (g, (float) x, c.top, c.bottom, selectedColumnThickness);
        }
    }

    void MonsteraWaveformRenderer::paintMessage (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        const auto& geometry = state.geometry;
        // The paused label wins over every other message and shows even after audio has arrived.
        if (state.capturePaused)
        {
            drawText (g, "PAUSED",
                      { geometry.plotLeft + pausedLeft, (int) geometry.plotArea.getY() + pausedTop, pausedWidth,
                        pausedHeight },
                      juce::Justification::centredLeft, pausedColour, pausedFontHeight);
            return;
        }
        if (state.audioReceived)
            return;
        // Without audio yet, a capture failure chooses the permission text over the listening
        // text.
        const auto text = state.captureFailed ? "SYSTEM AUDIO NEEDS PERMISSION" : "ALWAYS LISTENING...";
        drawText (g, text,
                  { geometry.plotLeft, (int) centreY (geometry) - messageHalfHeight, plotWidth (geometry),
                    2 * messageHalfHeight },
                  juce::Justification::centred, cream, messageFontHeight);
    }

    void MonsteraWaveformRenderer::paintEdgeMarker (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        const auto& geometry = state.geometry;
        g.setColour (state.atLiveEdge ? liveEdgeColour : leafLight);
        // The marker sits on the right end at the live edge and on the left end otherwise.
        const auto x = state.atLiveEdge ? geometry.plotRight : geometry.plotLeft;
        fillVerticalLine (g, (float) x, geometry.plotArea.getY(), geometry.plotArea.getBottom(), 1.0f);
    }

    void MonsteraWaveformRenderer::paintSelectionCorners (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                          const Art& pictures) const
    {
        if (! state.hasSelection)
            return;
        const auto& p = state.geometry.plotArea;
        const auto half = cornerSize * 0.5f;
        // Each 22-pixel sprig is centred on one corner of the selection band: start and end, top
        // and bottom of the plot.
        const juce::Point<float> corners[] = {
            { (float) state.selectionStartX - half, p.getY() - half },
            { (float) state.selectionStartX - half, p.getBottom() - half },
            { (float) state.selectionEndX - half, p.getY() - half },
            { (float) state.selectionEndX - half, p.getBottom() - half },
        };
        for (auto corner : corners)
            drawSheetSection (g, pictures.mainSheet, artSourceBounds (ArtAsset::selectionCorner),
                              { corner.x, corner.y, cornerSize, cornerSize }, 1.0f);
    }

    void MonsteraWaveformRenderer::paintTimeLabels (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        const auto& geometry = state.geometry;
        const auto visible = state.visibleSeconds;
        const auto last = (int) visible;
        const auto top = (int) geometry.bounds.getBottom() + 1;
        if (visible > 0.0)
            for (double k = 0.0; k < (double) last; k += gridStepFor (visible))
            {
                // Every label after the first is moved 12 pixels left so it sits over its grid
                // line rather than starting on it.
                const auto x =
                    geometry.plotLeft + (int) (k * plotWidth (geometry) / visible) - (k > 0.0 ? labelNudge : 0);
                drawText (g, juce::String ((int) (k - visible)) + "s", { x, top, labelWidth, labelHeight },
                          juce::Justification::centredLeft, ink, labelFontHeight);
            }
        drawText (g, state.atLiveEdge ? "NOW" : "HISTORY",
                  { geometry.plotRight - liveLabelWidth, top, liveLabelWidth, labelHeight },
                  juce::Justification::centredRight, ink, labelFontHeight);
    }

    void MonsteraWaveformRenderer::paintHoverReadout (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        const auto& geometry = state.geometry;
        // The readout shows only while the hover position is over the peak columns.
        if (state.hoverX < geometry.plotLeft || state.hoverX > geometry.plotRight)
            return;
        // The anchor is held between 38 and 8 pixels short of plotRight, so the 62-pixel box stays
        // in view; hover at 20 puts the box from 7 to 69.
        const auto anchor = (float) (state.hoverX < hoverMinimumAnchor
                                         ? hoverMinimumAnchor
                                         : std::min (state.hoverX, geometry.plotRight - hoverRightMargin));
        const juce::Rectangle<float> box { anchor - hoverHalfWidth, hoverTop, hoverWidth, hoverHeight };
        g.setColour (trackDark.withAlpha (hoverFillAlpha));
        g.fillPath (createPixelBubblePath (box, false));
        // Negative hover times show as 0.00s; the value has two decimals.
        drawText (g, juce::String (std::max (0.0, state.hoverSeconds), 2) + "s",
                  { juce::roundToInt (box.getX()), (int) hoverTop, (int) hoverWidth, (int) hoverHeight },
                  juce::Justification::centred, cream, hoverFontHeight);
    }

    //==============================================================================
    const SkinRecord& skinRecord()
    {
        // Built once on the first call as a function-local static, and every later call returns
        // the same record.
        static const SkinRecord record = []
        {
            SkinRecord r;
            r.id = SkinId::monstera;
            r.stableKey = "monstera";
            r.displayName = "MONSTERA";
            r.designSize = { DesignPixels::width, designHeight };
            r.layout = { waveformArea, characterArea, dragArea, resizeArea };
            r.create = SkinRecord::factoryOf<MonsteraSkin>;
            r.markStyle = { cream, leafLight.withAlpha (savedShadeAlpha), cream, ink.withAlpha (markLabelAlpha) };
            return r;
        }();
        return record;
    }

    MonsteraSkin::MonsteraSkin() : SkinDefinition (skinRecord()) {}

    MonsteraSkin::MonsteraSkin (const Art& artForTesting) : SkinDefinition (skinRecord()), testArt (&artForTesting) {}

    std::unique_ptr<WaveformSkinRenderer> MonsteraSkin::createWaveformRenderer() const
    {
        JUCE_ASSERT_MESSAGE_THREAD
        prepareArt();
        // testArt may be null, in which case the renderer draws from readyArt().
        return std::make_unique<MonsteraWaveformRenderer> (testArt);
    }

    std::unique_ptr<SkinDecorationComponent> MonsteraSkin::createDecoration() const
    {
        JUCE_ASSERT_MESSAGE_THREAD
        prepareArt();
        // The decoration takes the test pictures only when they were given; otherwise it uses its
        // default construction.
        if (testArt != nullptr)
            return std::make_unique<MonsteraCharacterComponent> (*testArt);
        return std::make_unique<MonsteraCharacterComponent>();
    }

    namespace
    {
        // A 330 by 36 design-pixel bubble centred on the bounds, whose top is 40 scaled pixels
        // above the bottom; s = 1 and width 1048 give x 359.
        juce::Rectangle<float> statusBubbleArea (juce::Rectangle<int> bounds)
        {
            const auto s = DesignPixels::scaleFor (bounds.getWidth());
            const auto cx = (float) (bounds.getX() + bounds.getWidth() / 2);
            const auto bottom = (float) bounds.getBottom();
            return { cx - statusHalfWidth * s, bottom - statusBottomOffset * s, statusWidth * s, statusHeight * s };
        }
    }

    float MonsteraSkin::statusFontHeight (juce::Rectangle<int> localBounds)
    {
        const auto s = DesignPixels::scaleFor (localBounds.getWidth());
        return std::max (statusFontRatio * s, minimumStatusFont);
    }

    juce::Rectangle<int> MonsteraSkin::statusTextArea (juce::Rectangle<int> localBounds)
    {
        const auto s = DesignPixels::scaleFor (localBounds.getWidth());
        // The padding is truncated, and any value under 4 becomes 3; s = 0.3 gives 2, which
        // becomes 3.
        auto pad = (int) (statusPadRatio * s);
        if (pad < minimumStatusPad)
            pad = narrowStatusPad;
        const auto r = statusBubbleArea (localBounds);
        const auto rounded = roundedRect (r.getX(), r.getY(), r.getWidth(), r.getHeight());
        // The text sits 2 pixels inside the bubble's top and bottom and pad pixels inside its
        // sides, with sizes clamped at zero.
        return { rounded.getX() + pad, rounded.getY() + 2, std::max (0, rounded.getWidth() - 2 * pad),
                 std::max (0, rounded.getHeight() - 4) };
    }

    void MonsteraSkin::paintStatus (juce::Graphics& g, juce::Rectangle<int> localBounds, const juce::String& statusText,
                                    bool hasSelection) const
    {
        // The quiet status shows no bubble unless a selection exists.
        if (! hasSelection && statusText == quietStatus)
            return;

        const auto bubble = createPixelBubblePath (statusBubbleArea (localBounds), true);
        g.setColour (trackDark.withAlpha (statusFillAlpha));
        g.fillPath (bubble);
        g.setColour (leaf.withAlpha (statusOutlineAlpha));
        g.strokePath (bubble, juce::PathStrokeType (statusOutlineThickness));

        g.setColour (cream);
        g.setFont (pixelFont (statusFontHeight (localBounds), true));
        // Text may wrap to two lines; the zero minimum horizontal scale is passed as is to
        // drawFittedText.
        g.drawFittedText (statusText, statusTextArea (localBounds), juce::Justification::centred, statusMaximumLines,
                          0.0f);
    }

    void MonsteraSkin::paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const
    {
        const auto right = handleBounds.getRight(), bottom = handleBounds.getBottom();
        g.setColour (cream.withAlpha (gripAlpha));
        const auto thickness = std::max (gripThicknessRatio * scale, minimumGripThickness);
        // Two diagonal strokes at the bottom-right corner; at scale 1 the second runs from 7
        // pixels left of the right edge to 7 pixels above the bottom.
        for (auto d : { 0.0f, gripSecondStroke * scale })
            g.drawLine (right - 2.0f - d, bottom - 1.0f, right - 1.0f, bottom - 2.0f - d, thickness);
    }
} // namespace monstera
