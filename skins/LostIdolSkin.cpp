/*
 * Describes the Lost Idol skin and paints it: a statue picture whose stone trough holds the
 * waveform. Each paint builds a Frame of plot measures from the geometry that geometryFor
 * produced. It then draws in a fixed order: picture, trough grid, centre band and waveform,
 * selection and shards, marks, labels and plaques, live dot, and tear. Layout is kept in design
 * pixels and multiplied by the scale s, while waveform columns and selection ends arrive in view
 * pixels. Trough contents are clipped to the trough polygon, except for columns in its middle,
 * which skip that clip.
 */
#include "skins/LostIdolSkin.h"
#include "skins/kit/MarkOverlayLayer.h"

#include <cmath>

namespace lostidol
{
    namespace
    {
        namespace palette
        {
            const juce::Colour abyss { 0xFF090D0F };
            const juce::Colour stoneDark { 0xFF332D25 };
            const juce::Colour stoneMid { 0xFF6F624D };
            const juce::Colour stoneLight { 0xFFA8946F };
            const juce::Colour verdigris { 0xFF49D5C7 };
            const juce::Colour blueMemory { 0xFF568CFF };
            const juce::Colour violetMemory { 0xFFBB67EC };
            const juce::Colour selectionWash { 0xFF39CBD0 };
            const juce::Colour selectionPeak { 0xFFB9FFFF };
            const juce::Colour warning { 0xFFD88763 };
            const juce::Colour inscription { 0xFFD2C59F };
        }

        // Design size and rectangles (design pixels).
        constexpr int designHeight = 521;
        const juce::Rectangle<int> wholeSkin { 0, 0, DesignPixels::width, designHeight };
        const juce::Rectangle<int> noDecoration { 0, 0, 1, 1 };
        const juce::Rectangle<int> dragHandle { 460, 40, 200, 270 }; // head and shoulders
        const juce::Rectangle<int> resizeHandle { 1128, 489, 24, 24 };
        const juce::Rectangle<int> face { 536, 88, 64, 92 }; // exports the selection
        // The plot that the geometry reports. Waveform columns run from plotLeftColumn to
        // plotRightColumn, both inside it.
        const juce::Rectangle<float> plot { 238.0f, 354.0f, 677.0f, 51.0f };
        constexpr float savedShadeAlpha = 0.22f; // marks' style: spans already saved
        constexpr float markLabelAlpha = 0.9f;
        constexpr float plotLeftColumn = 259.0f;
        constexpr float plotRightColumn = 902.0f;
        const juce::Rectangle<float> leftLabel { 250.0f, 410.0f, 48.0f, 16.0f };
        const juce::Rectangle<float> rightLabel { 858.0f, 410.0f, 58.0f, 16.0f };
        const juce::Rectangle<float> statusPlaque { 426.0f, 431.0f, 310.0f, 27.0f };
        const juce::Rectangle<float> tear { 557.0f, 108.0f, 16.0f, 54.0f }; // from the statue's eye
        // Everything of the picture that is not transparent lies in here.
        const juce::Rectangle<float> statueArea { 186.0f, 44.0f, 778.0f, 477.0f };

        // The trough opening, clockwise from its top-left corner.
        const juce::Point<float> troughCorners[] = {
            { 261, 355 }, { 899, 355 }, { 912, 359 }, { 895, 372 }, { 877, 385 }, { 854, 397 }, { 833, 403 },
            { 828, 405 }, { 324, 405 }, { 307, 403 }, { 302, 397 }, { 278, 385 }, { 265, 372 }, { 240, 359 },
        };
        // Between these columns the trough holds every waveform column, glow included, so
        // they are drawn without the polygon clip (which costs far more per column).
        constexpr float unclippedFromColumn = 306.0f;
        constexpr float unclippedToColumn = 848.0f;

