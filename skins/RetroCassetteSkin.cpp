/*
 * Builds the Retro Cassette skin: its record (id, design size, layout, four button controls, mark
 * style), the skin object that hands out renderers and paints the resize knob, and the
 * CassetteWaveformRenderer that paints each frame. Every position is a design-pixel value
 * multiplied by s, taken from DesignPixels::scaleFor of the view width. Each paint first advances
 * the two reel angles from the clock, then draws layers back to front, so later layers cover
 * earlier ones. The renderer keeps state between paints: the last paint time, both reel angles,
 * and one image cache per drawn picture. Everything runs on the message thread.
 */
#include "skins/RetroCassetteSkin.h"
#include "skins/kit/MarkOverlayLayer.h"

#include <cmath>

namespace cassette
{
    namespace
    {
        namespace palette
        {
            // ARGB values with alpha in the top byte; waveformGlow and hoverFill are the partly
            // see-through ones.
            const juce::Colour waveform { 0xFFBEC55B };
            const juce::Colour waveformGlow { 0x44DCE36D };
            const juce::Colour waveformHot { 0xFFFFC55A };
            const juce::Colour amber { 0xFFFFA516 };
            const juce::Colour timerInk { 0xFFEAD6A4 };
            const juce::Colour pausedLight { 0xFF744A29 };
            const juce::Colour errorLight { 0xFFB43E2B };
            const juce::Colour hoverFill { 0xE6221B16 };
        }

        // Design size and rectangles (design pixels).
        constexpr int designHeight = 542;
        // The full design area; geometryFor scales it into the view's bounds, and paintChassis
        // stretches the chassis over it.
        const juce::Rectangle<int> wholeSkin { 0, 0, DesignPixels::width, designHeight };
        const juce::Rectangle<int> noDecoration { 0, 0, 1, 1 };
        const juce::Rectangle<int> labelStrip { 66, 62, 820, 70 }; // drags the window
        const juce::Rectangle<int> resizeHandle { 1090, 476, 28, 28 };
        constexpr float savedShadeAlpha = 0.2f; // marks' style: spans already saved
        constexpr float cornerSize = 32.0f;     // the chassis is see-through only inside these corner squares

        // Each control is its drawn button grown by this much on every side.
        constexpr int controlMargin = 5;
        // Drawn button plates; controlAround turns each into a click area, e.g. the record button
        // (178, 405, 70 x 68) becomes (173, 400, 80 x 78).
        const juce::Rectangle<float> recordButton { 178.0f, 405.0f, 70.0f, 68.0f };
        const juce::Rectangle<float> playButton { 912.0f, 405.0f, 70.0f, 68.0f };
        const juce::Rectangle<float> exportButton { 923.0f, 78.0f, 60.0f, 58.0f };
        const juce::Rectangle<float> closeButton { 997.0f, 78.0f, 60.0f, 58.0f };

        // Spans columns 247 to 906, so its width of 659 equals plotRightColumn minus
        // plotLeftColumn.
        const juce::Rectangle<float> plot { 247.0f, 190.0f, 659.0f, 145.0f };
        constexpr float plotLeftColumn = 247.0f;
        constexpr float plotRightColumn = 906.0f;
        const juce::Rectangle<float> statusStrip { 455.0f, 424.0f, 250.0f, 37.0f };
        const juce::Rectangle<float> labelTextArea { 470.0f, 92.0f, 440.0f, 24.0f };

        // Reels: centres, drawn size, and how fast they turn (radians per second).
        const juce::Point<float> leftReelCentre { 191.0f, 256.0f };
        // The right reel turns faster than the left, so the two drift out of step.
        const juce::Point<float> rightReelCentre { 961.0f, 256.0f };
        constexpr float reelSize = 204.0f;
        constexpr double leftReelSpeed = 1.42;
        constexpr double rightReelSpeed = 1.76;
        // Caps one paint's reel step: a gap of 2 s between paints turns the reels only 0.25 s
        // worth.
        constexpr double longestStepSeconds = 0.25;

