/*
 * Builds the KAL skin's record and paints its panel. KalRenderer::paint splits each paint into two
 * parts. The panel outside the plot (paper grain, status word, grip, rules, ruler and keys) comes
 * from a cached image, keyed by a string that encodes everything the panel shows. The plot
 * (selection band, centre line, waveform and selection edges) is drawn fresh on every paint under
 * a scale transform, and the mark overlays go on top. Layout is kept in design pixels and
 * multiplied by s, the scale that DesignPixels::scaleFor derives from the view width. Waveform
 * columns and selection ends arrive in view pixels and are divided by s to meet the design
 * coordinates.
 */
#include "skins/KalSkin.h"
#include "skins/kit/MarkOverlayLayer.h"

#include <cmath>

namespace kal
{
    namespace
    {
        // Palette.
        namespace palette
        {
            const juce::Colour paper { 0xFFE9E7E1 };
            const juce::Colour ink { 0xFF11110F };
            const juce::Colour signal { 0xFFFF5722 };
            const juce::Colour disabledExportFill { 0xFF6E6D67 };
        }

        constexpr float gripOutlineAlpha = 0.36f;
        constexpr float selectionBandAlpha = 0.16f;
        constexpr float resizeHandleAlpha = 0.48f;
        constexpr float pressedDarkening = 0.18f;
        constexpr float savedShadeAlpha = 0.3f;

        // Design size and rectangles (design pixels).
        constexpr int designHeight = 218;
        // The whole panel. Its scaled size is the pixel size of the cached panel image.
        const juce::Rectangle<int> panel { 0, 0, DesignPixels::width, designHeight };
        const juce::Rectangle<int> livePauseText { 26, 15, 76, 33 };
        const juce::Rectangle<int> grip { 12, 64, 84, 86 };
        const juce::Rectangle<int> snap { 14, 173, 138, 38 };
        const juce::Rectangle<int> wave { 166, 173, 128, 38 };
        const juce::Rectangle<int> zoom { 304, 173, 128, 38 };
        const juce::Rectangle<int> durationReadout { 466, 173, 228, 38 };
        const juce::Rectangle<int> normalize { 710, 173, 216, 38 };
        const juce::Rectangle<int> exportKey { 940, 173, 200, 38 };
        // The waveform plot runs from y 14 to 126, so centreLineY (70) is its vertical middle: 14
        // + 112 / 2.
        const juce::Rectangle<int> plot { 122, 14, 1022, 112 };
        const juce::Rectangle<int> resizeHandle { 1145, 202, 14, 15 };
        const juce::Rectangle<float> lamp { 12.0f, 27.0f, 9.0f, 9.0f };
        const juce::Rectangle<int> messagePlate { 122, 106, 1022, 40 }; // over the plot's lower edge

        constexpr int menuCommandId = 9223;

        // This is the same as plot.getRight() (122 + 1022). Waveform columns run from the plot's
        // left edge to this column.
        constexpr int plotRightColumn = 1144;
        constexpr int centreLineY = 70;
        // Design pixels of a full-scale peak at wave scale 1. A peak of 1.0 rises 53.76 above the
        // centre line, just short of the plot's top, which is 56 above it.
        constexpr float fullScaleHeight = 53.76f;
        constexpr float audioAreaMargin = 2.0f; // design pixels around the plot repainted for new audio

        // Grip bars: three 32 x 2 bars centred on the grip, 8 pixels apart.
        constexpr int gripBarWidth = 32;
        constexpr int gripBarHeight = 2;
        constexpr int gripBarSpacing = 8;

        // Rules.
        const juce::Rectangle<int> verticalRule { 108, 8, 1, 148 };
        const juce::Rectangle<int> horizontalRule { 8, 164, 1144, 1 };

        // Selection edges and caps.
        constexpr float edgeWidth = 2.0f;
        // Caps run from y 6 to 14, so they sit just above the plot and end on its top edge.
        constexpr float capWidth = 16.0f;
        constexpr float capTop = 6.0f;
        constexpr float capHeight = 8.0f;
        constexpr float capStroke = 2.0f;

