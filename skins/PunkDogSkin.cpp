/*
 * Defines the Punk Dog skin in three parts: a static SkinRecord, a skin object and a renderer. The
 * record holds the design size, handle rectangles, five controls, menu entry and mark colours. The
 * skin object hit-tests against the shell's alpha and creates renderers. All geometry is kept in
 * design pixels and multiplied by a scale s taken from the current width. The renderer draws the
 * shell, then the plot group, labels, hover bubble, plates and export look, skipping any group
 * whose area misses the clip; everything comes from ReplayWaveformRenderState and the shared image
 * set.
 */
#include "skins/PunkDogSkin.h"
#include "skins/kit/MarkOverlayLayer.h"

#include "skins/PunkDogPalette.h"

#include <cmath>

namespace punkdog
{
    namespace
    {
        // Design size and rectangles (design pixels).
        constexpr int designHeight = 475;
        // The full design canvas; its scaled form is both the shell's target and the geometry
        // bounds.
        const juce::Rectangle<int> wholeSkin { 0, 0, DesignPixels::width, designHeight };
        const juce::Rectangle<int> noDecoration { 0, 0, 1, 1 };
        const juce::Rectangle<int> dragHandle { 36, 18, 390, 252 }; // over the hyena's head
        const juce::Rectangle<int> resizeHandle { 1127, 438, 24, 24 };
        const juce::Rectangle<int> snapControl { 300, 405, 110, 40 };
        const juce::Rectangle<int> normalizeControl { 420, 405, 160, 40 };
        const juce::Rectangle<int> timePanel { 590, 405, 190, 40 };
        const juce::Rectangle<int> waveControl { 790, 405, 130, 40 };
        const juce::Rectangle<int> zoomControl { 930, 405, 130, 40 };
        // Serves both as the export control's area in the record and as the clip test for the
        // pressed look in paint.
        const juce::Rectangle<int> exportTag { 997, 292, 159, 103 };
        const juce::Rectangle<float> exportPressedFrame { 1000.0f, 296.0f, 151.0f, 94.0f };
        const juce::Rectangle<float> statusPanel { 405.0f, 316.0f, 360.0f, 34.0f };
        const juce::Rectangle<float> plot { 198.0f, 296.0f, 779.0f, 80.0f };
        // The shell's bar section (1072, 451, 62, 248) in design pixels: 1160/1959 across, 475/803 down.
        const juce::Rectangle<float> bar { 634.7728f, 266.7808f, 36.7126f, 146.6999f };
        const juce::Rectangle<float> leftLabel { 204.0f, 382.0f, 46.0f, 18.0f };
        const juce::Rectangle<float> rightLabel { 925.0f, 382.0f, 54.0f, 18.0f };
        const juce::Rectangle<int> messagePlate { 200, 360, 776, 40 }; // the plot's lower edge, as wide as the plot
        constexpr int menuCommandId = 9220;

        // Areas that hold whole groups of layers, for skipping what a repaint does not touch.
        const juce::Rectangle<float> plotLayers { 186.0f, 266.0f, 803.0f, 148.0f }; // plot, claws, bar
        // Each row must enclose everything its paint call can draw, or a repaint of a strip inside
        // it would be skipped and leave stale pixels. For example, the plate row reaches 449,
        // below the 446.5 bottom of a pressed plate (445 + 1.5).
        const juce::Rectangle<float> labelRow { 200.0f, 380.0f, 783.0f, 22.0f };
        const juce::Rectangle<float> bubbleRow { 196.0f, 258.0f, 783.0f, 28.0f };
        const juce::Rectangle<float> plateRow { 298.0f, 403.0f, 764.0f, 46.0f };

        constexpr float savedShadeAlpha = 0.25f; // marks' style: spans already saved
        constexpr float markLabelAlpha = 0.9f;
        // Outermost waveform columns at scale 1; they sit 5 design pixels inside the plot
        // rectangle, which spans 198 to 977.
        constexpr float plotLeftColumn = 203.0f;
        constexpr float plotRightColumn = 972.0f;
        // Scaled columns 634 to 672 inclusive get no waveform, because the bar image covers them.
        constexpr float firstBarColumn = 634.0f;
        constexpr float lastBarColumn = 672.0f;

        // Plot.
        constexpr float plotCornerRatio = 0.3f;
        constexpr double gridStepSeconds = 10.0;
        constexpr float gridInset = 8.0f;
        constexpr float gridAlpha = 0.08f;
        constexpr float greenCentreAlpha = 0.25f;
        constexpr float pinkCentreAlpha = 0.27f;
        constexpr float waveformAmplitude = 0.37f; // of the plot height
        constexpr float greenUntil = 0.45f, pinkFrom = 0.55f, glowSwitch = 0.5f;
        constexpr float glowOverhang = 2.1f;
        constexpr float glowThickness = 2.5f;
        constexpr float coreThickness = 1.1f;