        // Plot.
        constexpr float gridAlpha = 0.16f;
        constexpr float gridInset = 6.0f;
        constexpr float centreLineAlpha = 0.32f;
        constexpr float waveformAmplitude = 0.3f; // of the plot height
        constexpr float glowOverhang = 1.5f;
        // The glow stroke is 2.2 s wide and reaches 1.5 s past each end of the core stroke.
        constexpr float glowThickness = 2.2f;

        // Selection band and its markers.
        constexpr float bandInset = 5.0f;
        constexpr float bandAlpha = 0.3f;
        constexpr float selectionAmplitude = 0.34f; // of the band height
        constexpr float capHalfWidth = 5.0f;
        constexpr float handleHalfSize = 9.0f;

        // Mechanical buttons.
        constexpr float pressedOpacity = 0.88f;
        // Used only by drawMechanicalButton for the pressed look.
        constexpr float pressedShrink = 1.2f;
        constexpr float pressedDrop = 2.0f;

        // Texts.
        constexpr float timeFontHeight = 9.0f;
        constexpr float timeAlpha = 0.74f;
        // The box is 40 x 13 design pixels, centred on a grid line, its top 15 s above the plot
        // bottom.
        constexpr float timeLabelHalfWidth = 20.0f, timeLabelHeight = 13.0f, timeLabelRise = 15.0f;
        constexpr float labelFontHeight = 11.0f;
        // Used by paintLabel when capture has failed.
        constexpr float failedTextBrightening = 0.35f;

        // Lamps: top-left corners (design pixels) and diameter.
        const float lampX[] = { 499.0f, 539.1f, 579.2f, 619.3f, 659.4f };
        constexpr float lampY = 442.2f;
        constexpr float lampDiameter = 7.0f;
        // Dims the last lamp's red while capture runs normally.
        constexpr float idleErrorDarkening = 0.65f;

        // Hover readout, just above the tape window.
        constexpr float hoverHalfWidth = 34.0f, hoverTop = 164.0f, hoverHeight = 20.0f;
        constexpr float hoverFontHeight = 10.0f;

        /** The control over a drawn button: the button grown by the margin on every side. */
        SkinControlRegion controlAround (SkinControlAction action, juce::Rectangle<float> button)
        {
            // Rounds the float button to whole pixels before growing it, so the click area has
            // integer edges.
            return { action, button.toNearestInt().expanded (controlMargin), false, false };
        }

        /** The area moved to the nearest whole pixel: a cached picture is then copied, not
        resampled, on every paint (the shift is under half a pixel). */
        juce::Rectangle<float> onWholePixels (juce::Rectangle<float> r)
        {
            // Only the position is rounded; the size stays as given.
            return r.withPosition ((float) juce::roundToInt (r.getX()), (float) juce::roundToInt (r.getY()));
        }

        /** What a line of this thickness from (x, y1) down to (x, y2) covers, without a path. */
        void fillVerticalStroke (juce::Graphics& g, float x, float y1, float y2, float thickness)
        {
            // A rectangle centred on x, so a thickness of 1 covers half a pixel on each side of x.
            g.fillRect (juce::Rectangle<float> (x - thickness * 0.5f, y1, thickness, y2 - y1));
        }

        float stepSecondsFor (double visibleSeconds)
        {
            // Above 30 s, grid lines every 10 s; above 10 s, every 5 s; otherwise every second.
            // For 12 s visible the step is 5.
            return visibleSeconds > 30.0 ? 10.0f : (visibleSeconds > 10.0 ? 5.0f : 1.0f);
        }