        // Time ruler.
        const juce::Rectangle<int> rulerBaseline { 122, 134, 1022, 1 };
        const juce::Rectangle<int> leftRulerLabelArea { 122, 139, 90, 22 };
        // Twenty ticks span the plot's width, and every fifth is a longer, labelled major tick.
        // The left label at the plot's left edge stands for the window's start.
        constexpr int rulerTickCount = 20;
        constexpr int majorTickEvery = 5;
        constexpr int majorTickTop = 129;
        constexpr int majorTickHeight = 9;
        constexpr int minorTickTop = 132;
        constexpr int minorTickHeight = 4;
        // A 90-wide label box starts at offset + 77, which centres it on its tick at 122 + offset,
        // because 77 = 122 - 45. The offset is capped at 977 so the last box ends at 1144, the
        // plot's right edge.
        constexpr int tickLabelMaxOffset = 977;
        constexpr int tickLabelShift = 77;
        constexpr int tickLabelTop = 139;
        constexpr int tickLabelWidth = 90;
        constexpr int tickLabelHeight = 22;

        // Type.
        constexpr float statusFontHeight = 19.0f;
        constexpr float rulerFontHeight = 17.0f;
        constexpr float keyFontHeight = 22.0f;

        // Noise tile.
        constexpr int noiseTileSize = 96;
        constexpr int noiseSeed = 4811;
        constexpr int noiseSpread = 3;

        // The fixed seed gives the same grain on every run. Each pixel shifts all three paper
        // channels by the same d, from -3 to 3, so the grain is a lighter or darker grey of paper
        // that stays inside 0 to 255.
        juce::Image makeNoiseTile()
        {
            juce::Image tile (juce::Image::RGB, noiseTileSize, noiseTileSize, false);
            juce::Random random (noiseSeed);
            for (int y = 0; y < noiseTileSize; ++y)
                for (int x = 0; x < noiseTileSize; ++x)
                {
                    const int d = random.nextInt (2 * noiseSpread + 1) - noiseSpread;
                    tile.setPixelAt (x, y,
                                     juce::Colour::fromRGB ((juce::uint8) (palette::paper.getRed() + d),
                                                            (juce::uint8) (palette::paper.getGreen() + d),
                                                            (juce::uint8) (palette::paper.getBlue() + d)));
                }
            return tile;
        }

        // Fills the key, outlines it in ink and fits its label inside. The key being pressed is
        // darkened by 18%. The export key's label is paper-coloured so that it reads on that key's
        // dark fill.
        void drawKey (juce::Graphics& g, const ReplayWaveformRenderState& state, juce::Rectangle<int> area,
                      const juce::String& label, SkinControlAction action, juce::Colour fill)
        {
            if (state.pressedControl == action)
                fill = fill.darker (pressedDarkening);
            g.setColour (fill);
            g.fillRect (area);
            g.setColour (palette::ink);
            g.drawRect (area, 1);
            const auto labelColour = action == SkinControlAction::exportSelection ? palette::paper : palette::ink;
            SkinText::drawFittedLabel (g, label, area, juce::Justification::centred, labelColour, keyFontHeight, true);
        }
    }

    //==============================================================================
    const SkinRecord& skinRecord()
    {
        // Built once on first call. The constructor and the mark overlay in paint both read this
        // one record.
        static const SkinRecord record = []
        {
            SkinRecord r;
            r.id = SkinId::kal;
            r.stableKey = "kal";
            r.displayName = "KAL";
            r.designSize = { DesignPixels::width, designHeight };
            r.layout = { panel, {}, grip, resizeHandle };
            r.controls = {
                { SkinControlAction::togglePause, livePauseText, false, false },
                { SkinControlAction::toggleSnap, snap, false, false },
                { SkinControlAction::cycleWaveScale, wave, false, false },
                { SkinControlAction::cycleZoom, zoom, false, false },
                { SkinControlAction::normalize, normalize, true, false },
                { SkinControlAction::exportSelection, exportKey, true, false },
            };
            r.hasFeatureControls = true;
            r.messagePlateArea = messagePlate;
            r.menu = { menuCommandId, "KAL", "切换到 KAL 皮肤", '1' };
            r.create = SkinRecord::factoryOf<KalSkin>;
            r.markStyle = { palette::signal, palette::disabledExportFill.withAlpha (savedShadeAlpha), palette::paper,
                            palette::ink };
            return r;
        }();
        return record;
    }

