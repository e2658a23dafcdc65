/*
 * Paints the Repair Mouse skin: a workshop picture whose glass tube shows the recent waveform,
 * with a brass gauge, blinking eyes, sparks and a sketch book that exports the selection.
 * skinRecord() holds the layout, control and mark style that both the skin and its renderer read,
 * and RepairMouseSkin hands its asset source to each renderer it creates. paint() draws back to
 * front in view pixels, multiplying every design value by s, which comes from the view width. The
 * needle, blink and sparks are pure functions of clock time in seconds and freeze or vanish while
 * capture is paused, while the artwork is composed once per device size and then copied.
 */
#include "skins/RepairMouseSkin.h"
#include "skins/kit/MarkOverlayLayer.h"

#include <cmath>

namespace repairmouse
{
    namespace
    {
        namespace palette
        {
            const juce::Colour brassDark { 0xFF3C2714 };
            const juce::Colour brass { 0xFFA97831 };
            const juce::Colour brassLight { 0xFFE2BC66 };
            const juce::Colour glass { 0xFF111A1D };
            const juce::Colour cyan { 0xFF65EEE4 };
            const juce::Colour blue { 0xFF5797FF };
            const juce::Colour violet { 0xFFA94CFF };
            const juce::Colour pink { 0xFFFF6488 };
            const juce::Colour paper { 0xFFE4CEA0 };
            const juce::Colour gaugeFace { 0xFFE9D8AD };
            const juce::Colour needle { 0xFF9C281D };
        }

        // Design size and rectangles (design pixels).
        constexpr int designHeight = 447;
        // The full design canvas, anchored at the origin; it is the geometry bounds and the area
        // the artwork is stretched into.
        const juce::Rectangle<int> wholeSkin { 0, 0, DesignPixels::width, designHeight };
        const juce::Rectangle<int> noDecoration { 0, 0, 1, 1 };
        const juce::Rectangle<int> dragHandle { 842, 70, 256, 156 }; // over the mouse's head and shoulders
        const juce::Rectangle<int> resizeHandle { 1128, 413, 24, 24 };
        const juce::Rectangle<int> sketchBook { 565, 337, 181, 84 }; // exports the selection
        // The glass tube: the plot area reported to the view and, with tubeCorner, the rounded
        // clip for glass, grid and waveform.
        const juce::Rectangle<float> tube { 218.0f, 177.0f, 535.0f, 130.0f };
        constexpr float savedShadeAlpha = 0.2f; // marks' style: spans already saved
        constexpr float markLabelAlpha = 0.9f;
        constexpr float tubeCorner = 15.0f;
        // Waveform columns run from plotLeftColumn up to but not including plotRightColumn, 11
        // design pixels inside each end of the tube.
        constexpr float plotLeftColumn = 229.0f;
        constexpr float plotRightColumn = 742.0f;
        // The artwork rectangle (1488, 322, 146, 83) times 1160 / 2021.
        const juce::Rectangle<float> blinkArea { 854.0723f, 184.8194f, 83.8001f, 47.6398f };
        const juce::Rectangle<float> leftLabel { 218.0f, 309.0f, 50.0f, 16.0f };
        const juce::Rectangle<float> rightLabel { 700.0f, 309.0f, 52.0f, 16.0f };
        const juce::Rectangle<float> readoutBox { 420.0f, 326.0f, 260.0f, 23.0f };
        const juce::Rectangle<float> warningArea { 390.0f, 142.0f, 280.0f, 22.0f };

        // Glass, grid and centre line.
        constexpr float glassTopAlpha = 0.3f, glassBottomAlpha = 0.02f;
        constexpr float gridAlpha = 0.055f;
        // k runs 0, 10, ..., 60, so seven lines are drawn, the first at plotLeft and the last at
        // plotRight.
        constexpr int gridSteps = 60, gridEvery = 10;
        constexpr float gridInset = 9.0f;
        constexpr float centreLineAlpha = 0.18f;

        // Waveform.
        constexpr float waveformAmplitude = 0.38f; // of the plot height
        // Fractions of the tube length where the colour ramp moves from cyan-to-blue to
        // blue-to-violet and then to violet-to-pink.
        constexpr float blueFrom = 0.35f, violetFrom = 0.7f;
        constexpr float coreAlpha = 0.9f, glowAlpha = 0.17f;
        constexpr float selectedCoreAlpha = 0.98f, selectedGlowAlpha = 0.24f;
        constexpr float coreThickness = 1.15f, glowThickness = 2.8f, glowOverhang = 2.0f;