        /** The x of the grid line k seconds into the window. */
        int gridX (const WaveformGeometry& geometry, int k, double visibleSeconds)
        {
            // Width clamped to at least 1; k = 5, 12 visible seconds and width 659 give plotLeft +
            // 274 (274.58 truncated). k = 0 is plotLeft, the oldest edge.
            const auto w = juce::jmax (1, geometry.plotRight - geometry.plotLeft);
            return geometry.plotLeft + (int) ((double) k * (double) w / visibleSeconds);
        }

        /** The rotated reel: `image` stretched to a size x size square centred on `centre`,
        turned by `angle` in whole degrees, medium resampling. Nothing when invalid. */
        void drawRotatedImage (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre, float size,
                               double angle)
        {
            if (! image.isValid())
                return;
            // Rounding to whole degrees means angles within the same rounded degree give the same
            // transform.
            const auto turn = (float) CassetteWaveformRenderer::wholeDegreeAngle (angle);
            // Scale the image to size x size, move it so the square is centred on `centre`, then
            // turn it about that centre.
            const auto transform =
                juce::AffineTransform::scale (size / (float) image.getWidth(), size / (float) image.getHeight())
                    .translated (centre.x - size * 0.5f, centre.y - size * 0.5f)
                    .rotated (turn, centre.x, centre.y);
            // Restores the resampling quality once the reel is drawn.
            juce::Graphics::ScopedSaveState saved (g);
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImageTransformed (image, transform);
        }

        /** A button plate: up, a copy of the plate at its size; pressed, slightly see-through,
        1.2 s smaller on every side and 2 s lower. Nothing when the image is invalid. */
        void drawMechanicalButton (juce::Graphics& g, ScaledImageCache& cache, const juce::Image& image,
                                   juce::Rectangle<float> area, bool pressed, float scale)
        {
            if (! image.isValid())
                return;
            juce::Graphics::ScopedSaveState saved (g);
            if (! pressed)
            {
                // Up: the cached copy at whole-pixel position, so drawing it is a copy.
                cache.drawStretched (g, image, onWholePixels (area));
                return;
            }
            // Pressed: drawn directly at low quality, not cached. At s = 1 the record plate (178,
            // 405, 70 x 68) becomes (179.2, 408.2, 67.6 x 65.6): 1.2 in from each side, then 2
            // lower.
            const auto d = pressedShrink * scale;
            const juce::Rectangle<float> down (area.getX() + d, area.getY() + d + pressedDrop * scale,
                                               juce::jmax (0.0f, area.getWidth() - 2.0f * d),
                                               juce::jmax (0.0f, area.getHeight() - 2.0f * d));
            g.setOpacity (pressedOpacity);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImage (image, down, juce::RectanglePlacement::stretchToFit);
        }

        // Nothing when there are no peaks, the column is out of range or the peak holds no data;
        // otherwise minimum and maximum clamped to [-1, 1], so strokes stay within the amplitude.
        std::optional<RollingAudioBuffer::WaveformPeak> peakAt (const ReplayWaveformRenderState& state, int column)
        {
            if (state.peaks == nullptr || column < 0 || column >= (int) state.peaks->size())
                return std::nullopt;
            const auto& peak = (*state.peaks)[(size_t) column];
            if (! peak.hasData)
                return std::nullopt;
            return RollingAudioBuffer::WaveformPeak { juce::jlimit (-1.0f, 1.0f, peak.minimum),
                                                      juce::jlimit (-1.0f, 1.0f, peak.maximum), true };
        }

        bool selectionShown (const ReplayWaveformRenderState& state)
        {
            // A selection of zero or negative width is not drawn.
            return state.hasSelection && state.selectionEndX > state.selectionStartX;
        }

        // The plot height minus bandInset * s at top and bottom, never below zero.
        float bandHeight (float plotHeight, float s) { return juce::jmax (0.0f, plotHeight - 2.0f * bandInset * s); }
    }