    KalSkin::KalSkin() : SkinDefinition (skinRecord()) {}

    std::unique_ptr<WaveformSkinRenderer> KalSkin::createWaveformRenderer() const
    {
        JUCE_ASSERT_MESSAGE_THREAD
        return std::make_unique<KalRenderer>();
    }

    // Draws two diagonal strokes, 4k and 9k long, each ending one k inside the bottom-right
    // corner, with k as the stroke width.
    void KalSkin::paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float k) const
    {
        g.setColour (palette::ink.withAlpha (resizeHandleAlpha));
        const auto r = handleBounds.getRight();
        const auto b = handleBounds.getBottom();
        g.drawLine (r - 4.0f * k, b - k, r - k, b - 4.0f * k, k);
        g.drawLine (r - 9.0f * k, b - k, r - k, b - 9.0f * k, k);
    }

    //==============================================================================
    KalRenderer::KalRenderer() : noiseTile (makeNoiseTile()) {}

    void KalRenderer::setClockForTesting (std::function<double()> newClock)
    {
        clock.setForTesting (std::move (newClock));
    }

    // Scales the design plot into view pixels. With s = 0.5, plotLeft is 61 and plotRight is
    // round(572) = 572, so paintWaveform gets 511 columns.
    WaveformGeometry KalRenderer::geometryFor (juce::Rectangle<int> bounds) const
    {
        const float s = DesignPixels::scaleFor (bounds.getWidth());
        WaveformGeometry geometry;
        geometry.bounds = bounds.toFloat();
        geometry.plotArea = plot.toFloat() * s;
        geometry.plotLeft = juce::roundToInt ((float) plot.getX() * s);
        geometry.plotRight = juce::roundToInt ((float) plotRightColumn * s);
        geometry.restrictToPlotArea = true;
        return geometry;
    }

    // Grows the plot by two design pixels on each side, scales it, and rounds it outward to whole
    // view pixels.
    juce::Rectangle<int> KalRenderer::audioDependentArea (const WaveformGeometry& geometry) const
    {
        const float s = DesignPixels::scaleFor (geometry.bounds.getWidth());
        return (plot.toFloat().expanded (audioAreaMargin) * s).getSmallestIntegerContainer();
    }

    // The checks run in priority order. A failed capture reads ERROR even while paused, and a
    // pause wins over received audio.
    juce::String KalRenderer::statusWordFor (const ReplayWaveformRenderState& state)
    {
        if (state.captureFailed)
            return "ERROR";
        if (state.capturePaused)
            return "PAUSED";
        if (state.audioReceived)
            return "LIVE";
        return "WAITING";
    }

    juce::String KalRenderer::formatRulerValue (double value)
    {
        // Near-whole values print as the whole number: JUCE's zero-place form would print
        // every digit of, say, 2.0208333 (a pan of 97000 frames).
        const double whole = std::round (value);
        // For example, 2.5 prints "2.5", while 1.96 is 0.04 from 2 and prints "2".
        if (std::abs (value - whole) >= 0.05)
            return juce::String (value, 1);
        return juce::String (whole, 0);
    }

    juce::String KalRenderer::leftRulerLabel (const ReplayWaveformRenderState& state)
    {
        // This is the oldest visible time. With 60 seconds visible and no pan it gives "-60 s".
        return "-" + formatRulerValue (state.visibleSeconds + state.panSeconds) + " s";
    }

    juce::String KalRenderer::majorTickLabel (const ReplayWaveformRenderState& state, int k)
    {
        // Tick 20 is the plot's right edge. At the live edge it reads NOW; otherwise it shows the
        // pan alone, e.g. "-12" when panned 12 s.
        if (k == rulerTickCount && state.atLiveEdge)
            return "NOW";
        // Tick k lies (20 - k) twentieths of the window back. With 60 s visible and no pan, tick 5
        // reads "-45" and tick 15 reads "-15".
        return "-" + formatRulerValue ((rulerTickCount - k) * state.visibleSeconds / rulerTickCount + state.panSeconds);
    }

    void KalRenderer::paint (juce::Graphics& g, const ReplayWaveformRenderState& state)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        const float s = DesignPixels::scaleFor (state.geometry.bounds.getWidth());
        // A scale of zero or less draws nothing.
        if (s <= 0.0f)
            return;

        const auto word = statusWordFor (state);
        // Only PAUSED follows the blink; the other words always show. wordVisible is part of the
        // panel key, so each change in the blink renders the cached panel again.
        const bool blinkShown = pauseBlink.isShown (state.capturePaused, clock.nowMilliseconds());
        const bool wordVisible = word != "PAUSED" || blinkShown;
        // The panel goes down first as an opaque image covering the plot too. The plot layers and
        // marks then paint over its plot area.
        paintCachedPanel (g, state, s, word, wordVisible);

        paintPlotLayers (g, state, s);
        // The marks come last, so they lie over the waveform and the selection.
        MarkOverlayLayer::paint (g, state.overlays, state.geometry.plotArea, skinRecord().markStyle, s);
    }

    void KalRenderer::paintPlotLayers (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const
    {
        // The saved state removes the scale transform again, so the caller's graphics is unchanged
        // afterwards.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (s));

        // An empty or inverted selection draws neither band nor edges.
        const bool selectionShown = state.hasSelection && state.selectionEndX > state.selectionStartX;
        const auto selectionColour = state.selectionSnapped ? palette::signal : palette::ink;
        // Selection ends are in view pixels. Dividing by s puts them into the design coordinates
        // of the scaled graphics.
        const float sx = (float) state.selectionStartX / s;
        const float ex = (float) state.selectionEndX / s;

        // The band lies beneath the centre line and the waveform, and the edges lie over both.
        if (selectionShown)
            paintSelectionBand (g, sx, ex, selectionColour);
        g.setColour (palette::ink);
        g.fillRect (plot.getX(), centreLineY, plot.getWidth(), 1);
        paintWaveform (g, state, s, selectionShown, selectionColour);
        if (selectionShown)
            paintSelectionEdges (g, sx, ex, selectionColour, state.selectionSnapped);
    }

    juce::String KalRenderer::panelKeyFor (const ReplayWaveformRenderState& state, float s, const juce::String& word,
                                           bool wordVisible)
    {
        // Everything the panel layers show; the plot's own layers are drawn on every paint.
        juce::String key;
        // Every state value a panel layer draws must appear in this key, or the cached image keeps
        // the old value. The ruler labels go in as whole strings because pan and window length
        // both change them.
        key << s << '|' << word << (wordVisible ? "+" : "-") << '|' << leftRulerLabel (state);
        for (int k = majorTickEvery; k <= rulerTickCount; k += majorTickEvery)
            key << '|' << majorTickLabel (state, k);
        // An absent pressed control is written as -1, which differs from every pressed control's
        // number.
        key << '|' << (int) state.snapEnabled << SkinText::wholeScale (state.waveformScale) << state.zoomFactor << '|'
            << juce::String (state.selectionDurationSeconds, 2) << '|' << (int) state.normalizing
            << (int) state.selectionNormalized << (int) state.hasSelection << '|'
            << (state.pressedControl.has_value() ? (int) *state.pressedControl : -1);
        return key;
    }

    void KalRenderer::paintCachedPanel (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                        const juce::String& word, bool wordVisible)
    {
        // The panel (paper, status word, grip, rules, ruler and keys) lies outside the plot
        // and changes rarely, while the scaled noise fill and the text are the dearest
        // layers: it is rendered into an image of the view's pixel size when what it shows
        // changes, and copied on every other paint.
        const int width = juce::roundToInt ((float) panel.getWidth() * s);
        const int height = juce::roundToInt ((float) panel.getHeight() * s);
        // A view too small to round to one pixel skips the panel.
        if (width <= 0 || height <= 0)
            return;

        const auto& image = panelCache.imageFor (
            { width, height }, panelKeyFor (state, s, word, wordVisible), juce::Image::RGB,
            [&] (juce::Graphics& panelGraphics) { paintPanelLayers (panelGraphics, state, s, word, wordVisible); });
        // Drawn at the view origin with no transform. The panel starts at design 0,0, and the
        // image is already in view pixels.
        g.drawImageAt (image, 0, 0);
    }

    void KalRenderer::paintPanelLayers (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                        const juce::String& word, bool wordVisible) const
    {
        // This fill is in view pixels, before the scale, so the whole image is paper even where
        // rounding makes it a pixel larger than the scaled panel.
        g.fillAll (palette::paper);
        g.addTransform (juce::AffineTransform::scale (s));
        // The layers are drawn in back-to-front order: grain, status, grip and rules, ruler, keys.
        paintBackground (g);
        paintStatusWord (g, word, wordVisible);
        paintGripAndRules (g);
        paintRuler (g, state);
        paintKeys (g, state);
    }

    void KalRenderer::paintBackground (juce::Graphics& g) const
    {
        // The tile is anchored at design 0,0 under the scale transform, so the grain grows and
        // shrinks with the view.
        g.setTiledImageFill (noiseTile, 0, 0, 1.0f);
        g.fillRect (panel);
    }

    void KalRenderer::paintStatusWord (juce::Graphics& g, const juce::String& word, bool visible) const
    {
        // The lamp shows signal only while LIVE. It is drawn even when the blink hides the word.
        g.setColour (word == "LIVE" ? palette::signal : palette::ink);
        g.fillEllipse (lamp);

        if (visible)
            SkinText::drawFittedLabel (g, word, livePauseText, juce::Justification::centredLeft, palette::ink,
                                       statusFontHeight, true);
    }

    void KalRenderer::paintGripAndRules (juce::Graphics& g) const
    {
        g.setColour (palette::ink.withAlpha (gripOutlineAlpha));
        g.drawRect (grip, 1);

        g.setColour (palette::ink);
        // The grip's centre is (54, 107), so the three bars lie at y 99, 107 and 115 and run from
        // x 38 to 70.
        const int centreX = grip.getX() + grip.getWidth() / 2;
        const int centreY = grip.getY() + grip.getHeight() / 2;
        for (int bar = -1; bar <= 1; ++bar)
            g.fillRect (centreX - gripBarWidth / 2, centreY + bar * gripBarSpacing, gripBarWidth, gripBarHeight);

        g.fillRect (verticalRule);
        g.fillRect (horizontalRule);
    }

    void KalRenderer::paintSelectionBand (juce::Graphics& g, float sx, float ex, juce::Colour colour) const
    {
        g.setColour (colour.withAlpha (selectionBandAlpha));
        // The band covers the full plot height between the two selection ends.
        g.fillRect (juce::Rectangle<float> (sx, (float) plot.getY(), ex - sx, (float) plot.getHeight()));
    }

    void KalRenderer::paintWaveform (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                                     bool selectionShown, juce::Colour selectionColour) const
    {
        // Without peaks, only the centre line and the selection appear.
        if (state.peaks == nullptr)
            return;

        juce::Graphics::ScopedSaveState saved (g);
        // Clipped to the plot, because a wave scale above 1 can push columns past its edges.
        g.reduceClipRegion (plot);

        const auto& peaks = *state.peaks;
        // One peak is drawn per view pixel column: 511 at s = 0.5, never more than the peaks
        // given, and at least one when peaks exist.
        const int columns =
            juce::jmin ((int) peaks.size(), juce::jmax (1, state.geometry.plotRight - state.geometry.plotLeft));
        // gain turns a peak into design pixels. At scale 1, a peak of 0.5 and a trough of -0.5
        // give top = 70 - 26.88 = 43.12 and height = 53.76.
        const float gain = state.waveformScale * fullScaleHeight;
        // One view pixel expressed in design units, so neighbouring columns touch without
        // overlapping.
        const float columnWidth = 1.0f / s;
        auto current = palette::ink;
        g.setColour (current);

        for (int i = 0; i < columns; ++i)
        {
            const auto& peak = peaks[(size_t) i];
            // A column without data stays empty, leaving a gap in the waveform.
            if (! peak.hasData)
                continue;

            const int x = state.geometry.plotLeft + i;
            // The selection test uses view pixels, with the end column excluded.
            const bool inSelection = selectionShown && x >= state.selectionStartX && x < state.selectionEndX;
            const auto colour = inSelection ? selectionColour : palette::ink;
            // setColour is called only when the colour switches, so a run of same-coloured columns
            // costs no extra calls.
            if (colour != current)
            {
                current = colour;
                g.setColour (current);
            }

            const float top = (float) centreLineY - peak.maximum * gain;
            // Columns are at least one design pixel tall, so silence still shows as a line.
            const float height = juce::jmax (1.0f, (peak.maximum - peak.minimum) * gain);
            g.fillRect (juce::Rectangle<float> ((float) x / s, top, columnWidth, height));
        }
    }

    void KalRenderer::paintSelectionEdges (juce::Graphics& g, float sx, float ex, juce::Colour colour,
                                           bool snapped) const
    {
        g.setColour (colour);
        for (const float edge : { sx, ex })
        {
            g.fillRect (juce::Rectangle<float> (edge - edgeWidth / 2.0f, (float) plot.getY(), edgeWidth,
                                                (float) plot.getHeight()));
            // The cap is filled when the selection is snapped and outlined when it is not.
            const juce::Rectangle<float> cap (edge - capWidth / 2.0f, capTop, capWidth, capHeight);
            if (snapped)
                g.fillRect (cap);
            else
                g.drawRect (cap, capStroke);
        }
    }

    void KalRenderer::paintRuler (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        g.setColour (palette::ink);
        g.fillRect (rulerBaseline);
        g.fillRect (plot.getX(), majorTickTop, 1, majorTickHeight);
        SkinText::drawFittedLabel (g, leftRulerLabel (state), leftRulerLabelArea, juce::Justification::centredLeft,
                                   palette::ink, rulerFontHeight, false);

        for (int k = 1; k <= rulerTickCount; ++k)
        {
            // This uses integer division: tick 5 lands at 1022 * 5 / 20 = 255, with 255.5
            // truncated.
            const int offset = plot.getWidth() * k / rulerTickCount;
            const int x = plot.getX() + offset;
            const bool major = k % majorTickEvery == 0;
            g.setColour (palette::ink);
            if (major)
                g.fillRect (x, majorTickTop, 1, majorTickHeight);
            else
                g.fillRect (x, minorTickTop, 1, minorTickHeight);

            if (! major)
                continue;

            // For tick 5 the box starts at 255 + 77 = 332 and spans 332 to 422, centred on x 377.
            // For tick 20 the offset of 1022 is capped at 977, giving a box from 1054 to 1144 that
            // is right-justified to end at the plot's edge.
            const juce::Rectangle<int> labelArea (juce::jmin (offset, tickLabelMaxOffset) + tickLabelShift,
                                                  tickLabelTop, tickLabelWidth, tickLabelHeight);
            const auto justification =
                k == rulerTickCount ? juce::Justification::centredRight : juce::Justification::centred;
            SkinText::drawFittedLabel (g, majorTickLabel (state, k), labelArea, justification, palette::ink,
                                       rulerFontHeight, false);
        }
    }

    void KalRenderer::paintKeys (juce::Graphics& g, const ReplayWaveformRenderState& state) const
    {
        const auto times = juce::String::fromUTF8 ("\xc3\x97");

        // The snap key shows its state in both its label and its fill; it uses signal while on.
        drawKey (g, state, snap, state.snapEnabled ? "SNAP ON" : "SNAP OFF", SkinControlAction::toggleSnap,
                 state.snapEnabled ? palette::signal : palette::paper);
        drawKey (g, state, wave, "WAVE " + juce::String (SkinText::wholeScale (state.waveformScale)) + times,
                 SkinControlAction::cycleWaveScale, palette::paper);
        drawKey (g, state, zoom, "ZOOM " + juce::String (state.zoomFactor) + times, SkinControlAction::cycleZoom,
                 palette::paper);

        // The duration is plain text with two decimals and no key box.
        SkinText::drawFittedLabel (g, juce::String (state.selectionDurationSeconds, 2) + " s", durationReadout,
                                   juce::Justification::centred, palette::ink, keyFontHeight, true);

        // The normalize key reads ANALYZING... while busy. It turns signal once the selection has
        // been normalized.
        drawKey (g, state, normalize, state.normalizing ? "ANALYZING..." : "NORM -1 dBTP", SkinControlAction::normalize,
                 state.selectionNormalized ? palette::signal : palette::paper);
        // The export key is ink when a selection exists and dims to grey without one.
        drawKey (g, state, exportKey, "EXPORT WAV", SkinControlAction::exportSelection,
                 state.hasSelection ? palette::ink : palette::disabledExportFill);
    }
} // namespace kal