        // Grid and centre band.
        constexpr double shortWindowSeconds = 10.0, mediumWindowSeconds = 30.0;
        constexpr int shortGridStep = 1, mediumGridStep = 5, longGridStep = 10;
        constexpr float gridInset = 5.0f;
        constexpr float gridAlpha = 0.075f;
        constexpr float centreBandAlpha = 0.23f;

        // Waveform.
        constexpr float amplitudeOfHeight = 0.31f;
        // Colour stop: across the first 52% of the plot, columns shift from verdigris to blue, and
        // from blue to violet after that.
        constexpr float blueAt = 0.52f;
        // Each column has a wide, faint glow that runs past both ends of a thinner, stronger core.
        constexpr float glowOverhang = 2.2f, glowThickness = 2.8f, coreThickness = 1.1f;
        constexpr float glowAlpha = 0.18f, selectionGlowAlpha = 0.22f;
        constexpr float coreAlpha = 0.88f, selectionCoreAlpha = 0.96f;

        // Selection and its shards.
        constexpr float washAlpha = 0.25f;
        constexpr float edgeAlpha = 0.5f;
        constexpr float shardAnchorInset = 2.0f;
        constexpr float shardSize = 5.5f;
        constexpr float shardShadowDrop = 1.5f, shardShadowAlpha = 0.92f;
        constexpr float shardOutlineAlpha = 0.94f;
        constexpr float gemRadius = 1.6f;

        // Labels, plaques and the live dot.
        constexpr float fontHeight = 9.0f;
        constexpr float labelAlpha = 0.78f;
        constexpr float hoverWidth = 68.0f, hoverHeight = 22.0f, hoverTop = 314.0f;
        // Bounds for the hover plaque's left edge. With its width of 68, the plaque stays between
        // 249 and 914, inside the plot.
        constexpr float hoverLeftMinimum = 249.0f, hoverLeftMaximum = 846.0f;
        constexpr float hoverFillAlpha = 0.93f, hoverStrokeAlpha = 0.7f;
        constexpr float statusFillAlpha = 0.87f, statusStrokeAlpha = 0.8f;
        constexpr int statusTextInsetX = 5, statusTextInsetY = 1;
        constexpr float liveDotDiameter = 4.8f;
        constexpr float liveDotAlpha = 0.82f;

        // Stone-button corners.
        constexpr float chipOfWidth = 0.11f, chipMinimum = 2.0f;

        // Resize grip.
        constexpr float gripDotDiameter = 10.0f, gripDotInset = 6.0f, gripDotAlpha = 0.88f;
        constexpr float gripLineAlpha = 0.72f;

        /** A vertical line from y1 down to y2, `thickness` wide and centred on x: what a drawn
        line with flat ends covers, without building a path. */
        void fillVerticalStroke (juce::Graphics& g, float x, float y1, float y2, float thickness)
        {
            g.fillRect (juce::Rectangle<float> (x - thickness * 0.5f, y1, thickness, y2 - y1));
        }

        // Fills the stone shape, then outlines it with a stroke that is s or one pixel wide,
        // whichever is wider.
        void drawPlaque (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, juce::Colour stroke, float s)
        {
            const auto plaque = LostIdolWaveformRenderer::makeStoneButtonPath (r);
            g.setColour (fill);
            g.fillPath (plaque);
            g.setColour (stroke);
            g.strokePath (plaque, juce::PathStrokeType (juce::jmax (1.0f, s)));
        }

        // t is a column's fraction across the plot. At t = 0.26 the colour is halfway from
        // verdigris to blue; at t = 0.76, (0.76 - 0.52) / 0.48 = 0.5, halfway from blue to violet.
        juce::Colour columnColour (float t)
        {
            if (t < blueAt)
                return palette::verdigris.interpolatedWith (palette::blueMemory, t / blueAt);
            return palette::blueMemory.interpolatedWith (palette::violetMemory, (t - blueAt) / (1.0f - blueAt));
        }