    //==============================================================================
    const SkinRecord& skinRecord()
    {
        // Built once on first call; a function-local static is initialised only once, even if
        // threads race.
        static const SkinRecord record = []
        {
            SkinRecord r;
            r.id = SkinId::retroCassette;
            r.stableKey = "cassette";
            r.displayName = "RETRO CASSETTE";
            r.designSize = { DesignPixels::width, designHeight };
            r.layout = { wholeSkin, noDecoration, labelStrip, resizeHandle };
            // togglePause sits on the record plate and preview on the play plate; paintButtons
            // shows the same pairing when a control is pressed.
            r.controls = {
                controlAround (SkinControlAction::exportSelection, exportButton),
                controlAround (SkinControlAction::quit, closeButton),
                controlAround (SkinControlAction::togglePause, recordButton),
                controlAround (SkinControlAction::preview, playButton),
            };
            r.create = SkinRecord::factoryOf<RetroCassetteSkin>;
            // paint passes this same style to MarkOverlayLayer; saved spans are shaded with
            // timerInk at 0.2 alpha.
            r.markStyle = { palette::amber, palette::timerInk.withAlpha (savedShadeAlpha), palette::timerInk,
                            palette::hoverFill };
            return r;
        }();
        return record;
    }

    RetroCassetteSkin::RetroCassetteSkin() : SkinDefinition (skinRecord()) {}

    // Draws from the given images instead of the embedded ones.
    RetroCassetteSkin::RetroCassetteSkin (const CassetteAssets& assetsForTesting)
        : SkinDefinition (skinRecord()), assets (assetsForTesting)
    {
    }

    std::unique_ptr<WaveformSkinRenderer> RetroCassetteSkin::createWaveformRenderer() const
    {
        // Each renderer gets the skin's asset source, so the skin and its renderers draw the same
        // images.
        JUCE_ASSERT_MESSAGE_THREAD
        return std::make_unique<CassetteWaveformRenderer> (assets);
    }