        // Selection.
        constexpr float snappedUnderlayAlpha = 0.88f;
        constexpr float bandAlpha = 0.3f;
        constexpr float selectionAmplitude = 0.39f; // of the plot height
        constexpr float selectionThickness = 1.15f;
        constexpr float snappedWaveformBrightening = 0.28f;

        // Claw cursors, centred on the edge and on the plot's middle.
        constexpr float clawHalfWidth = 8.0f, clawHalfHeight = 53.0f;

        // Status and live dot.
        constexpr double pulseRate = 0.0041; // radians per millisecond
        constexpr float statusFontHeight = 10.0f;
        constexpr float pausedFontHeight = 14.0f, pausedFontMinimum = 9.0f;
        constexpr float statusPanelCut = 5.0f;
        constexpr float statusPanelAlpha = 0.9f;
        constexpr float statusStrokeAlpha = 0.86f;
        constexpr float liveDotRadius = 2.2f, liveDotPulse = 1.1f;
        constexpr float liveDotAlpha = 0.65f, liveDotPulseAlpha = 0.3f;

        // Labels and hover bubble.
        constexpr float labelFontHeight = 9.0f;
        constexpr float labelAlpha = 0.68f;
        // At its rightmost left position, the bubble's right edge (909 + 68) meets the plot's
        // right edge at 977.
        constexpr float bubbleWidth = 68.0f, bubbleHeight = 24.0f, bubbleTop = 260.0f;
        constexpr float bubbleLeftMinimum = 198.0f, bubbleLeftMaximum = 909.0f;
        constexpr float bubbleCut = 4.0f;
        constexpr float bubbleFillAlpha = 0.94f, bubbleStrokeAlpha = 0.88f;

        // Plates.
        constexpr float platePressedDrop = 1.5f;
        constexpr float plateCut = 6.0f;
        constexpr float plateFillAlpha = 0.94f;
        constexpr float activeOutlineAlpha = 0.95f, inactiveOutlineAlpha = 0.72f;
        constexpr float rivetRadius = 2.1f, rivetInset = 8.0f;
        constexpr float plateTextInset = 12.0f;
        constexpr float plateFontHeight = 12.0f, plateFontMinimum = 8.0f;

        // Export tag pressed look.
        constexpr float pressedTagDarkAlpha = 0.3f;
        constexpr float pressedFrameInsetX = 3.0f, pressedFrameInsetY = 4.5f, pressedFrameShrink = 6.0f;
        constexpr float pressedFrameAlpha = 0.68f;

        // Resize grip.
        constexpr float gripAlpha = 0.7f, gripAccentAlpha = 0.58f;
        constexpr float gripShort = 5.0f, gripLong = 10.0f, gripThickness = 1.1f;
        constexpr float gripTabSide = 20.0f, gripTabAlpha = 0.9f;

        // The shell's pixels count as part of the window from this alpha on.
        constexpr juce::uint8 interactiveAlpha = 16;

        /** A vertical stroke from y1 down to y2, `thickness` wide and centred on x: what a
        drawn line of that thickness covers, without building a path. */
        void fillVerticalStroke (juce::Graphics& g, float x, float y1, float y2, float thickness)
        {
            g.fillRect (juce::Rectangle<float> (x - thickness * 0.5f, y1, thickness, y2 - y1));
        }

        // Fills and then strokes the same octagonal path; the stroke is centred on the outline, so
        // half its width falls outside r.
        void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float cut, juce::Colour fill, juce::Colour stroke,
                        float strokeWidth)
        {
            const auto panel = PunkDogSkin::makeClippedCornerPanel (r, cut);
            g.setColour (fill);
            g.fillPath (panel);
            g.setColour (stroke);
            g.strokePath (panel, juce::PathStrokeType (strokeWidth));
        }