        // Grid lines fall every 1 s for windows up to 10 s, every 5 s up to 30 s, and every 10 s
        // beyond that.
        int gridStepSeconds (double visibleSeconds)
        {
            if (visibleSeconds <= shortWindowSeconds)
                return shortGridStep;
            if (visibleSeconds <= mediumWindowSeconds)
                return mediumGridStep;
            return longGridStep;
        }

        // A five-sided stone chip around (x, yA). It reaches u above and below the anchor, u to
        // the left and 0.78u to the right.
        juce::Path shardPath (float x, float yA, float u)
        {
            juce::Path p;
            p.startNewSubPath (x, yA - u);
            p.lineTo (x + 0.78f * u, yA - 0.18f * u);
            p.lineTo (x + 0.55f * u, yA + u);
            p.lineTo (x - 0.67f * u, yA + 0.74f * u);
            p.lineTo (x - u, yA - 0.23f * u);
            p.closeSubPath();
            return p;
        }

        struct StatusLine
        {
            juce::String text;
            juce::Colour colour;
        };

        // The checks run in priority order: failure, then pause, then no audio yet, then the
        // selection.
        StatusLine statusLineFor (const ReplayWaveformRenderState& state)
        {
            if (state.captureFailed)
                return { "SYSTEM AUDIO NEEDS PERMISSION", palette::warning };
            if (state.capturePaused)
                return { "MEMORY SUSPENDED", palette::warning };
            if (! state.audioReceived)
                return { "AWAITING MEMORY", palette::verdigris };
            // With audio but no selection, the text is empty, so paintStatusPlaque draws nothing.
            if (! state.hasSelection)
                return {};
            // For example: "1.25s - 3.50s    2.25s", giving start, end and duration with two
            // decimals each.
            return { juce::String (state.selectionStartSeconds, 2) + "s - "
                         + juce::String (state.selectionEndSeconds, 2) + "s    "
                         + juce::String (state.selectionDurationSeconds, 2) + "s",
                     palette::inscription };
        }
    }

    //==============================================================================
    /** The plot's vertical measures and columns in view pixels, worked out once per paint. */
    struct LostIdolWaveformRenderer::Frame
    {
        // All measures are in view pixels. width is at least 1, so colour fractions and grid
        // positions never divide by zero. The unclipped span is rounded inward and clamped so that
        // plotLeft <= unclippedFrom <= unclippedTo <= plotRight; at s = 1 it runs from 306 to 848
        // within 259 to 902.
        explicit Frame (const WaveformGeometry& geometry)
            : s (DesignPixels::scaleFor (geometry.bounds.getWidth())), top (geometry.plotArea.getY()),
              height (geometry.plotArea.getHeight()), bottom (geometry.plotArea.getBottom()), cy (top + height / 2.0f),
              plotLeft (geometry.plotLeft), plotRight (geometry.plotRight),
              width (juce::jmax (1, geometry.plotRight - geometry.plotLeft)),
              unclippedFrom (juce::jlimit (plotLeft, plotRight, (int) std::ceil (unclippedFromColumn * s))),
              unclippedTo (juce::jlimit (unclippedFrom, plotRight, (int) std::floor (unclippedToColumn * s)))
        {
        }

        float s, top, height, bottom, cy;
        int plotLeft, plotRight, width;
        int unclippedFrom, unclippedTo;
    };

    //==============================================================================
    const SkinRecord& skinRecord()
    {
        // Built once on first call. Its only control is the face, which exports the selection, and
        // the mark overlay in paint reads markStyle from this same record.
        static const SkinRecord record = []
        {
            SkinRecord r;
            r.id = SkinId::lostIdol;
            r.stableKey = "lostidol";
            r.displayName = "LOST IDOL";
            r.designSize = { DesignPixels::width, designHeight };
            r.layout = { wholeSkin, noDecoration, dragHandle, resizeHandle };
            r.controls = { { SkinControlAction::exportSelection, face, true, true } };
            r.create = SkinRecord::factoryOf<LostIdolSkin>;
            r.markStyle = { palette::inscription, palette::verdigris.withAlpha (savedShadeAlpha), palette::inscription,
                            palette::abyss.withAlpha (markLabelAlpha) };
            return r;
        }();
        return record;
    }