        // Selection band and brass handles.
        constexpr float bandStartAlpha = 0.18f, bandEndAlpha = 0.24f;
        // Each handle is the plot height plus handleOverhang tall, so at s = 1 it reaches 9 pixels
        // above and below the 130-pixel tube.
        constexpr float handleOverhang = 18.0f, handleHalfWidth = 5.0f, handleCorner = 2.0f;
        constexpr float handleShadowOffset = 1.5f, handleShadowAlpha = 0.88f;
        constexpr float handleOutlineInset = 1.5f, handleOutlineAlpha = 0.88f;
        constexpr float handleDotRadius = 2.2f, handleDotAlpha = 0.9f;

        // Gauge.
        const juce::Point<float> gaugeCentre { 101.7f, 161.7f };
        constexpr float gaugeRadius = 31.0f;
        constexpr float rimAlpha = 0.72f, rimThickness = 1.2f;
        constexpr float tickAlpha = 0.88f, tickThickness = 1.25f, tickInner = 7.0f, tickOuter = 2.5f;
        // Tick angles turn clockwise from straight up: the nine ticks run from -42 degrees to -42
        // + 8 x 33 = 222 degrees.
        constexpr float tickFirstDegrees = -42.0f, tickStepDegrees = 33.0f;
        constexpr int tickCount = 9;
        // Radians from the +x axis with y pointing down, so the resting needle points almost
        // straight up.
        constexpr double needleRest = -1.58;
        // Two sines added to the rest angle; together they swing the needle at most 0.36 + 0.075 =
        // 0.435 radians either way.
        constexpr double swayAmplitude = 0.36, swayRate = 1.37, jitterAmplitude = 0.075, jitterRate = 3.9;
        constexpr float needleThickness = 2.0f, needleShortening = 8.0f, hubRadius = 3.0f;

        // Blink.
        constexpr double blinkPeriod = 5.7, blinkOffset = 0.65, blinkLength = 0.32;

        // Labels and readout.
        constexpr float labelFontHeight = 8.5f;
        constexpr float labelAlpha = 0.78f;
        constexpr float readoutFillAlpha = 0.72f, readoutOutlineAlpha = 0.82f, readoutCorner = 5.0f;
        constexpr int readoutInsetX = 4, readoutInsetY = 1;

        // Sparks.
        constexpr double sparkPeriod = 6.2;
        // Seconds into each spark period: flash before 0.12, burst before 0.25, embers before
        // 0.48, then nothing until the period ends.
        constexpr double flashUntil = 0.12, burstUntil = 0.25, embersUntil = 0.48;
        // The spark moves to the next of these points each period, wrapping after the third.
        const juce::Point<float> sparkPoints[] { { 806.0f, 179.0f }, { 622.0f, 139.0f }, { 358.0f, 140.0f } };
        constexpr int sparkPointCount = 3;
        constexpr float sparkThickness = 1.05f;

        // Resize grip.
        constexpr float gripDiscAlpha = 0.86f, gripStrokeAlpha = 0.82f;

        // Rounds x, y, width and height each on its own, so the labels land on whole pixels.
        juce::Rectangle<int> roundedScaled (juce::Rectangle<float> r, float s)
        {
            return { juce::roundToInt (r.getX() * s), juce::roundToInt (r.getY() * s),
                     juce::roundToInt (r.getWidth() * s), juce::roundToInt (r.getHeight() * s) };
        }

        /** The inside of the tube: everything the glass, grid and waveform may cover. Allocates a path. */
        juce::Path tubeClip (float s)
        {
            juce::Path clip;
            clip.addRoundedRectangle (DesignPixels::scaled (tube, s), tubeCorner * s);
            return clip;
        }

        float centreY (const WaveformGeometry& geometry)
        {
            return geometry.plotArea.getY() + geometry.plotArea.getHeight() / 2.0f;
        }
        int plotWidth (const WaveformGeometry& geometry)
        {
            // Never below 1, so the grid and the colour ramp can divide by it even when the plot
            // has no columns.
            return juce::jmax (geometry.plotRight - geometry.plotLeft, 1);
        }

        bool selectionIsVisible (const ReplayWaveformRenderState& state)
        {
            // A selection with no width counts as not visible: no band, handles or white waveform,
            // though the readout still shows.
            return state.hasSelection && state.selectionEndX > state.selectionStartX;
        }