    void RetroCassetteSkin::paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float) const
    {
        // The knob is stretched over the handle bounds; the scale is unused, and nothing is drawn
        // if the image is invalid.
        const auto& knob = assets->knob;
        if (! knob.isValid())
            return;
        juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (knob, handleBounds, juce::RectanglePlacement::stretchToFit);
    }

    //==============================================================================
    CassetteWaveformRenderer::CassetteWaveformRenderer (SkinAssetSource<CassetteAssets> source) : assets (source) {}

    void CassetteWaveformRenderer::setClockForTesting (SkinClock::Source testClock)
    {
        clock.setForTesting (std::move (testClock));
    }

    WaveformGeometry CassetteWaveformRenderer::geometryFor (juce::Rectangle<int> bounds) const
    {
        // Every rectangle is a design one times s; the plot's first and last columns are rounded
        // to whole pixels.
        const float s = DesignPixels::scaleFor (bounds.getWidth());
        WaveformGeometry geometry;
        geometry.bounds = DesignPixels::scaled (wholeSkin, s);
        geometry.plotArea = DesignPixels::scaled (plot, s);
        geometry.plotLeft = juce::roundToInt (plotLeftColumn * s);
        geometry.plotRight = juce::roundToInt (plotRightColumn * s);
        geometry.restrictToPlotArea = false;
        return geometry;
    }

    double CassetteWaveformRenderer::wholeDegreeAngle (double radians) noexcept
    {
        // E.g. 0.3 rad is 17.19 degrees, rounded to 17, returned as 0.2967 rad.
        return juce::degreesToRadians (std::round (juce::radiansToDegrees (radians)));
    }

    juce::String CassetteWaveformRenderer::labelText (const ReplayWaveformRenderState& state)
    {
        // Failure outranks pause, pause outranks a selection, and with none of them the tape is
        // rolling. A selection reads e.g. "12.50s - 14.25s    1.75s".
        if (state.captureFailed)
            return "SYSTEM AUDIO PERMISSION";
        if (state.capturePaused)
            return "PAUSED";
        if (state.hasSelection)
            return juce::String (state.selectionStartSeconds, 2) + "s - " + juce::String (state.selectionEndSeconds, 2)
                + "s    " + juce::String (state.selectionDurationSeconds, 2) + "s";
        return "TAPE IS ROLLING";
    }

    juce::StringArray CassetteWaveformRenderer::timeLabelTexts (double visibleSeconds)
    {
        juce::StringArray texts;
        // E.g. 12.7 s gives 12; k then runs 0, 5, 10 with step 5, giving "-12s", "-7s", "-2s".
        // "NOW" appears only when whole is a multiple of the step: 10.0 s uses step 1 and gives 11
        // labels, "-10s" through "-1s" and then "NOW".
        const auto whole = (int) visibleSeconds; // truncated
        if (visibleSeconds <= 0.0 || whole < 0)
            return texts;
        const auto step = (int) stepSecondsFor (visibleSeconds);
        for (int k = 0; k <= whole; k += step)
            texts.add (k == whole ? juce::String ("NOW") : "-" + juce::String (whole - k) + "s");
        return texts;
    }

    void CassetteWaveformRenderer::advanceReels (const ReplayWaveformRenderState& state)
    {
        // The time is stored on every paint, even while paused or failed, so resuming does not
        // turn the reels by the whole pause.
        const auto now = clock.nowMilliseconds();
        const auto previous = lastPaintMilliseconds;
        lastPaintMilliseconds = now;
        // The first paint has no previous time, so it turns nothing.
        if (previous <= 0.0 || state.capturePaused || state.captureFailed)
            return;
        // A clock going backwards gives dt 0; a long gap is capped at longestStepSeconds.
        const auto dt = juce::jlimit (0.0, longestStepSeconds, (now - previous) / 1000.0);
        // Angles fall, turning the reels anticlockwise on screen; fmod keeps them within one turn
        // either way so they do not grow without bound.
        leftAngle = std::fmod (leftAngle - leftReelSpeed * dt, juce::MathConstants<double>::twoPi);
        rightAngle = std::fmod (rightAngle - rightReelSpeed * dt, juce::MathConstants<double>::twoPi);
    }

    void CassetteWaveformRenderer::paint (juce::Graphics& g, const ReplayWaveformRenderState& state)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        advanceReels (state);
        const float s = DesignPixels::scaleFor (state.geometry.bounds.getWidth());

        // Back to front: the band lies under the reels, the markers and mark overlays over them,
        // and lamps and texts over the status strip.
        paintChassis (g, s);
        paintPlot (g, state, s);
        paintSelectionBand (g, state, s);
        paintReels (g, s);
        paintSelectionMarkers (g, state, s);
        MarkOverlayLayer::paint (g, state.overlays, state.geometry.plotArea, skinRecord().markStyle, s);
        paintButtons (g, state, s);
        // Placed on whole pixels so the cached strip is copied, not resampled.
        stripCache.drawStretched (g, assets->statusStrip, onWholePixels (DesignPixels::scaled (statusStrip, s)));
        paintTimeLabels (g, state, s);
        paintLamps (g, state, s);
        paintLabel (g, state, s);
        paintHoverReadout (g, state, s);
    }

    void CassetteWaveformRenderer::paintChassis (juce::Graphics& g, float s)
    {
        const auto& chassis = assets->chassis;
        const auto area = DesignPixels::scaled (wholeSkin, s);
        const auto whole = area.toNearestInt();
        // The fast path below draws an opaque copy at (0, 0) in device pixels, so it applies only
        // at a 1:1 device scale with the skin at the origin; otherwise the whole chassis is
        // stretched with blending.
        const auto deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (! chassis.isValid() || deviceScale != 1.0f || whole.isEmpty() || area.getPosition() != juce::Point<float>())
        {
            chassisCache.drawStretched (g, chassis, area);
            return;
        }

        // The body is opaque apart from its rounded corners: everything but the four corner
        // squares is copied from an opaque copy, which costs a plain copy instead of a blend.
        const auto corner =
            juce::jmin (juce::roundToInt (std::ceil (cornerSize * s)), whole.getWidth() / 2, whole.getHeight() / 2);
        // One square at each corner of the chassis.
        juce::RectangleList<int> corners;
        for (auto x : { 0, whole.getRight() - corner })
            for (auto y : { 0, whole.getBottom() - corner })
                corners.add ({ x, y, corner, corner });
        juce::RectangleList<int> middle (whole);
        middle.subtract (corners);

        // An RGB image has no alpha, so this copy is opaque and is drawn without blending.
        const auto& opaque = opaqueChassisCache.imageFor (
            whole.getBottomRight(), "chassis", juce::Image::RGB,
            [&] (juce::Graphics& cache)
            {
                cache.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
                cache.drawImage (chassis, whole.toFloat(), juce::RectanglePlacement::stretchToFit);
            });
        {
            juce::Graphics::ScopedSaveState saved (g);
            // The middle comes from the opaque copy; the corners below come from the blended cache
            // so the rounded edges stay see-through.
            g.reduceClipRegion (middle);
            g.drawImageAt (opaque, 0, 0);
        }
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (corners);
        chassisCache.drawStretched (g, chassis, area);
    }

    void CassetteWaveformRenderer::paintPlot (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const
    {
        const auto& geometry = state.geometry;
        const auto p = geometry.plotArea;
        const auto left = (float) geometry.plotLeft, right = (float) geometry.plotRight;
        const auto cy = p.getY() + p.getHeight() * 0.5f;

        juce::Graphics::ScopedSaveState saved (g);
        // Grid, centre line and waveform are all clipped to the plot.
        g.reduceClipRegion (p.toNearestInt());

        // Grid: one line per step of seconds.
        if (state.visibleSeconds > 0.0)
        {
            g.setColour (palette::timerInk.withAlpha (gridAlpha));
            const auto step = (int) stepSecondsFor (state.visibleSeconds);
            // Same steps as timeLabelTexts, so each label sits on its grid line.
            for (int k = 0; k <= (int) state.visibleSeconds; k += step)
                fillVerticalStroke (g, (float) gridX (geometry, k, state.visibleSeconds), p.getY() + gridInset * s,
                                    p.getBottom() - gridInset * s, 1.0f);
        }

        g.setColour (palette::waveform.withAlpha (centreLineAlpha));
        g.fillRect (juce::Rectangle<float> (left, (float) juce::roundToInt (cy) - 0.5f, right - left, 1.0f));

        if (state.peaks == nullptr)
            return;
        // E.g. a 145-pixel plot and a peak maximum of 1 reach 43.5 pixels above the centre.
        const auto amplitude = waveformAmplitude * p.getHeight();
        const auto glowWidth = juce::jmax (glowThickness * s, 1.0f), coreWidth = juce::jmax (s, 1.0f);
        const auto columns = (int) state.peaks->size();
        // All glows go down first and the cores over them, so a column's glow never covers a
        // neighbour's core.
        for (int pass = 0; pass < 2; ++pass)
        {
            g.setColour (pass == 0 ? palette::waveformGlow : palette::waveform);
            for (int i = 0; i < columns; ++i)
                if (const auto peak = peakAt (state, i))
                {
                    const auto top = cy - peak->maximum * amplitude, bottom = cy - peak->minimum * amplitude;
                    // Peak index i is drawn at column plotLeft + i.
                    const auto x = left + (float) i;
                    if (pass == 0)
                        fillVerticalStroke (g, x, top - glowOverhang * s, bottom + glowOverhang * s, glowWidth);
                    else
                        fillVerticalStroke (g, x, top, bottom, coreWidth);
                }
        }
    }

    void CassetteWaveformRenderer::paintSelectionBand (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                       float s) const
    {
        if (! selectionShown (state))
            return;
        const auto p = state.geometry.plotArea;
        const auto top = p.getY() + bandInset * s, height = bandHeight (p.getHeight(), s);
        const juce::Rectangle<float> band (p.getX(), top, p.getWidth(), height);

        juce::Graphics::ScopedSaveState saved (g);
        // Clipped to the band so the hot waveform cannot spill above or below it.
        g.reduceClipRegion (band.toNearestInt());
        g.setColour (palette::amber.withAlpha (bandAlpha));
        g.fillRect (juce::Rectangle<float> ((float) state.selectionStartX, top,
                                            (float) (state.selectionEndX - state.selectionStartX), height));

        // Peaks are redrawn inside the band at 0.34 of its height, brighter, mapping screen x to
        // peak index by subtracting plotLeft.
        const auto centre = top + height * 0.5f, amplitude = selectionAmplitude * height;
        g.setColour (palette::waveformHot);
        for (int x = state.selectionStartX; x < state.selectionEndX; ++x)
            if (const auto peak = peakAt (state, x - state.geometry.plotLeft))
                fillVerticalStroke (g, (float) x, centre - peak->maximum * amplitude,
                                    centre - peak->minimum * amplitude, juce::jmax (s, 1.0f));
    }

    void CassetteWaveformRenderer::paintReels (juce::Graphics& g, float s)
    {
        const auto& reel = assets->reel;
        if (! reel.isValid())
            return;
        // The reel is stretched to its drawn size once per size; only that small copy turns.
        const auto deviceScale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
        // The reel is cached at device resolution, rounded up and at least 1; e.g. s = 1 on a 2x
        // display gives 408 pixels a side.
        const auto side = juce::jmax (1, (int) std::ceil (reelSize * s * deviceScale));
        const auto& small =
            reelCache.imageFor ({ side, side }, "reel", juce::Image::ARGB,
                                [&] (juce::Graphics& cache)
                                {
                                    cache.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                                    cache.drawImage (reel, juce::Rectangle<float> ((float) side, (float) side),
                                                     juce::RectanglePlacement::stretchToFit);
                                });
        // Both reels share the one cached picture at their own angles.
        drawRotatedImage (g, small, leftReelCentre * s, reelSize * s, leftAngle);
        drawRotatedImage (g, small, rightReelCentre * s, reelSize * s, rightAngle);
    }

    void CassetteWaveformRenderer::paintSelectionMarkers (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                          float s)
    {
        if (! selectionShown (state))
            return;
        const auto p = state.geometry.plotArea;
        const auto top = p.getY() + bandInset * s, height = bandHeight (p.getHeight(), s);
        // Each edge gets a cap spanning the band's height and a handle centred on its top and
        // bottom ends.
        for (auto edge : { state.selectionStartX, state.selectionEndX })
        {
            const auto x = (float) edge;
            capCache.drawStretched (g, assets->boundaryCap,
                                    onWholePixels ({ x - capHalfWidth * s, top, 2.0f * capHalfWidth * s, height }));
            for (auto y : { top, top + height })
                handleCache.drawStretched (g, assets->selectionHandle,
                                           onWholePixels ({ x - handleHalfSize * s, y - handleHalfSize * s,
                                                            2.0f * handleHalfSize * s, 2.0f * handleHalfSize * s }));
        }
    }

    void CassetteWaveformRenderer::paintButtons (juce::Graphics& g, const ReplayWaveformRenderState& state, float s)
    {
        // A plate looks pressed only while state.pressedControl is its own action.
        const auto pressed = [&state] (SkinControlAction action) { return state.pressedControl == action; };
        drawMechanicalButton (g, recordCache, assets->recordButton, DesignPixels::scaled (recordButton, s),
                              pressed (SkinControlAction::togglePause), s);
        drawMechanicalButton (g, playCache, assets->playButton, DesignPixels::scaled (playButton, s),
                              pressed (SkinControlAction::preview), s);
        drawMechanicalButton (g, exportCache, assets->exportButton, DesignPixels::scaled (exportButton, s),
                              pressed (SkinControlAction::exportSelection), s);
        drawMechanicalButton (g, closeCache, assets->closeButton, DesignPixels::scaled (closeButton, s),
                              pressed (SkinControlAction::quit), s);
    }

    void CassetteWaveformRenderer::paintTimeLabels (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                    float s) const
    {
        // An empty list (no visible seconds) draws nothing.
        const auto texts = timeLabelTexts (state.visibleSeconds);
        if (texts.isEmpty())
            return;
        const auto p = state.geometry.plotArea;
        const auto step = (int) stepSecondsFor (state.visibleSeconds);
        const auto halfWidth = juce::roundToInt (timeLabelHalfWidth * s);
        const auto y = juce::roundToInt (p.getBottom() - timeLabelRise * s);
        const auto width = juce::roundToInt (2.0f * timeLabelHalfWidth * s);
        const auto height = juce::roundToInt (timeLabelHeight * s);
        for (int i = 0; i < texts.size(); ++i)
        {
            // Label i belongs to the grid line i * step seconds in, centred on it.
            const auto x = gridX (state.geometry, i * step, state.visibleSeconds) - halfWidth;
            SkinText::drawLabel (g, texts[i], juce::Rectangle<int> (x, y, width, height).toFloat(),
                                 juce::Justification::centred, palette::timerInk.withAlpha (timeAlpha),
                                 timeFontHeight * s, true, true);
        }
    }

    void CassetteWaveformRenderer::paintLamps (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const
    {
        // Lamp 0 is amber when paused, dark when failed and green otherwise; lamps 1 to 3 go dark
        // on pause or failure; lamp 4 is bright red on failure, dark on pause and dimmed red while
        // running.
        const auto failed = state.captureFailed, paused = state.capturePaused;
        const auto quiet = failed || paused;
        for (int lamp = 0; lamp < 5; ++lamp)
        {
            juce::Colour colour;
            if (lamp == 0)
                colour = failed ? palette::pausedLight : (paused ? palette::amber : palette::waveform);
            else if (lamp < 4)
                colour = quiet ? palette::pausedLight : palette::waveform;
            else
                colour = failed ? palette::errorLight
                                : (paused ? palette::pausedLight : palette::errorLight.darker (idleErrorDarkening));
            g.setColour (colour);
            g.fillEllipse (lampX[lamp] * s, lampY * s, lampDiameter * s, lampDiameter * s);
        }
    }

    void CassetteWaveformRenderer::paintLabel (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const
    {
        // The label turns a brightened red when capture has failed.
        const auto colour =
            state.captureFailed ? palette::errorLight.brighter (failedTextBrightening) : palette::timerInk;
        SkinText::drawLabel (g, labelText (state), DesignPixels::scaled (labelTextArea, s).toNearestInt().toFloat(),
                             juce::Justification::centred, colour, labelFontHeight * s, true, true);
    }

    void CassetteWaveformRenderer::paintHoverReadout (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                      float s) const
    {
        // Shown only while the pointer is between plotLeft and plotRight, ends included.
        if (state.hoverX < state.geometry.plotLeft || state.hoverX > state.geometry.plotRight)
            return;
        // The box is centred on the pointer, with an outline at least one pixel wide; the text
        // reads e.g. "3.40s".
        const juce::Rectangle<float> box ((float) state.hoverX - hoverHalfWidth * s, hoverTop * s,
                                          2.0f * hoverHalfWidth * s, hoverHeight * s);
        g.setColour (palette::hoverFill);
        g.fillRect (box);
        g.setColour (palette::amber);
        g.drawRect (box, juce::jmax (s, 1.0f));
        SkinText::drawLabel (g, juce::String (state.hoverSeconds, 2) + "s", box.toNearestInt().toFloat(),
                             juce::Justification::centred, palette::amber, hoverFontHeight * s, true, true);
    }

} // namespace cassette