        /** Every Punk Dog label is bold. */
        void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification j,
                        juce::Colour colour, float fontHeight, bool ellipsis)
        {
            SkinText::drawLabel (g, text, area, j, colour, fontHeight, true, ellipsis);
        }

        // A feature plate: its design-pixel area, text, accent colour, whether it shows lit, and
        // the control it triggers, which is absent for a panel that only displays.
        struct Plate
        {
            juce::Rectangle<int> area;
            juce::String text;
            juce::Colour accent;
            bool active;
            std::optional<SkinControlAction> action;
        };

        // Scales the plate and drops it 1.5 design pixels while its control is pressed. The
        // outline uses the accent when the plate is active and silver otherwise, with a rivet near
        // each end and the text centred between 12-pixel insets. At s = 1 the snap plate (300,
        // 405, 110, 40) gets text from 312 to 398. At s = 0.5 the font is raised from 6 to its
        // 8-pixel floor.
        void paintPlate (juce::Graphics& g, const Plate& plate, const ReplayWaveformRenderState& state, float s)
        {
            auto r = DesignPixels::scaled (plate.area, s);
            // The has_value test keeps the time panel, which has no action, from ever taking the
            // pressed drop.
            if (plate.action.has_value() && plate.action == state.pressedControl)
                r = r.translated (0.0f, platePressedDrop * s);

            const auto outline = plate.active ? plate.accent.withAlpha (activeOutlineAlpha)
                                              : palette::hardwareSilver.withAlpha (inactiveOutlineAlpha);
            drawPanel (g, r, plateCut * s, palette::leatherBlack.withAlpha (plateFillAlpha), outline,
                       juce::jmax (1.0f, s));

            // Rivets keep at least a 1-pixel radius however small the scale.
            const auto q = juce::jmax (1.0f, rivetRadius * s);
            g.setColour (palette::hardwareSilver);
            for (auto cx : { r.getX() + rivetInset * s, r.getRight() - rivetInset * s })
                g.fillEllipse (cx - q, r.getCentreY() - q, 2.0f * q, 2.0f * q);

            const juce::Rectangle<float> textArea (r.getX() + plateTextInset * s, r.getY(),
                                                   juce::jmax (0.0f, r.getWidth() - 2.0f * plateTextInset * s),
                                                   r.getHeight());
            drawLabel (g, plate.text, textArea, juce::Justification::centred,
                       plate.active ? plate.accent : palette::wornIvory,
                       juce::jmax (plateFontMinimum, plateFontHeight * s), false);
        }

        // t is the fraction across the plot: below 0.45 it is green, from 0.55 it is pink. Between
        // them (t − 0.45) × 10 maps the 0.1-wide band to a 0…1 blend, so t = 0.5 gives an even
        // mix.
        juce::Colour waveformColourAt (float t)
        {
            if (t < greenUntil)
                return palette::acidGreen;
            if (t >= pinkFrom)
                return palette::punkPink;
            return palette::acidGreen.interpolatedWith (palette::punkPink, (t - greenUntil) * 10.0f);
        }

        // A rounded rectangle with corner radius 0.3 × plot height, which is 24 pixels for the
        // 80-pixel plot at scale 1.
        juce::Path plotClip (const WaveformGeometry& geometry)
        {
            juce::Path clip;
            clip.addRoundedRectangle (geometry.plotArea, plotCornerRatio * geometry.plotArea.getHeight());
            return clip;
        }
    }

    //==============================================================================
    const SkinRecord& skinRecord()
    {
        // Built once on the first call through thread-safe static initialization and returned by
        // reference. The skin's constructors and paint's mark style both read it.
        static const SkinRecord record = []
        {
            SkinRecord r;
            r.id = SkinId::punkDog;
            r.stableKey = "punkdog";
            r.displayName = "PUNK DOG";
            r.designSize = { DesignPixels::width, designHeight };
            r.layout = { wholeSkin, noDecoration, dragHandle, resizeHandle };
            r.controls = {
                { SkinControlAction::exportSelection, exportTag, false, false },
                { SkinControlAction::toggleSnap, snapControl, false, false },
                { SkinControlAction::normalize, normalizeControl, true, false },
                { SkinControlAction::cycleWaveScale, waveControl, false, false },
                { SkinControlAction::cycleZoom, zoomControl, false, false },
            };
            r.hasFeatureControls = true;
            r.messagePlateArea = messagePlate;
            r.usesPerPixelHitTest = true;
            r.menu = { menuCommandId, "朋克狗", "切换到朋克狗", '2' };
            r.create = SkinRecord::factoryOf<PunkDogSkin>;
            r.markStyle = { palette::wornIvory, palette::hardwareSilver.withAlpha (savedShadeAlpha), palette::wornIvory,
                            palette::leatherBlack.withAlpha (markLabelAlpha) };
            return r;
        }();
        return record;
    }

    PunkDogSkin::PunkDogSkin() : SkinDefinition (skinRecord()) {}

    // Uses the given image set in place of the default-constructed source, so tests can hit-test
    // and render with their own images.
    PunkDogSkin::PunkDogSkin (const PunkDogAssets& assetsForTesting)
        : SkinDefinition (skinRecord()), assets (assetsForTesting)
    {
    }

    // Points outside the design canvas are never interactive. With no valid shell, every point
    // inside counts, so the window stays usable. Otherwise the point is scaled to shell pixels,
    // clamped to the image, and counts when that pixel's alpha is at least 16. With a shell twice
    // the design width, x = 10.3 reads shell column 20.
    bool PunkDogSkin::isInteractiveAtDesignPoint (juce::Point<float> p) const
    {
        if (! (p.x >= 0.0f && p.x < (float) DesignPixels::width && p.y >= 0.0f && p.y < (float) designHeight))
            return false;

        const auto& shell = assets->shell;
        if (! shell.isValid())
            return true;

        const auto x = juce::jlimit (0, shell.getWidth() - 1,
                                     (int) std::floor (p.x * (float) shell.getWidth() / (float) DesignPixels::width));
        const auto y = juce::jlimit (0, shell.getHeight() - 1,
                                     (int) std::floor (p.y * (float) shell.getHeight() / (float) designHeight));
        return shell.getPixelAt (x, y).getAlpha() >= interactiveAlpha;
    }

    // Must be called on the message thread; the renderer gets the skin's asset source.
    std::unique_ptr<WaveformSkinRenderer> PunkDogSkin::createWaveformRenderer() const
    {
        JUCE_ASSERT_MESSAGE_THREAD
        return std::make_unique<PunkDogWaveformRenderer> (assets);
    }

    // Paints a dark triangular tab with legs of 20 × k in the corner, then two diagonal silver
    // stripes of 5 × k and 10 × k across it. The long stripe is drawn again in translucent pink
    // over its silver. Stripe width never drops below 1 pixel.
    void PunkDogSkin::paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float k) const
    {
        const auto r = handleBounds.getRight();
        const auto b = handleBounds.getBottom();
        const auto w = juce::jmax (1.0f, gripThickness * k);

        // A dark tab under the stripes: every pixel that takes the grip's clicks is painted, so
        // a window cut to its painted pixels (no compositor) keeps the grip and shows no hole.
        juce::Path tab;
        tab.addTriangle (r - gripTabSide * k, b, r, b, r, b - gripTabSide * k);
        g.setColour (palette::leatherBlack.withAlpha (gripTabAlpha));
        g.fillPath (tab);

        g.setColour (palette::hardwareSilver.withAlpha (gripAlpha));
        g.drawLine (r - gripShort * k, b, r, b - gripShort * k, w);
        g.drawLine (r - gripLong * k, b, r, b - gripLong * k, w);
        g.setColour (palette::punkPink.withAlpha (gripAccentAlpha));
        g.drawLine (r - gripLong * k, b, r, b - gripLong * k, w);
    }

    // An octagon with each corner cut off at 45 degrees by cut along both edges. For a 110 × 40
    // plate with cut 6, the top edge runs from x + 6 to right − 6 and the sides from y + 6 to
    // bottom − 6.
    juce::Path PunkDogSkin::makeClippedCornerPanel (juce::Rectangle<float> r, float cut)
    {
        juce::Path p;
        p.startNewSubPath (r.getX() + cut, r.getY());
        p.lineTo (r.getRight() - cut, r.getY());
        p.lineTo (r.getRight(), r.getY() + cut);
        p.lineTo (r.getRight(), r.getBottom() - cut);
        p.lineTo (r.getRight() - cut, r.getBottom());
        p.lineTo (r.getX() + cut, r.getBottom());
        p.lineTo (r.getX(), r.getBottom() - cut);
        p.lineTo (r.getX(), r.getY() + cut);
        p.closeSubPath();
        return p;
    }

    //==============================================================================
    PunkDogWaveformRenderer::PunkDogWaveformRenderer (const PunkDogAssets& assetsForTesting) : assets (assetsForTesting)
    {
    }

    PunkDogWaveformRenderer::PunkDogWaveformRenderer (SkinAssetSource<PunkDogAssets> source) : assets (source) {}

    // Replaces the time source that paint reads for the pause blink and the live dot's pulse.
    void PunkDogWaveformRenderer::setClockForTesting (std::function<double()> newClock)
    {
        clock.setForTesting (std::move (newClock));
    }

    // The scale comes from the bounds' width alone. At s = 1, plotLeft is 203 and plotRight is
    // 972, a 769-column span over which peaks are indexed as x − plotLeft. That span sits inside
    // the 198-to-977 plot rectangle.
    WaveformGeometry PunkDogWaveformRenderer::geometryFor (juce::Rectangle<int> bounds) const
    {
        const float s = DesignPixels::scaleFor (bounds.getWidth());
        WaveformGeometry geometry;
        geometry.bounds = DesignPixels::scaled (wholeSkin, s);
        geometry.plotArea = DesignPixels::scaled (plot, s);
        geometry.plotLeft = juce::roundToInt (plotLeftColumn * s);
        geometry.plotRight = juce::roundToInt (plotRightColumn * s);
        geometry.restrictToPlotArea = true;
        return geometry;
    }

    // Formats start, end and duration to two decimals: 1.5, 3.25 and 1.75 give "1.50-3.25  1.75s".
    // Without a selection the text is a fixed zero.
    juce::String PunkDogWaveformRenderer::selectionTimeText (const ReplayWaveformRenderState& state)
    {
        if (! state.hasSelection)
            return "0.00 s";
        return juce::String (state.selectionStartSeconds, 2) + "-" + juce::String (state.selectionEndSeconds, 2) + "  "
            + juce::String (state.selectionDurationSeconds, 2) + "s";
    }

    // Layer order matters: the selection band covers the waveform, and the bar image covers both
    // around the middle. Claws, marks, status and live dot sit on top of those. The shell is drawn
    // on every call, but each other group runs only when its scaled design area meets the clip. A
    // repaint of just the plate row therefore skips all of the plot work.
    void PunkDogWaveformRenderer::paint (juce::Graphics& g, const ReplayWaveformRenderState& state)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        const float s = DesignPixels::scaleFor (state.geometry.bounds.getWidth());
        const double now = clock.nowMilliseconds();
        const bool statusVisible = pauseBlink.isShown (state.capturePaused, now);
        // A zero or negative scale draws nothing.
        if (s <= 0.0f)
            return;

        // The host repaints small strips often; layers wholly outside the clip are skipped.
        const auto clip = g.getClipBounds().toFloat();
        // designArea * s scales position and size alike, giving the area in the same pixels as the
        // clip.
        const auto visible = [&clip, s] (juce::Rectangle<float> designArea)
        { return clip.intersects (designArea * s); };

        paintShell (g, s);
        if (visible (plotLayers))
        {
            paintPlot (g, state, s);
            paintSelection (g, state, s);
            paintBar (g, s);
            paintSelectionCursors (g, state, s);
            MarkOverlayLayer::paint (g, state.overlays, state.geometry.plotArea, skinRecord().markStyle, s);
            paintStatus (g, state, s, statusVisible);
            paintLiveDot (g, state, s, now);
        }
        if (visible (labelRow))
            paintLabels (g, state, s);
        if (visible (bubbleRow))
            paintHoverBubble (g, state, s);
        if (visible (plateRow))
            paintFeatureControls (g, state, s);
        if (visible (exportTag.toFloat()))
            paintExportPressedLook (g, state, s);
    }

    void PunkDogWaveformRenderer::paintShell (juce::Graphics& g, float s)
    {
        shellCache.drawStretched (g, assets->shell, DesignPixels::scaled (wholeSkin, s));
    }

    // Paints grid, centre line and waveform in three column ranges: the two ends under the rounded
    // clip, and the long middle under a plain rectangle clip. At s = 1, with radius 24 and glow
    // 2.5, straightFrom = ceil(198 + 24 + 2.5) = 225 and straightTo = floor(977 − 24 − 2.5) = 950.
    // Columns 203–224 and 950–971 then use the rounded clip, and 225–949 the rectangle.
    void PunkDogWaveformRenderer::paintPlot (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const
    {
        const auto& geometry = state.geometry;
        const auto area = geometry.plotArea;
        const int width = juce::jmax (1, geometry.plotRight - geometry.plotLeft);

        // Only columns near the rounded ends need the rounded clip; between them it equals the
        // plot rectangle, which the renderer clips to far faster.
        const auto radius = plotCornerRatio * area.getHeight();
        // jlimit keeps both bounds within plotLeft…plotRight and keeps straightTo from falling
        // below straightFrom, so the three ranges never overlap, even on a tiny plot.
        const int straightFrom = juce::jlimit (geometry.plotLeft, geometry.plotRight,
                                               (int) std::ceil (area.getX() + radius + glowThickness * s));
        const int straightTo = juce::jlimit (straightFrom, geometry.plotRight,
                                             (int) std::floor (area.getRight() - radius - glowThickness * s));
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (plotClip (geometry));

            // Grid: one faint line every ten seconds.
            if (state.visibleSeconds > 0.0)
            {
                g.setColour (palette::hardwareSilver.withAlpha (gridAlpha));
                // Draws a line at every whole 10 s from 0 up to visibleSeconds, placed
                // proportionally across the span. With 60 s over 769 columns, 20 s lands at 203 +
                // round(256.3) = 459, and 60 s lands at plotRight. The enclosing test keeps a
                // non-positive span out of the division.
                for (int seconds = 0; seconds <= (int) state.visibleSeconds; seconds += (int) gridStepSeconds)
                {
                    const int x =
                        geometry.plotLeft + juce::roundToInt ((double) seconds * width / state.visibleSeconds);
                    const auto top = area.getY() + gridInset * s;
                    const auto bottom = area.getBottom() - gridInset * s;
                    g.fillRect (juce::Rectangle<float> ((float) x, top, 1.0f, juce::jmax (0.0f, bottom - top)));
                }
            }

            // Centre line: green on the older half, pink on the newer.
            const auto centreY = juce::roundToInt (area.getY() + area.getHeight() / 2.0f);
            // Splits the centre line at the plot's middle column: 203 + 384 = 587 at s = 1.
            const int middle = geometry.plotLeft + width / 2;
            g.setColour (palette::acidGreen.withAlpha (greenCentreAlpha));
            g.fillRect (geometry.plotLeft, centreY, middle - geometry.plotLeft, 1);
            g.setColour (palette::punkPink.withAlpha (pinkCentreAlpha));
            g.fillRect (middle, centreY, geometry.plotRight - middle, 1);

            paintWaveformColumns (g, state, s, geometry.plotLeft, straightFrom);
            paintWaveformColumns (g, state, s, straightTo, geometry.plotRight);
        }

        // A fresh save state, opened after the first was restored, so this rectangle clip is not
        // intersected with the rounded one and is popped on return.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area.toNearestIntEdges());
        paintWaveformColumns (g, state, s, straightFrom, straightTo);
    }

    // Covers the half-open range [firstX, endX). Each column skips the bar columns and any without
    // peak data, and clamps minimum and maximum to ±1. It then draws a wide translucent glow
    // stretched glowOverhang beyond both ends, followed by the thin core. At s = 1 and scale 1, a
    // = 0.37 × 80 = 29.6, so a peak of ±0.5 spans cy ± 14.8 and its glow cy ± 16.9.
    void PunkDogWaveformRenderer::paintWaveformColumns (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                        float s, int firstX, int endX) const
    {
        if (state.peaks == nullptr)
            return;
        const auto& geometry = state.geometry;
        const auto area = geometry.plotArea;
        const int width = juce::jmax (1, geometry.plotRight - geometry.plotLeft);
        const auto& peaks = *state.peaks;
        const float a = waveformAmplitude * area.getHeight() * state.waveformScale;
        const float cy = area.getY() + area.getHeight() / 2.0f;
        const int barFirst = juce::roundToInt (firstBarColumn * s);
        const int barLast = juce::roundToInt (lastBarColumn * s);
        const float glowWidth = juce::jmax (1.0f, glowThickness * s);
        const float coreWidth = juce::jmax (1.0f, coreThickness * s);

        for (int x = firstX; x < endX; ++x)
        {
            if (x >= barFirst && x <= barLast)
                continue;
            // peaks holds one entry per column counted from plotLeft; columns past its end are
            // left empty.
            const auto index = (size_t) (x - geometry.plotLeft);
            if (index >= peaks.size() || ! peaks[index].hasData)
                continue;

            const float low = juce::jlimit (-1.0f, 1.0f, peaks[index].minimum);
            const float high = juce::jlimit (-1.0f, 1.0f, peaks[index].maximum);
            const float t = (float) (x - geometry.plotLeft) / (float) width;
            const auto colour = waveformColourAt (t);
            // Only the glow's alpha depends on which half the column is in; its colour is the
            // column's blended colour.
            const auto glowAlpha = (t < glowSwitch ? palette::acidGlow : palette::pinkGlow).getFloatAlpha();

            g.setColour (colour.withAlpha (glowAlpha));
            fillVerticalStroke (g, (float) x, cy - high * a - glowOverhang * s, cy - low * a + glowOverhang * s,
                                glowWidth);
            g.setColour (colour);
            fillVerticalStroke (g, (float) x, cy - high * a, cy - low * a, coreWidth);
        }
    }

    // Runs only for a selection of positive width. Under the rounded plot clip it fills a band
    // over the full plot height: a dark underlay plus translucent green when snapped, translucent
    // pink otherwise. It then redraws the selected columns' peaks in one solid colour at 0.39 of
    // the plot height. That is slightly taller than the 0.37 main trace, so they stand out over
    // it.
    void PunkDogWaveformRenderer::paintSelection (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                  float s) const
    {
        if (! state.hasSelection || state.selectionEndX <= state.selectionStartX)
            return;

        const auto& geometry = state.geometry;
        const auto area = geometry.plotArea;
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plotClip (geometry));

        const juce::Rectangle<float> band ((float) state.selectionStartX, area.getY(),
                                           (float) (state.selectionEndX - state.selectionStartX), area.getHeight());
        if (state.selectionSnapped)
        {
            g.setColour (palette::leatherBlack.withAlpha (snappedUnderlayAlpha));
            g.fillRect (band);
            g.setColour (palette::acidGreen.withAlpha (bandAlpha));
        }
        else
        {
            g.setColour (palette::punkPink.withAlpha (bandAlpha));
        }
        g.fillRect (band);

        if (state.peaks == nullptr)
            return;
        const auto& peaks = *state.peaks;
        const float a2 = selectionAmplitude * area.getHeight() * state.waveformScale;
        const float cy = area.getY() + area.getHeight() / 2.0f;
        const float thickness = juce::jmax (1.0f, selectionThickness * s);
        g.setColour (state.selectionSnapped ? palette::acidGreen.brighter (snappedWaveformBrightening)
                                            : palette::selectionWaveform);
        for (int x = state.selectionStartX; x < state.selectionEndX; ++x)
        {
            // The index is signed because selection columns may fall left of plotLeft; those are
            // skipped instead of wrapping around.
            const int index = x - geometry.plotLeft;
            if (index < 0 || index >= (int) peaks.size() || ! peaks[(size_t) index].hasData)
                continue;
            const float low = juce::jlimit (-1.0f, 1.0f, peaks[(size_t) index].minimum);
            const float high = juce::jlimit (-1.0f, 1.0f, peaks[(size_t) index].maximum);
            fillVerticalStroke (g, (float) x, cy - high * a2, cy - low * a2, thickness);
        }
    }

    // Scales the bar section separately in width and height to fill the bar rectangle. It is drawn
    // after the waveform and selection, so it covers the skipped columns.
    void PunkDogWaveformRenderer::paintBar (juce::Graphics& g, float s) const
    {
        const auto& section = assets->barSection;
        if (! section.isValid())
            return;
        const auto target = DesignPixels::scaled (bar, s);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImageTransformed (section,
                                juce::AffineTransform::scale (target.getWidth() / (float) section.getWidth(),
                                                              target.getHeight() / (float) section.getHeight())
                                    .translated (target.getX(), target.getY()));
    }

    // Places one claw per selection edge, centred on its x and the plot's middle and rounded to
    // whole pixels. Snapped selections use the prebuilt green claw drawn whole; others cut the
    // matching pink area straight from the claw-mark sheet. An invalid image simply leaves that
    // claw out.
    void PunkDogWaveformRenderer::paintSelectionCursors (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                         float s) const
    {
        if (! state.hasSelection || state.selectionEndX <= state.selectionStartX)
            return;

        const auto& art = assets.get();
        const auto area = state.geometry.plotArea;
        const float cy = area.getY() + area.getHeight() / 2.0f;
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);

        struct Edge
        {
            int x;
            const juce::Image& green;
            juce::Rectangle<int> pinkArea;
        };
        for (const auto& edge : { Edge { state.selectionStartX, art.leftGreenClaw, PunkDogAssets::leftClawArea },
                                  Edge { state.selectionEndX, art.rightGreenClaw, PunkDogAssets::rightClawArea } })
        {
            const auto target = juce::Rectangle<float> ((float) edge.x - clawHalfWidth * s, cy - clawHalfHeight * s,
                                                        2.0f * clawHalfWidth * s, 2.0f * clawHalfHeight * s)
                                    .toNearestInt();
            if (state.selectionSnapped)
            {
                if (edge.green.isValid())
                    g.drawImage (edge.green, target.getX(), target.getY(), target.getWidth(), target.getHeight(), 0, 0,
                                 edge.green.getWidth(), edge.green.getHeight());
            }
            else if (art.endpoints.isValid())
            {
                g.drawImage (art.endpoints, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                             edge.pinkArea.getX(), edge.pinkArea.getY(), edge.pinkArea.getWidth(),
                             edge.pinkArea.getHeight());
            }
        }
    }

    // Shown when capture failed, when paused during the blink's visible phase, or before any audio
    // has arrived. A failure outranks a pause: paused without failure draws just the word, with no
    // panel. Otherwise a panel carries the permission message in pink or the listening message in
    // green.
    void PunkDogWaveformRenderer::paintStatus (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                               bool pausedVisible) const
    {
        const bool shown = state.captureFailed || (state.capturePaused && pausedVisible) || ! state.audioReceived;
        if (! shown)
            return;

        const auto area = DesignPixels::scaled (statusPanel, s);
        if (! state.captureFailed && state.capturePaused)
        {
            drawLabel (g, "PAUSED", area, juce::Justification::centred, palette::punkPink,
                       juce::jmax (pausedFontMinimum, pausedFontHeight * s), true);
            return;
        }

        const auto colour = state.captureFailed ? palette::punkPink : palette::acidGreen;
        const juce::String text = state.captureFailed ? "SYSTEM AUDIO NEEDS PERMISSION" : "ALWAYS LISTENING...";
        drawPanel (g, area, statusPanelCut * s, palette::leatherBlack.withAlpha (statusPanelAlpha),
                   colour.withAlpha (statusStrokeAlpha), juce::jmax (1.0f, s));
        drawLabel (g, text, area, juce::Justification::centred, colour, statusFontHeight * s, true);
    }

    // Drawn only at the live edge and without a failure. p = 0.5 + 0.5 sin(0.0041 × now) runs 0…1,
    // so one cycle takes about 1532 ms. Over that cycle the radius grows from 2.2 to 3.3 design
    // pixels and the alpha from 0.65 to 0.95. The dot is centred on plotRight at the plot's
    // middle.
    void PunkDogWaveformRenderer::paintLiveDot (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                                double now) const
    {
        if (! state.atLiveEdge || state.captureFailed)
            return;
        const auto p = (float) (0.5 + 0.5 * std::sin (pulseRate * now));
        const auto r = (liveDotPulse * p + liveDotRadius) * s;
        const auto area = state.geometry.plotArea;
        const float cy = area.getY() + area.getHeight() / 2.0f;
        g.setColour (palette::punkPink.withAlpha (liveDotAlpha + liveDotPulseAlpha * p));
        g.fillEllipse ((float) state.geometry.plotRight - r, cy - r, 2.0f * r, 2.0f * r);
    }

    // The left label is fixed text; the right one reads NOW at the live edge and HISTORY
    // otherwise.
    void PunkDogWaveformRenderer::paintLabels (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const
    {
        const auto colour = palette::wornIvory.withAlpha (labelAlpha);
        drawLabel (g, "-60s", DesignPixels::scaled (leftLabel, s), juce::Justification::centredLeft, colour,
                   labelFontHeight * s, true);
        drawLabel (g, state.atLiveEdge ? "NOW" : "HISTORY", DesignPixels::scaled (rightLabel, s),
                   juce::Justification::centredRight, colour, labelFontHeight * s, true);
    }

    // Hidden unless hoverX lies within plotLeft…plotRight. The bubble is centred on the hover
    // column, then clamped so its left edge stays between 198 and 909 design pixels. At s = 1, a
    // hover at 210 would start at 176 and is moved to 198.
    void PunkDogWaveformRenderer::paintHoverBubble (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                    float s) const
    {
        if (state.hoverX < state.geometry.plotLeft || state.hoverX > state.geometry.plotRight)
            return;

        const auto left =
            juce::jlimit (bubbleLeftMinimum * s, bubbleLeftMaximum * s, (float) state.hoverX - bubbleWidth / 2.0f * s);
        const juce::Rectangle<float> bubble (left, bubbleTop * s, bubbleWidth * s, bubbleHeight * s);
        drawPanel (g, bubble, bubbleCut * s, palette::leatherBlack.withAlpha (bubbleFillAlpha),
                   palette::punkPink.withAlpha (bubbleStrokeAlpha), juce::jmax (1.0f, s));
        drawLabel (g, juce::String (state.hoverSeconds, 2) + "s", bubble, juce::Justification::centred,
                   palette::wornIvory, labelFontHeight * s, true);
    }

    // The order is fixed: snap, normalize, selection time, wave scale, zoom. paintFeatureControls
    // reads texts[0] to texts[4] in that order.
    juce::StringArray PunkDogWaveformRenderer::plateTexts (const ReplayWaveformRenderState& state)
    {
        return { state.snapEnabled ? "SNAP ON" : "SNAP OFF", state.normalizing ? "ANALYZING..." : "NORMALIZE -1 dBTP",
                 selectionTimeText (state), "WAVE " + juce::String (SkinText::wholeScale (state.waveformScale)) + "X",
                 "ZOOM " + juce::String (state.zoomFactor) + "X" };
    }

    void PunkDogWaveformRenderer::paintFeatureControls (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                        float s) const
    {
        const auto texts = plateTexts (state);
        // Snap is lit when enabled, and normalize once the selection is normalized rather than
        // while analysing. Time is lit whenever a selection exists, wave above 1×, and zoom at 2×
        // or more. The time panel has no action, so it never shows pressed.
        const Plate plates[] = {
            { snapControl, texts[0], palette::acidGreen, state.snapEnabled, SkinControlAction::toggleSnap },
            { normalizeControl, texts[1], palette::punkPink, state.selectionNormalized, SkinControlAction::normalize },
            { timePanel, texts[2], palette::punkPink, state.hasSelection, std::nullopt },
            { waveControl, texts[3], palette::punkPink, state.waveformScale > 1.0f, SkinControlAction::cycleWaveScale },
            { zoomControl, texts[4], palette::punkPink, state.zoomFactor >= 2, SkinControlAction::cycleZoom },
        };
        for (const auto& plate : plates)
            paintPlate (g, plate, state, s);
    }

    // Drawn only while the export tag is held. It darkens the frame, then outlines a rectangle
    // inset by 3 and 4.5 and shrunk by 6 on each axis, which is (1003, 300.5, 145, 88) at s = 1.
    void PunkDogWaveformRenderer::paintExportPressedLook (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                          float s) const
    {
        if (state.pressedControl != SkinControlAction::exportSelection)
            return;
        const auto frame = DesignPixels::scaled (exportPressedFrame, s);
        g.setColour (palette::leatherBlack.withAlpha (pressedTagDarkAlpha));
        g.fillRect (frame);
        g.setColour (palette::punkPink.withAlpha (pressedFrameAlpha));
        g.drawRect (juce::Rectangle<float> (frame.getX() + pressedFrameInsetX * s,
                                            frame.getY() + pressedFrameInsetY * s,
                                            juce::jmax (0.0f, frame.getWidth() - pressedFrameShrink * s),
                                            juce::jmax (0.0f, frame.getHeight() - pressedFrameShrink * s)),
                    juce::jmax (1.0f, s));
    }
} // namespace punkdog