        /** The waveform's colour at position u (0 oldest, 1 newest) along the tube. */
        juce::Colour rampColour (float u)
        {
            // Worked example: u = 0.5 falls in the middle segment, (0.5 - 0.35) / 0.35, about 0.43
            // of the way from blue to violet.
            if (u < blueFrom)
                return palette::cyan.interpolatedWith (palette::blue, u / blueFrom);
            if (u < violetFrom)
                return palette::blue.interpolatedWith (palette::violet, (u - blueFrom) / (violetFrom - blueFrom));
            return palette::violet.interpolatedWith (palette::pink, (u - violetFrom) / (1.0f - violetFrom));
        }

        /** What a vertical line of this thickness from y1 to y2 covers, without building a path. */
        void fillVerticalStroke (juce::Graphics& g, float x, float y1, float y2, float thickness)
        {
            // A rectangle thickness wide, centred on x, spanning the two ends in either order,
            // with square ends.
            g.fillRect (
                juce::Rectangle<float> (x - thickness * 0.5f, juce::jmin (y1, y2), thickness, std::abs (y2 - y1)));
        }

        void line (juce::Graphics& g, juce::Colour colour, float alpha, float x1, float y1, float x2, float y2,
                   float thickness)
        {
            g.setColour (colour.withAlpha (alpha));
            g.drawLine (x1, y1, x2, y2, thickness);
        }

        void dot (juce::Graphics& g, juce::Colour colour, float alpha, float x, float y, float size)
        {
            g.setColour (colour.withAlpha (alpha));
            g.fillEllipse (x, y, size, size);
        }
    }

    //==============================================================================
    const SkinRecord& skinRecord()
    {
        // Built once on first call and returned by reference after; the skin, the renderer and the
        // mark overlay all read this one record.
        static const SkinRecord record = []
        {
            SkinRecord r;
            r.id = SkinId::repairMouse;
            r.stableKey = "repairmouse";
            r.displayName = "REPAIR MOUSE";
            r.designSize = { DesignPixels::width, designHeight };
            // The whole canvas, a 1x1 rectangle, the drag area over the mouse and the resize grip,
            // in the order the layout takes them.
            r.layout = { wholeSkin, noDecoration, dragHandle, resizeHandle };
            // The sketch book is the only control and triggers the selection export.
            r.controls = { { SkinControlAction::exportSelection, sketchBook, true, false } };
            r.create = SkinRecord::factoryOf<RepairMouseSkin>;
            // Passed to MarkOverlayLayer::paint on every renderer paint; spans already saved are
            // shaded in a faint cyan.
            r.markStyle = { palette::brassLight, palette::cyan.withAlpha (savedShadeAlpha), palette::paper,
                            palette::brassDark.withAlpha (markLabelAlpha) };
            return r;
        }();
        return record;
    }

    // Both constructors use the same record; they differ only in where the images come from.
    RepairMouseSkin::RepairMouseSkin() : SkinDefinition (skinRecord()) {}

    RepairMouseSkin::RepairMouseSkin (const RepairMouseAssets& assetsForTesting)
        : SkinDefinition (skinRecord()), assets (assetsForTesting)
    {
    }

    std::unique_ptr<WaveformSkinRenderer> RepairMouseSkin::createWaveformRenderer() const
    {
        // The renderer gets this skin's asset source, so images given for tests reach it too.
        JUCE_ASSERT_MESSAGE_THREAD
        return std::make_unique<RepairMouseWaveformRenderer> (assets);
    }