    LostIdolSkin::LostIdolSkin() : SkinDefinition (skinRecord()) {}

    // Tests pass their own image set here, and createWaveformRenderer hands it on to the renderer.
    LostIdolSkin::LostIdolSkin (const LostIdolAssets& assetsForTesting)
        : SkinDefinition (skinRecord()), assets (assetsForTesting)
    {
    }

    std::unique_ptr<WaveformSkinRenderer> LostIdolSkin::createWaveformRenderer() const
    {
        JUCE_ASSERT_MESSAGE_THREAD
        return std::make_unique<LostIdolWaveformRenderer> (assets);
    }

    // Draws a dark dot centred 6k in from the bottom-right corner, under three verdigris diagonals
    // that reach 2k, 6k and 10k. The lines are at least one pixel wide.
    void LostIdolSkin::paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float k) const
    {
        const auto r = handleBounds.getRight();
        const auto b = handleBounds.getBottom();
        g.setColour (palette::stoneDark.withAlpha (gripDotAlpha));
        const auto d = gripDotDiameter * k;
        g.fillEllipse (r - gripDotInset * k - d / 2.0f, b - gripDotInset * k - d / 2.0f, d, d);

        g.setColour (palette::verdigris.withAlpha (gripLineAlpha));
        const auto w = juce::jmax (1.0f, k);
        for (auto reach : { 2.0f, 6.0f, 10.0f })
            g.drawLine (r - reach * k, b - k, r - k, b - reach * k, w);
    }

    //==============================================================================
    LostIdolWaveformRenderer::LostIdolWaveformRenderer (const LostIdolAssets& assetsForTesting)
        : assets (assetsForTesting)
    {
    }

    LostIdolWaveformRenderer::LostIdolWaveformRenderer (SkinAssetSource<LostIdolAssets> source) : assets (source) {}

    // Unlike the given rectangle, the bounds here are the whole skin scaled by s. At s = 1,
    // plotLeft is 259 and plotRight is 902, giving 643 columns.
    WaveformGeometry LostIdolWaveformRenderer::geometryFor (juce::Rectangle<int> bounds) const
    {
        const float s = DesignPixels::scaleFor (bounds.getWidth());
        WaveformGeometry geometry;
        geometry.bounds = DesignPixels::scaled (wholeSkin, s);
        geometry.plotArea = DesignPixels::scaled (plot, s);
        geometry.plotLeft = juce::roundToInt (plotLeftColumn * s);
        geometry.plotRight = juce::roundToInt (plotRightColumn * s);
        geometry.restrictToPlotArea = false;
        return geometry;
    }

    // Returns only the status plaque's text, which is empty when no plaque shows.
    juce::String LostIdolWaveformRenderer::statusText (const ReplayWaveformRenderState& state)
    {
        return statusLineFor (state).text;
    }

    juce::Path LostIdolWaveformRenderer::makeStoneButtonPath (juce::Rectangle<float> r)
    {
        // A chip deeper than half the height would cross the opposite corner's cut and tangle
        // the outline of a wide, low plaque, so it is held at half the height.
        const auto chip = juce::jmin (juce::jmax (chipMinimum, chipOfWidth * r.getWidth()), r.getHeight() * 0.5f);
        const auto x = r.getX(), y = r.getY(), right = r.getRight(), bottom = r.getBottom();
        juce::Path p;
        // Eight points run clockwise, with each corner cut by a slightly different fraction of
        // chip. The status plaque (310 x 27) gets chip = min(34.1, 13.5) = 13.5; the hover plaque
        // (68 x 22) keeps 7.48.
        p.startNewSubPath (x + chip, y);
        p.lineTo (right - 0.65f * chip, y + 0.18f * chip);
        p.lineTo (right, y + chip);
        p.lineTo (right - 0.12f * chip, bottom - 0.55f * chip);
        p.lineTo (right - chip, bottom);
        p.lineTo (x + 0.72f * chip, bottom - 0.1f * chip);
        p.lineTo (x, bottom - chip);
        p.lineTo (x + 0.12f * chip, y + 0.65f * chip);
        p.closeSubPath();
        return p;
    }

    // The trough polygon scaled by s. Both clipping and the repaint area use it, so they always
    // match in shape.
    juce::Path LostIdolWaveformRenderer::makeTroughPath (float s)
    {
        juce::Path p;
        // The path starts at the first corner, runs through all 14 corners, and closes back to the
        // start.
        p.startNewSubPath (troughCorners[0] * s);
        for (const auto& corner : troughCorners)
            p.lineTo (corner * s);
        p.closeSubPath();
        return p;
    }

    juce::Rectangle<int> LostIdolWaveformRenderer::audioDependentArea (const WaveformGeometry& geometry) const
    {
        // The waveform, grid and selection are all clipped to the trough.
        const auto s = DesignPixels::scaleFor (geometry.bounds.getWidth());
        // At s = 1 this box spans x 240 to 912 and y 355 to 405, the extremes of the corners.
        return makeTroughPath (s).getBounds().getSmallestIntegerContainer();
    }

    void LostIdolWaveformRenderer::paint (juce::Graphics& g, const ReplayWaveformRenderState& state)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        const Frame frame (state.geometry);
        const auto s = frame.s;
        // A scale of zero or less draws nothing.
        if (s <= 0.0f)
            return;

        // Each layer paints over the earlier ones, so this order decides what covers what.
        paintPicture (g, s);
        paintTroughContents (g, state, frame);
        paintShards (g, state, frame);
        // The marks lie over the trough and the shards, but under the labels and plaques.
        MarkOverlayLayer::paint (g, state.overlays, state.geometry.plotArea, skinRecord().markStyle, s);
        paintLabels (g, state, s);
        paintHoverPlaque (g, state, s);
        paintStatusPlaque (g, state, s);
        paintLiveDot (g, state, frame);
        paintTear (g, state, s);
    }

    void LostIdolWaveformRenderer::paintPicture (juce::Graphics& g, float s)
    {
        // Blending the picture's transparent margins would cost as much as the statue itself.
        juce::Graphics::ScopedSaveState saved (g);
        // Clips to the statue's opaque box, then draws the main image, stretched over the whole
        // scaled skin, through the cache.
        g.reduceClipRegion (DesignPixels::scaled (statueArea, s).getSmallestIntegerContainer());
        pictureCache.drawStretched (g, assets->main, DesignPixels::scaled (wholeSkin, s));
    }

    void LostIdolWaveformRenderer::paintTroughContents (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                        const Frame& frame) const
    {
        // Everything here lies inside the trough. Columns in the trough's middle cannot reach
        // its edges, so they skip the polygon clip; the order of the layers stays the same.
        const auto trough = makeTroughPath (frame.s);
        const auto troughBox = trough.getBounds().getSmallestIntegerContainer();
        // Runs paintLayers under the trough clip and restores the clip afterwards. If the box
        // misses the current clip entirely, nothing is painted.
        const auto clippedToTrough = [&g, &trough, troughBox] (auto&& paintLayers)
        {
            // The box first: the polygon's clip is then built over the trough's rows only.
            juce::Graphics::ScopedSaveState saved (g);
            if (g.reduceClipRegion (troughBox))
            {
                g.reduceClipRegion (trough);
                paintLayers();
            }
        };

        // The plain pass draws the grid and centre band, then every column in three spans: left
        // clipped, middle unclipped, right clipped.
        clippedToTrough (
            [&]
            {
                paintGrid (g, state, frame);
                paintCentreBand (g, frame);
                paintWaveform (g, state, frame, false, frame.plotLeft, frame.unclippedFrom);
            });
        paintWaveform (g, state, frame, false, frame.unclippedFrom, frame.unclippedTo);
        clippedToTrough ([&] { paintWaveform (g, state, frame, false, frame.unclippedTo, frame.plotRight); });

        // With no selection, or an empty one, the plain pass is the last.
        if (! state.hasSelection || state.selectionEndX <= state.selectionStartX)
            return;
        // The selected pass draws the band, then redraws the selected columns in the selection
        // colour over the plain ones, in the same three spans.
        clippedToTrough (
            [&]
            {
                paintSelectionBand (g, state, frame);
                paintWaveform (g, state, frame, true, frame.plotLeft, frame.unclippedFrom);
            });
        paintWaveform (g, state, frame, true, frame.unclippedFrom, frame.unclippedTo);
        clippedToTrough ([&] { paintWaveform (g, state, frame, true, frame.unclippedTo, frame.plotRight); });
    }

    void LostIdolWaveformRenderer::paintGrid (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                              const Frame& frame) const
    {
        // Guards the division by visibleSeconds below.
        if (state.visibleSeconds <= 0.0)
            return;
        const auto step = gridStepSeconds (state.visibleSeconds);
        const auto y1 = frame.top + gridInset * frame.s;
        const auto y2 = frame.bottom - gridInset * frame.s;
        g.setColour (palette::stoneLight.withAlpha (gridAlpha));
        // The cast truncates. With 45 s visible and a 10 s step, lines stand at 0 to 40 and none
        // at 45.
        for (int seconds = 0; seconds <= (int) state.visibleSeconds; seconds += step)
        {
            // Example: with 10 s visible at s = 1, the step is 1 and there are 643 columns, giving
            // 11 lines; the second sits at 259 + round(64.3) = 323.
            const auto x = frame.plotLeft + juce::roundToInt ((double) seconds * frame.width / state.visibleSeconds);
            // Lines are inset by 5 design pixels at top and bottom, and their height never goes
            // negative.
            g.fillRect (juce::Rectangle<float> ((float) x, y1, 1.0f, juce::jmax (0.0f, y2 - y1)));
        }
    }

    void LostIdolWaveformRenderer::paintCentreBand (juce::Graphics& g, const Frame& frame) const
    {
        // The band's gradient runs from verdigris at plotLeft to violet at plotRight. The band is
        // s or one pixel tall, centred on cy.
        g.setGradientFill (juce::ColourGradient (palette::verdigris.withAlpha (centreBandAlpha), (float) frame.plotLeft,
                                                 frame.cy, palette::violetMemory.withAlpha (centreBandAlpha),
                                                 (float) frame.plotRight, frame.cy, false));
        g.fillRect (juce::Rectangle<float> ((float) frame.plotLeft, frame.cy - 0.5f * frame.s, (float) frame.width,
                                            juce::jmax (1.0f, frame.s)));
    }

    void LostIdolWaveformRenderer::paintWaveform (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                  const Frame& frame, bool inSelection, int firstX, int endX) const
    {
        if (state.peaks == nullptr)
            return;

        // A plain span covers the whole plot.
        auto from = frame.plotLeft, to = frame.plotRight;
        if (inSelection)
        {
            // Selected spans are clamped to the plot. Both kinds are then narrowed to firstX up
            // to, but not including, endX.
            from = juce::jlimit (frame.plotLeft, frame.plotRight, state.selectionStartX);
            to = juce::jlimit (frame.plotLeft, frame.plotRight, state.selectionEndX);
        }
        from = juce::jmax (from, firstX);
        to = juce::jmin (to, endX);

        const auto& peaks = *state.peaks;
        // a is 0.31 times the plot height. At s = 1 that is 15.81, so a peak of 1 rises to cy -
        // 15.81.
        const auto a = amplitudeOfHeight * frame.height;
        const auto overhang = glowOverhang * frame.s;
        const auto glowWidth = juce::jmax (1.0f, glowThickness * frame.s);
        const auto coreWidth = juce::jmax (1.0f, coreThickness * frame.s);
        for (int x = from; x < to; ++x)
        {
            const auto index = (size_t) (x - frame.plotLeft);
            // Columns beyond the peak data, or without data, stay empty.
            if (index >= peaks.size() || ! peaks[index].hasData)
                continue;
            // Peaks are clamped to -1 to 1, so a column's core spans at most 62% of the plot
            // height.
            const auto y1 = frame.cy - juce::jlimit (-1.0f, 1.0f, peaks[index].maximum) * a;
            const auto y2 = frame.cy - juce::jlimit (-1.0f, 1.0f, peaks[index].minimum) * a;
            // Plain columns take their colour from their position across the plot; selected
            // columns are all selectionPeak.
            const auto colour = inSelection ? palette::selectionPeak
                                            : columnColour ((float) (x - frame.plotLeft) / (float) frame.width);

            // The glow is drawn first and the core over it. The selected pass uses stronger
            // alphas.
            g.setColour (colour.withAlpha (inSelection ? selectionGlowAlpha : glowAlpha));
            fillVerticalStroke (g, (float) x, y1 - overhang, y2 + overhang, glowWidth);
            g.setColour (colour.withAlpha (inSelection ? selectionCoreAlpha : coreAlpha));
            fillVerticalStroke (g, (float) x, y1, y2, coreWidth);
        }
    }

    void LostIdolWaveformRenderer::paintSelectionBand (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                       const Frame& frame) const
    {
        // The wash covers the full plot height. Its two ends get one-pixel lines in selectionPeak.
        const auto x1 = (float) state.selectionStartX, x2 = (float) state.selectionEndX;
        g.setColour (palette::selectionWash.withAlpha (washAlpha));
        g.fillRect (juce::Rectangle<float> (x1, frame.top, x2 - x1, frame.height));
        g.setColour (palette::selectionPeak.withAlpha (edgeAlpha));
        for (auto x : { x1, x2 })
            g.drawLine (x, frame.top, x, frame.bottom);
    }

    // Draws four shards, at the top and bottom of each selection edge. They are drawn after the
    // trough clip is restored, so they can sit over the trough's rim.
    void LostIdolWaveformRenderer::paintShards (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                const Frame& frame) const
    {
        if (! state.hasSelection || state.selectionEndX <= state.selectionStartX)
            return;

        const auto s = frame.s;
        const auto u = shardSize * s;
        const auto outline = palette::verdigris.withAlpha (shardOutlineAlpha);
        for (auto x : { (float) state.selectionStartX, (float) state.selectionEndX })
            for (auto yA : { frame.top + shardAnchorInset * s, frame.bottom - shardAnchorInset * s })
            {
                const auto shard = shardPath (x, yA, u);
                g.setColour (palette::abyss.withAlpha (shardShadowAlpha));
                // The shadow is the same shape moved 1.5 design pixels down, so it peeks out under
                // the shard.
                g.fillPath (shard, juce::AffineTransform::translation (0.0f, shardShadowDrop * s));
                // Light stone at the top of the shard, dark at the bottom.
                g.setGradientFill (
                    juce::ColourGradient (palette::stoneLight, x, yA - u, palette::stoneDark, x, yA + u, false));
                g.fillPath (shard);
                g.setColour (outline);
                g.strokePath (shard, juce::PathStrokeType (juce::jmax (1.0f, s)));
                // A small gem is drawn on the anchor, in the outline colour.
                g.fillEllipse (x - gemRadius * s, yA - gemRadius * s, 2.0f * gemRadius * s, 2.0f * gemRadius * s);
            }
    }

    void LostIdolWaveformRenderer::paintLabels (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                float s) const
    {
        const auto colour = palette::inscription.withAlpha (labelAlpha);
        // The left label is fixed text, whatever the window's length.
        SkinText::drawLabel (g, "-60s", DesignPixels::scaled (leftLabel, s), juce::Justification::centredLeft, colour,
                             fontHeight * s, true, true);
        // The right label reads NOW at the live edge and HISTORY otherwise.
        SkinText::drawLabel (g, state.atLiveEdge ? "NOW" : "HISTORY", DesignPixels::scaled (rightLabel, s),
                             juce::Justification::centredRight, colour, fontHeight * s, true, true);
    }

    void LostIdolWaveformRenderer::paintHoverPlaque (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                     float s) const
    {
        // The plaque shows only while hovering inside the plot's columns, with both ends included.
        if (state.hoverX < state.geometry.plotLeft || state.hoverX > state.geometry.plotRight)
            return;

        // The plaque is centred on the cursor, then held between 249 and 846 design pixels. At s =
        // 1, a hover x of 260 gives 226, which is raised to 249.
        const auto left =
            juce::jlimit (hoverLeftMinimum * s, hoverLeftMaximum * s, (float) state.hoverX - hoverWidth / 2.0f * s);
        const juce::Rectangle<float> plaque (left, hoverTop * s, hoverWidth * s, hoverHeight * s);
        drawPlaque (g, plaque, palette::abyss.withAlpha (hoverFillAlpha),
                    palette::verdigris.withAlpha (hoverStrokeAlpha), s);
        SkinText::drawLabel (g, juce::String (state.hoverSeconds, 2) + "s", plaque, juce::Justification::centred,
                             palette::inscription, fontHeight * s, true, true);
    }

    void LostIdolWaveformRenderer::paintStatusPlaque (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                      float s) const
    {
        const auto line = statusLineFor (state);
        // With no status text there is no plaque.
        if (line.text.isEmpty())
            return;

        const auto plaque = DesignPixels::scaled (statusPlaque, s);
        drawPlaque (g, plaque, palette::abyss.withAlpha (statusFillAlpha),
                    palette::stoneMid.withAlpha (statusStrokeAlpha), s);
        // The text area is in whole pixels, inset 5 at the sides and 1 at top and bottom, and
        // never gets a negative size.
        const auto whole = plaque.toNearestInt();
        const juce::Rectangle<int> textArea (whole.getX() + statusTextInsetX, whole.getY() + statusTextInsetY,
                                             juce::jmax (0, whole.getWidth() - 2 * statusTextInsetX),
                                             juce::jmax (0, whole.getHeight() - 2 * statusTextInsetY));
        SkinText::drawFittedLabel (g, line.text, textArea, juce::Justification::centred, line.colour, fontHeight * s,
                                   true);
    }

    void LostIdolWaveformRenderer::paintLiveDot (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                 const Frame& frame) const
    {
        // The dot shows only at the live edge while capture is running.
        if (! state.atLiveEdge || state.captureFailed || state.capturePaused)
            return;
        const auto d = liveDotDiameter * frame.s;
        g.setColour (palette::verdigris.withAlpha (liveDotAlpha));
        // The dot sits at the right end of the centre line.
        g.fillEllipse ((float) frame.plotRight - d / 2.0f, frame.cy - d / 2.0f, d, d);
    }

    void LostIdolWaveformRenderer::paintTear (juce::Graphics& g, const ReplayWaveformRenderState& state, float s)
    {
        // The tear is drawn only while a selection exists.
        if (state.hasSelection)
            tearCache.drawStretched (g, assets->tear, DesignPixels::scaled (tear, s));
    }

} // namespace lostidol