    void RepairMouseSkin::paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float s) const
    {
        const auto right = handleBounds.getRight();
        const auto bottom = handleBounds.getBottom();
        g.setColour (palette::brassDark.withAlpha (gripDiscAlpha));
        // The brass disc is 11s wide and sits 2s in from the handle's right and bottom edges.
        g.fillEllipse (right - 13.0f * s, bottom - 13.0f * s, 11.0f * s, 11.0f * s);

        // At least one pixel thick so the grip stays visible when the skin is drawn small.
        const auto thickness = juce::jmax (s, 1.0f);
        g.setColour (palette::brassLight.withAlpha (gripStrokeAlpha));
        // Each stroke runs from (right - length*s, bottom - s) to (right - s, bottom - length*s);
        // lengths 2, 6 and 10 give three parallel diagonals, the longest furthest from the corner.
        for (auto length : { 2.0f, 6.0f, 10.0f })
            g.drawLine (right - length * s, bottom - s, right - s, bottom - length * s, thickness);
    }

    //==============================================================================
    RepairMouseWaveformRenderer::RepairMouseWaveformRenderer (const RepairMouseAssets& assetsForTesting)
        : assets (assetsForTesting)
    {
    }

    RepairMouseWaveformRenderer::RepairMouseWaveformRenderer (SkinAssetSource<RepairMouseAssets> source)
        : assets (source)
    {
    }

    void RepairMouseWaveformRenderer::setClockForTesting (std::function<double()> newClock)
    {
        clock.setForTesting (std::move (newClock));
    }

    WaveformGeometry RepairMouseWaveformRenderer::geometryFor (juce::Rectangle<int> bounds) const
    {
        // Everything is scaled from the design rectangles, and the bounds start at the origin
        // whatever the given rectangle's position; for s = 2 the plot columns run from 458 to
        // 1484, 1026 of them.
        const float s = DesignPixels::scaleFor (bounds.getWidth());
        WaveformGeometry geometry;
        geometry.bounds = DesignPixels::scaled (wholeSkin, s);
        geometry.plotArea = DesignPixels::scaled (tube, s);
        geometry.plotLeft = juce::roundToInt (plotLeftColumn * s);
        geometry.plotRight = juce::roundToInt (plotRightColumn * s);
        geometry.restrictToPlotArea = false;
        return geometry;
    }

    float RepairMouseWaveformRenderer::needleAngle (double t, bool paused)
    {
        // Paused, the needle stops at rest; running, both sines are zero at t = 0, so it also
        // starts from rest.
        if (paused)
            return (float) needleRest;
        return (float) (swayAmplitude * std::sin (swayRate * t) + jitterAmplitude * std::sin (jitterRate * t)
                        + needleRest);
    }

    bool RepairMouseWaveformRenderer::isBlinking (double t, bool paused)
    {
        // Paused, the eyes stay open.
        return ! paused && std::fmod (t + blinkOffset, blinkPeriod) <= blinkLength;
    }

    std::optional<RepairMouseWaveformRenderer::Spark> RepairMouseWaveformRenderer::sparkAt (double t, bool paused)
    {
        if (paused)
            return std::nullopt;
        // p is the phase within the current period and period its index; with t = 12.5, period is
        // 2 and p is 0.1, so point 2 shows its flash, stage 0.
        const auto p = std::fmod (t, sparkPeriod);
        if (p >= embersUntil)
            return std::nullopt;
        const auto period = (long long) std::floor (t / sparkPeriod);
        // % gives a negative remainder for negative t; adding the count and taking % again keeps
        // the index in 0..2.
        const auto point = (int) (((period % sparkPointCount) + sparkPointCount) % sparkPointCount);
        return Spark { point, p < flashUntil ? 0 : (p < burstUntil ? 1 : 2) };
    }

    juce::Point<float> RepairMouseWaveformRenderer::sparkPoint (int index)
    {
        // Out-of-range indices are clamped to the first or last point.
        return sparkPoints[juce::jlimit (0, sparkPointCount - 1, index)];
    }

    juce::String RepairMouseWaveformRenderer::selectionReadout (const ReplayWaveformRenderState& state)
    {
        // E.g. start 1.2, end 3.4 and duration 2.2 give "1.20s  -  3.40s    2.20s".
        return juce::String (state.selectionStartSeconds, 2) + "s  -  " + juce::String (state.selectionEndSeconds, 2)
            + "s    " + juce::String (state.selectionDurationSeconds, 2) + "s";
    }

    void RepairMouseWaveformRenderer::paint (juce::Graphics& g, const ReplayWaveformRenderState& state)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        const float s = DesignPixels::scaleFor (state.geometry.bounds.getWidth());
        // The clock is in milliseconds; the animations work in seconds.
        const double t = clock.nowMilliseconds() / 1000.0;
        // A zero-width view paints nothing.
        if (s <= 0.0f)
            return;

        // Back to front: the artwork first, the sparks last over everything.
        paintArtwork (g, s);
        paintTube (g, state, s);
        paintSelectionHandles (g, state, s);
        // Marks go above the tube and handles but below the gauge, labels and readout.
        MarkOverlayLayer::paint (g, state.overlays, state.geometry.plotArea, skinRecord().markStyle, s);
        paintGauge (g, state, s, t);
        paintBlink (g, state, s, t);
        paintLabels (g, state, s);
        paintReadout (g, state, s);
        paintPermissionWarning (g, state, s);
        paintSparks (g, state, s, t);
    }

    void RepairMouseWaveformRenderer::paintArtwork (juce::Graphics& g, float s)
    {
        // The tail lies behind the base; both are stretched with the crisp low-quality scaling
        // once per size, then copied.
        const auto deviceScale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto deviceArea = DesignPixels::scaled (wholeSkin, s * deviceScale);
        // The cache image is the scaled canvas in device pixels, rounded up; at s x deviceScale =
        // 2 it is twice the design size.
        const juce::Point<int> size ((int) std::ceil (deviceArea.getWidth()), (int) std::ceil (deviceArea.getHeight()));
        const auto& images = assets.get();
        // Tail first so the base covers it; an image that failed to decode is skipped and the
        // other is still drawn.
        const auto& composed = artworkCache.imageFor (
            size, {}, juce::Image::ARGB,
            [&] (juce::Graphics& cache)
            {
                cache.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                for (const auto* picture : { &images.tail, &images.base })
                    if (picture->isValid())
                        cache.drawImage (*picture, deviceArea, juce::RectanglePlacement::stretchToFit);
            });
        // If the cache holds no image the artwork is left out, and the rest of the skin still
        // paints.
        if (! composed.isValid())
            return;

        juce::Graphics::ScopedSaveState saved (g);
        // Full opacity whatever the caller set, restored with the saved state.
        g.setOpacity (1.0f);
        // At device scale 1 the cache is copied pixel for pixel; otherwise it is shrunk back by 1
        // / deviceScale so one cache pixel lands on one device pixel.
        if (deviceScale == 1.0f)
            g.drawImageAt (composed, 0, 0);
        else
            g.drawImageTransformed (composed, juce::AffineTransform::scale (1.0f / deviceScale));
    }

    void RepairMouseWaveformRenderer::paintTube (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                 float s) const
    {
        const auto& geometry = state.geometry;
        const auto area = geometry.plotArea;
        const auto cy = centreY (geometry);
        const auto w = plotWidth (geometry);

        {
            juce::Graphics::ScopedSaveState saved (g);
            // Glass, grid and centre line are clipped to the rounded tube; the scope restores the
            // clip before the waveform, which does its own clipping.
            g.reduceClipRegion (tubeClip (s));

            // Glass.
            g.setGradientFill (juce::ColourGradient::vertical (palette::glass.withAlpha (glassTopAlpha), area.getY(),
                                                               juce::Colours::black.withAlpha (glassBottomAlpha),
                                                               area.getBottom()));
            g.fillRect (area);

            // Grid: one faint brass line every sixth of the tube.
            g.setColour (palette::brassLight.withAlpha (gridAlpha));
            const auto gridTop = area.getY() + gridInset * s;
            const auto gridBottom = area.getBottom() - gridInset * s;
            for (int k = 0; k <= gridSteps; k += gridEvery)
            {
                // With plotLeft 229 and w = 513 at s = 1, k = 20 gives 229 + round(171) = 400 and
                // k = 60 gives 742, the right end.
                const auto x = geometry.plotLeft + juce::roundToInt ((float) (k * w) / (float) gridSteps);
                // One pixel wide, inset 9s from top and bottom; the height is never negative.
                g.fillRect (juce::Rectangle<float> ((float) x, gridTop, 1.0f, juce::jmax (0.0f, gridBottom - gridTop)));
            }

            // Centre line, cyan to pink.
            g.setGradientFill (juce::ColourGradient (
                palette::cyan.withAlpha (centreLineAlpha), (float) geometry.plotLeft, cy,
                palette::pink.withAlpha (centreLineAlpha), (float) geometry.plotRight, cy, false));
            // A horizontal band s tall, at least 1, centred on the middle of the plot.
            g.fillRect (
                juce::Rectangle<float> ((float) geometry.plotLeft, cy - 0.5f * s, (float) w, juce::jmax (s, 1.0f)));
        }

        // The whole trace first, then the band over it, then the selected columns again in white
        // on top of the band.
        paintWaveform (g, state, s, false);
        if (selectionIsVisible (state))
        {
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (tubeClip (s));
                const auto startX = (float) state.selectionStartX, endX = (float) state.selectionEndX;
                g.setGradientFill (juce::ColourGradient (palette::cyan.withAlpha (bandStartAlpha), startX, cy,
                                                         palette::pink.withAlpha (bandEndAlpha), endX, cy, false));
                // Spans the selection across the full plot height, clipped to the tube.
                g.fillRect (juce::Rectangle<float> (startX, area.getY(), endX - startX, area.getHeight()));
            }
            paintWaveform (g, state, s, true);
        }
    }

    void RepairMouseWaveformRenderer::paintWaveform (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                                     bool selectedOnly) const
    {
        // Without peak data the tube shows only glass, grid and band.
        if (state.peaks == nullptr)
            return;

        const auto& geometry = state.geometry;
        auto first = geometry.plotLeft, end = geometry.plotRight;
        if (selectedOnly)
        {
            // The white pass covers only selected columns inside the plot; a selection wholly
            // outside it draws nothing.
            first = juce::jlimit (geometry.plotLeft, geometry.plotRight, state.selectionStartX);
            end = juce::jlimit (geometry.plotLeft, geometry.plotRight, state.selectionEndX);
        }
        if (end <= first)
            return;

        // The tube's rounded clip only bites near its ends: columns whose glow lies wholly
        // between the rounded corners are drawn unclipped, which is far faster and gives the
        // same pixels. Left to right, as if the whole range were drawn clipped.
        const auto halfGlow = 0.5f * juce::jmax (glowThickness * s, 1.0f);
        // Worked at s = 1: halfGlow is 1.4, so straightFrom = ceil(233 + 1.4) = 235 and straightTo
        // = floor(738 - 1.4) + 1 = 737; columns 229 to 234 and 737 to 741 are clipped, 235 to 736
        // are not.
        const auto straightFrom =
            juce::jlimit (first, end, (int) std::ceil ((tube.getX() + tubeCorner) * s + halfGlow));
        const auto straightTo =
            juce::jlimit (straightFrom, end, (int) std::floor ((tube.getRight() - tubeCorner) * s - halfGlow) + 1);
        // Saves and restores the graphics state around each end so the clip never reaches the
        // middle run; an empty range does nothing.
        const auto clippedColumns = [&] (int from, int to)
        {
            if (to <= from)
                return;
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (tubeClip (s));
            paintColumns (g, state, s, selectedOnly, from, to);
        };
        clippedColumns (first, straightFrom);
        paintColumns (g, state, s, selectedOnly, straightFrom, straightTo);
        clippedColumns (straightTo, end);
    }

    void RepairMouseWaveformRenderer::paintColumns (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                                    bool selectedOnly, int firstX, int endX) const
    {
        const auto& geometry = state.geometry;
        const auto& peaks = *state.peaks;
        const auto cy = centreY (geometry);
        const auto amplitude = waveformAmplitude * geometry.plotArea.getHeight();
        const auto w = (float) plotWidth (geometry);
        const auto core = juce::jmax (coreThickness * s, 1.0f);
        const auto glow = juce::jmax (glowThickness * s, 1.0f);
        const auto overhang = glowOverhang * s;

        for (int x = firstX; x < endX; ++x)
        {
            // Column x reads the peak at its offset from plotLeft; columns past the end of the
            // data or without data are left empty.
            const auto i = (size_t) (x - geometry.plotLeft);
            if (i >= peaks.size() || ! peaks[i].hasData)
                continue;
            // Peaks are clamped to plus or minus 1 and y grows downward, so a positive maximum
            // rises above the centre; with a 130-pixel plot a maximum of 0.5 sits 0.5 x 0.38 x 130
            // = 24.7 pixels above it.
            const auto yTop = cy - juce::jlimit (-1.0f, 1.0f, peaks[i].maximum) * amplitude;
            const auto yBottom = cy - juce::jlimit (-1.0f, 1.0f, peaks[i].minimum) * amplitude;
            // The ramp follows the column's place across the plot; the selected pass uses white
            // instead.
            const auto colour = selectedOnly ? juce::Colours::white : rampColour ((float) (x - geometry.plotLeft) / w);

            // The thin core, then the wider, fainter glow stretched by the overhang at both ends.
            g.setColour (colour.withAlpha (selectedOnly ? selectedCoreAlpha : coreAlpha));
            fillVerticalStroke (g, (float) x, yTop, yBottom, core);
            g.setColour (colour.withAlpha (selectedOnly ? selectedGlowAlpha : glowAlpha));
            fillVerticalStroke (g, (float) x, yTop - overhang, yBottom + overhang, glow);
        }
    }

    void RepairMouseWaveformRenderer::paintSelectionHandles (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                             float s) const
    {
        if (! selectionIsVisible (state))
            return;

        const auto cy = centreY (state.geometry);
        // Each handle is centred on the plot's middle; h already includes the overhang.
        const auto h = state.geometry.plotArea.getHeight() + handleOverhang * s;
        for (auto edge : { state.selectionStartX, state.selectionEndX })
        {
            const auto x = (float) edge;
            const juce::Rectangle<float> handle (x - handleHalfWidth * s, cy - h / 2.0f, 2.0f * handleHalfWidth * s, h);

            g.setColour (palette::brassDark.withAlpha (handleShadowAlpha));
            // A dark copy offset down and right acts as the shadow.
            g.fillRoundedRectangle (handle.translated (handleShadowOffset * s, handleShadowOffset * s),
                                    handleCorner * s);

            // Light at top left to dark at bottom right.
            g.setGradientFill (juce::ColourGradient (palette::brassLight, handle.getTopLeft(), palette::brassDark,
                                                     handle.getBottomRight(), false));
            g.fillRoundedRectangle (handle, handleCorner * s);

            const auto inset = handleOutlineInset * s;
            // Inset on each side, with the size clamped at zero so a tiny scale gives no negative
            // rectangle.
            const juce::Rectangle<float> outline (handle.getX() + inset, handle.getY() + inset,
                                                  juce::jmax (0.0f, handle.getWidth() - 2.0f * inset),
                                                  juce::jmax (0.0f, handle.getHeight() - 2.0f * inset));
            g.setColour (palette::cyan.withAlpha (handleOutlineAlpha));
            g.drawRoundedRectangle (outline, s, juce::jmax (s, 1.0f));

            // A pink dot centred on the edge at the plot's middle.
            dot (g, palette::pink, handleDotAlpha, x - handleDotRadius * s, cy - handleDotRadius * s,
                 2.0f * handleDotRadius * s);
        }
    }

    void RepairMouseWaveformRenderer::paintGauge (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                                  double t) const
    {
        const auto gx = gaugeCentre.x * s, gy = gaugeCentre.y * s, radius = gaugeRadius * s;
        const juce::Rectangle<float> face (gx - radius, gy - radius, 2.0f * radius, 2.0f * radius);
        g.setColour (palette::gaugeFace);
        g.fillEllipse (face);
        g.setColour (palette::brassDark.withAlpha (rimAlpha));
        g.drawEllipse (face, juce::jmax (rimThickness * s, 1.0f));

        const auto tick = juce::jmax (tickThickness * s, 1.0f);
        for (int k = 0; k < tickCount; ++k)
        {
            // x uses sin and y uses -cos, so angles turn clockwise from up; each tick runs from 7s
            // to 2.5s inside the rim.
            const auto angle = juce::degreesToRadians (tickFirstDegrees + tickStepDegrees * (float) k);
            const auto inner = radius - tickInner * s, outer = radius - tickOuter * s;
            line (g, palette::brassDark, tickAlpha, gx + inner * std::sin (angle), gy - inner * std::cos (angle),
                  gx + outer * std::sin (angle), gy - outer * std::cos (angle), tick);
        }

        const auto a = needleAngle (t, state.capturePaused);
        const auto length = radius - needleShortening * s;
        // Unlike the ticks, the needle uses cos for x and sin for y, angles from the +x axis; its
        // tip stops 8s short of the rim.
        line (g, palette::needle, 1.0f, gx, gy, gx + length * std::cos (a), gy + length * std::sin (a),
              juce::jmax (needleThickness * s, 1.0f));

        // The hub is drawn last to cover the needle's base.
        g.setColour (palette::brassDark);
        g.fillEllipse (gx - hubRadius * s, gy - hubRadius * s, 2.0f * hubRadius * s, 2.0f * hubRadius * s);
    }

    void RepairMouseWaveformRenderer::paintBlink (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                                  double t) const
    {
        const auto& blink = assets->blink;
        // Nothing is drawn when not blinking, when paused, or when the blink image did not decode.
        if (! isBlinking (t, state.capturePaused) || ! blink.isValid())
            return;

        juce::Graphics::ScopedSaveState saved (g);
        // Crisp low-quality scaling, as used for the artwork cache.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.setOpacity (1.0f);
        // Stretched over the design rectangle the blink image covers in the base picture.
        g.drawImage (blink, DesignPixels::scaled (blinkArea, s), juce::RectanglePlacement::stretchToFit);
    }

    void RepairMouseWaveformRenderer::paintLabels (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                   float s) const
    {
        const auto colour = palette::paper.withAlpha (labelAlpha);
        // The right label reads "NOW" at the live edge and "HISTORY" otherwise.
        SkinText::drawLabel (g, "-60s", roundedScaled (leftLabel, s).toFloat(), juce::Justification::centredLeft,
                             colour, labelFontHeight * s, true, true);
        SkinText::drawLabel (g, state.atLiveEdge ? "NOW" : "HISTORY", roundedScaled (rightLabel, s).toFloat(),
                             juce::Justification::centredRight, colour, labelFontHeight * s, true, true);
    }

    void RepairMouseWaveformRenderer::paintReadout (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                    float s) const
    {
        // Shown for any selection, even one with no width.
        if (! state.hasSelection)
            return;

        const auto box = DesignPixels::scaled (readoutBox, s);
        g.setColour (juce::Colours::black.withAlpha (readoutFillAlpha));
        g.fillRoundedRectangle (box, readoutCorner * s);
        g.setColour (palette::brass.withAlpha (readoutOutlineAlpha));
        g.drawRoundedRectangle (box, readoutCorner * s, juce::jmax (s, 1.0f));
        // The text is fitted into the box after rounding it to whole pixels and trimming 4 pixels
        // each side and 1 at top and bottom.
        SkinText::drawFittedLabel (g, selectionReadout (state),
                                   box.toNearestInt().reduced (readoutInsetX, readoutInsetY),
                                   juce::Justification::centred, palette::paper, labelFontHeight * s, true);
    }

    void RepairMouseWaveformRenderer::paintPermissionWarning (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                              float s) const
    {
        // Shown only while capture has failed, in pink above the tube.
        if (state.captureFailed)
            SkinText::drawFittedLabel (g, "SYSTEM AUDIO NEEDS PERMISSION", roundedScaled (warningArea, s),
                                       juce::Justification::centred, palette::pink, labelFontHeight * s, true);
    }

    void RepairMouseWaveformRenderer::paintSparks (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                                   double t) const
    {
        const auto spark = sparkAt (t, state.capturePaused);
        if (! spark.has_value())
            return;

        // sparkPoint clamps the index, so the position is always one of the three points.
        const auto x = sparkPoint (spark->point).x * s, y = sparkPoint (spark->point).y * s;
        const auto th = juce::jmax (sparkThickness * s, 1.0f);
        using namespace palette;
        // Stage 0 is a small flash, stage 1 a burst of four rays with a stray dot, and anything
        // else the fading embers with lower alphas.
        switch (spark->stage)
        {
        case 0:
            line (g, brassLight, 0.78f, x - s, y, x + 2.0f * s, y - 3.0f * s, th);
            line (g, pink, 0.62f, x, y + s, x + 4.0f * s, y + 2.0f * s, th);
            dot (g, brassLight, 0.88f, x, y, juce::jmax (2.0f * s, 1.0f));
            break;
        case 1:
            line (g, brassLight, 0.9f, x - s, y - s, x - 5.0f * s, y - 5.0f * s, th);
            line (g, paper, 0.82f, x + s, y - s, x + 5.0f * s, y - 6.0f * s, th);
            line (g, pink, 0.76f, x + s, y + s, x + 6.0f * s, y + 3.0f * s, th);
            line (g, brass, 0.7f, x - s, y + s, x - 4.0f * s, y + 4.0f * s, th);
            dot (g, brassLight, 0.95f, x, y, juce::jmax (2.5f * s, 1.0f));
            dot (g, brassLight, 0.68f, x + 7.0f * s, y - 3.0f * s, juce::jmax (1.4f * s, 1.0f));
            break;
        default:
            line (g, brassLight, 0.5f, x, y, x - 3.0f * s, y - 3.0f * s, th);
            line (g, pink, 0.44f, x + s, y, x + 4.0f * s, y - 2.0f * s, th);
            dot (g, brassLight, 0.54f, x - 5.0f * s, y - 6.0f * s, juce::jmax (1.3f * s, 1.0f));
            dot (g, brassLight, 0.42f, x + 6.0f * s, y + 2.0f * s, juce::jmax (1.2f * s, 1.0f));
            break;
        }
    }
} // namespace repairmouse
