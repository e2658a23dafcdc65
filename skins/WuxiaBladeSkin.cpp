/*
 * Supplies the wuxia blade skin's record and paints its waveform view. skinRecord() builds the
 * skin's data once, and WuxiaBladeSkin creates a WuxiaWaveformRenderer over images loaded in
 * WuxiaAssets::shared(). Each paint draws its layers in a fixed order: a cached still picture of
 * leaves, logo, character and blade; the timed blink; the peak columns, selection and marks
 * clipped to the blade's outline; pulsing crescents and handles at the selection's edges; the
 * character's hand laid back over the blade; and finally labels, hover time and status text.
 * Unchanging layers are kept in ScaledImageCache images at device resolution and are rebuilt only
 * when their size or key changes.
 */
#include "skins/WuxiaBladeSkin.h"
#include "skins/kit/MarkOverlayLayer.h"

#include <cmath>

namespace wuxia
{
    namespace
    {
        namespace palette
        {
            const juce::Colour cyan { 0xFF23CFFF };
            const juce::Colour violet { 0xFFAB51FF };
            const juce::Colour magenta { 0xFFFF42CD };
            const juce::Colour scarlet { 0xFFFF4438 };
            const juce::Colour selection { 0xFFD51F3C };
            const juce::Colour ember { 0xFFFF5A30 };
            const juce::Colour ivory { 0xFFFFEAD0 };
            const juce::Colour selectedWaveform { 0xFFFF5472 };
            const juce::Colour handleFill { 0xFF14080A };
            const juce::Colour hoverFill { 0xE616090B };
        }

        // Design size and rectangles (design pixels).
        constexpr int designHeight = 360;
        const juce::Rectangle<int> wholeSkin { 0, 0, DesignPixels::width, designHeight };
        const juce::Rectangle<int> noDecoration { 0, 0, 1, 1 };
        const juce::Rectangle<int> dragHandle { 35, 44, 285, 138 }; // over her hair
        const juce::Rectangle<int> resizeHandle { 1127, 326, 24, 24 };
        // The export control's hit area encloses logoArea (622, 34, 124, 103) with some margin, so
        // the smaller pressed logo also stays inside it.
        const juce::Rectangle<int> slashLogoControl { 611, 26, 146, 116 };

        // Where each picture goes.
        const juce::Rectangle<float> leaf1Area { 548.0f, 63.0f, 40.0f, 44.0f };
        const juce::Rectangle<float> leaf2Area { 586.0f, 27.0f, 31.0f, 31.0f };
        const juce::Rectangle<float> leaf3Area { 574.0f, 127.0f, 38.0f, 22.0f };
        const juce::Rectangle<float> leaf4Area { 748.0f, 89.0f, 43.0f, 45.0f };
        constexpr float savedShadeAlpha = 0.2f; // marks' style: spans already saved
        constexpr float leaf1Opacity = 0.72f, leaf2Opacity = 0.62f, leaf3Opacity = 0.68f, leaf4Opacity = 0.66f;
        const juce::Rectangle<float> logoArea { 622.0f, 34.0f, 124.0f, 103.0f };
        constexpr float logoShrink = 1.5f, logoPressedDrop = 2.0f;
        constexpr float logoOpacity = 0.98f, logoPressedOpacity = 0.82f;
        const juce::Rectangle<float> characterArea { 20.0f, 0.0f, 550.0f, 350.0f };
        const juce::Rectangle<float> characterSwordEnd { 540.0f, 194.0f, 40.0f, 142.0f };
        const juce::Rectangle<float> handArea { 90.0f, 168.0f, 145.0f, 152.0f };
        const juce::Rectangle<float> blinkArea { 197.0f, 98.0f, 99.0f, 71.0f };
        const juce::Rectangle<float> leftEyeWindow { 203.0f, 140.0f, 41.0f, 31.0f };
        const juce::Rectangle<float> rightEyeWindow { 247.0f, 140.0f, 42.0f, 31.0f };
        constexpr float eyeWindowCorner = 2.0f;
        const juce::Rectangle<float> bladeArea { 190.0f, 215.0f, 803.0f, 73.0f };
        const juce::Rectangle<float> plot { 190.0f, 224.0f, 778.0f, 51.0f };
        // These are the plot's left edge and its right edge (190 + 778), so geometryFor's plotLeft
        // and plotRight bracket exactly the plot.
        constexpr float plotLeftColumn = 190.0f, plotRightColumn = 968.0f;
        // The blade's shape around the plot: straight, then narrowing to its point.
        constexpr float bevelStartX = 910.0f, tipTop = 244.0f, tipBottom = 259.0f;

        // Blink: a 0.38-second blink every 5.2 seconds.
        constexpr double blinkCycleSeconds = 5.2;
        constexpr double blinkStartSeconds = 0.12, blinkEndSeconds = 0.5;

        // Waveform columns: colour stops along the plot, glow and core.
        constexpr float violetAt = 0.34f, magentaAt = 0.68f;
        // A peak of ±1 reaches 0.39 of the plot height from the centre, so a full-scale column
        // spans 78% of the plot.
        constexpr float amplitude = 0.39f; // of the plot height
        constexpr float glowOverhang = 2.5f, glowThickness = 3.0f, glowAlpha = 0.23f;
        constexpr float coreThickness = 1.15f;

        // Selection and its crescents.
        constexpr float selectionFillAlpha = 0.3f, selectionOutlineAlpha = 0.44f;
        constexpr float selectedAmplitude = 0.41f, selectedThickness = 1.2f;
        // Each crescent is centred on a selection edge: it is 27 design pixels wide, starts 13.5
        // to the left of the edge, and is 96% of the plot's height.
        constexpr float crescentHalfWidth = 13.5f, crescentWidth = 27.0f, crescentHeightRatio = 0.96f;
        constexpr float pulseRate = 0.0026f; // radians per millisecond: about 2.4 s a cycle
        // Crescent opacity runs from 0.82 to 1.0, computed as pulseBase plus pulseDepth times the
        // sine mapped to [0, 1].
        constexpr float pulseBase = 0.82f, pulseDepth = 0.18f;
        // Each handle is a 6-pixel square at a selection edge. The upper square's top sits 0.3
        // below the plot top, and the lower square's bottom sits 0.3 above the plot bottom (6.3 −
        // 6).
        constexpr float handleSize = 6.0f, handleHalf = 3.0f, handleInsetTop = 0.3f, handleInsetBottom = 6.3f;

        // Texts.
        constexpr float fontHeight = 10.0f;
        constexpr float labelAlpha = 0.7f;
        const juce::Rectangle<float> leftLabel { 190.0f, 295.0f, 45.0f, 18.0f };
        const juce::Rectangle<float> rightLabel { 932.0f, 295.0f, 45.0f, 18.0f };
        // The hover box is 70 wide and centred on hoverX. It sits at design y 168 to 190, above
        // the blade's top at 215.
        constexpr float hoverHalfWidth = 35.0f, hoverTop = 168.0f, hoverWidth = 70.0f, hoverHeight = 22.0f;
        const juce::Rectangle<float> selectionStatusArea { 435.0f, 318.0f, 410.0f, 24.0f };
        // The failure message gets a wider box than the selection times.
        const juce::Rectangle<float> failureStatusArea { 405.0f, 318.0f, 470.0f, 24.0f };

        // Resize grip.
        constexpr float gripAlpha = 0.7f, gripShort = 5.0f, gripLong = 10.0f;

        /** Draws an image stretched over the area at an opacity; an invalid image draws nothing. */
        void drawImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float opacity)
        {
            if (! image.isValid())
                return;
            // The saved state restores opacity and resampling quality afterwards, so one picture's
            // opacity never carries over to the next draw.
            juce::Graphics::ScopedSaveState saved (g);
            g.setOpacity (opacity);
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
        }

        /** The blade's outline around the plot, in view pixels. Allocates a small path. */
        juce::Path bladeShape (float s)
        {
            // At s = 1 the outline runs along the top from (190, 224) to (910, 224), slopes to the
            // tip (968, 244)–(968, 259), returns to (910, 275) and runs along the bottom to (190,
            // 275). Clipping to it trims the plot's two right corners.
            juce::Path p;
            p.startNewSubPath (plot.getX() * s, plot.getY() * s);
            p.lineTo (bevelStartX * s, plot.getY() * s);
            p.lineTo (plotRightColumn * s, tipTop * s);
            p.lineTo (plotRightColumn * s, tipBottom * s);
            p.lineTo (bevelStartX * s, plot.getBottom() * s);
            p.lineTo (plot.getX() * s, plot.getBottom() * s);
            p.closeSubPath();
            return p;
        }

        /** A vertical stroke from y1 down to y2, `thickness` wide and centred on x: what a drawn
        line of that thickness covers, without building a path. */
        void fillVerticalStroke (juce::Graphics& g, float x, float y1, float y2, float thickness)
        {
            // The height is y2 − y1, so callers pass the upper y first.
            g.fillRect (juce::Rectangle<float> (x - thickness * 0.5f, y1, thickness, y2 - y1));
        }

        /** Draws a layer kept in `cache` at device resolution over `area` (view pixels): `paintLayer`
        draws it in view coordinates whenever the size or `key` changes; otherwise a copy. */
        template <typename PaintFunction>
        void drawCachedLayer (juce::Graphics& g, ScaledImageCache& cache, juce::Rectangle<int> area,
                              const juce::String& key, PaintFunction&& paintLayer)
        {
            // The lower bound keeps the image size above zero and keeps the later 1 / deviceScale
            // finite.
            const auto deviceScale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
            // Sizes are rounded up so the image covers the whole area. For example, 580 × 180 view
            // pixels at device scale 1.5 give 870 × 270.
            const juce::Point<int> size { (int) std::ceil ((float) area.getWidth() * deviceScale),
                                          (int) std::ceil ((float) area.getHeight() * deviceScale) };
            const auto& image = cache.imageFor (
                size, key, juce::Image::ARGB,
                [&] (juce::Graphics& layer)
                {
                    // The layer moves the area's corner to the image origin and scales to device
                    // pixels, so paintLayer can draw in plain view coordinates.
                    layer.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                                            .scaled (deviceScale));
                    paintLayer (layer);
                });
            if (! image.isValid())
                return;
            // Full opacity is set so the cached layer is copied exactly as painted, whatever
            // opacity g carried before.
            g.setOpacity (1.0f);
            // At device scale 1 the image is copied pixel for pixel at the area's corner.
            // Otherwise it is shrunk by 1 / deviceScale back to view size, for example by 0.5 at
            // scale 2.
            if (deviceScale == 1.0f)
                g.drawImageAt (image, area.getX(), area.getY());
            else
                g.drawImageTransformed (image,
                                        juce::AffineTransform::scale (1.0f / deviceScale)
                                            .translated ((float) area.getX(), (float) area.getY()));
        }

        /** A picture stretched to `size` view pixels, kept in `cache`, drawn at a fractional
        position and an opacity. */
        void drawStretchedAt (juce::Graphics& g, ScaledImageCache& cache, const juce::Image& source,
                              juce::Rectangle<float> target, float opacity)
        {
            if (! source.isValid() || target.isEmpty())
                return;
            const auto deviceScale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
            // This size rounds to nearest, and drawing rescales the image to the exact fractional
            // target. For example, 13.5 view pixels at device scale 2 make a 27-pixel image drawn
            // at 13.5 / 27 = 0.5.
            const juce::Point<int> size { juce::jmax (1, juce::roundToInt (target.getWidth() * deviceScale)),
                                          juce::jmax (1, juce::roundToInt (target.getHeight() * deviceScale)) };
            // With an empty key, the resampled picture is rebuilt only when the size changes, not
            // when the target moves. A crescent that follows a selection edge therefore costs only
            // a transformed copy.
            const auto& image =
                cache.imageFor (size, {}, juce::Image::ARGB,
                                [&] (juce::Graphics& layer)
                                {
                                    layer.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
                                    layer.drawImage (source, juce::Rectangle<float> ((float) size.x, (float) size.y),
                                                     juce::RectanglePlacement::stretchToFit);
                                });
            // The opacity stays set on g after return; in paint, the enclosing blade clip's saved
            // state restores it.
            g.setOpacity (opacity);
            g.drawImageTransformed (
                image,
                juce::AffineTransform::scale (target.getWidth() / (float) size.x, target.getHeight() / (float) size.y)
                    .translated (target.getX(), target.getY()));
        }

        // Formats with two decimal places and a trailing s, so 1.5 becomes "1.50s".
        juce::String seconds (double value) { return juce::String (value, 2) + "s"; }
    }

    //==============================================================================
    const WuxiaAssets& WuxiaAssets::shared()
    {
        // Built on the first call and returned by every later call.
        static const WuxiaAssets assets {
            EmbeddedImages::get ("wuxiacharacterbase_png"),
            EmbeddedImages::get ("wuxiacharacterblinkeyes_png"),
            EmbeddedImages::get ("wuxiaonepiecebladehiltratio_png"),
            EmbeddedImages::get ("wuxiaselectionleft_png"),
            EmbeddedImages::get ("wuxiaselectionright_png"),
            EmbeddedImages::get ("wuxiaslashlogo_png"),
            EmbeddedImages::get ("wuxiaautumnleaf1_png"),
            EmbeddedImages::get ("wuxiaautumnleaf2_png"),
            EmbeddedImages::get ("wuxiaautumnleaf3_png"),
            EmbeddedImages::get ("wuxiaautumnleaf4_png"),
        };
        return assets;
    }

    //==============================================================================
    const SkinRecord& skinRecord()
    {
        // Built once on first call from the rectangles above. Fields left unset keep SkinRecord's
        // defaults, so the menu entry has no command and the skin is not offered; only a lookup
        // over all skins, such as anySkinFromStableKey, finds it.
        static const SkinRecord record = []
        {
            SkinRecord r;
            r.id = SkinId::wuxiaBlade;
            r.stableKey = "wuxia";
            r.displayName = "WUXIA BLADE";
            r.designSize = { DesignPixels::width, designHeight };
            r.layout = { wholeSkin, noDecoration, dragHandle, resizeHandle };
            // The slash logo is the only control. It exports the selection, can be clicked without
            // a selection, and shows a pressed look, which paintStill draws from its "pressed"
            // variant.
            r.controls = { { SkinControlAction::exportSelection, slashLogoControl, false, false } };
            r.create = SkinRecord::factoryOf<WuxiaBladeSkin>;
            r.markStyle = { palette::ivory, palette::cyan.withAlpha (savedShadeAlpha), palette::ivory,
                            palette::hoverFill };
            return r;
        }();
        return record;
    }

    // Both constructors give the base class the same record; the second one swaps in test images.
    WuxiaBladeSkin::WuxiaBladeSkin() : SkinDefinition (skinRecord()) {}

    WuxiaBladeSkin::WuxiaBladeSkin (const WuxiaAssets& assetsForTesting)
        : SkinDefinition (skinRecord()), assets (assetsForTesting)
    {
    }

    std::unique_ptr<WaveformSkinRenderer> WuxiaBladeSkin::createWaveformRenderer() const
    {
        JUCE_ASSERT_MESSAGE_THREAD
        return std::make_unique<WuxiaWaveformRenderer> (assets);
    }

    void WuxiaBladeSkin::paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const
    {
        // Draws two diagonal strokes across the bottom-right corner. At scale 0.5 they run from (r
        // − 2.5, b) to (r, b − 2.5) and from (r − 5, b) to (r, b − 5), each at least one pixel
        // thick.
        const auto r = handleBounds.getRight(), b = handleBounds.getBottom();
        const auto thickness = juce::jmax (scale, 1.0f);
        g.setColour (palette::ember.withAlpha (gripAlpha));
        for (auto d : { gripShort * scale, gripLong * scale })
            g.drawLine (r - d, b, r, b - d, thickness);
    }

    //==============================================================================
    WuxiaWaveformRenderer::WuxiaWaveformRenderer (SkinAssetSource<WuxiaAssets> source) : assets (source) {}

    // Replaces the time source so that the blink and the pulse can be driven to chosen moments.
    void WuxiaWaveformRenderer::setClockForTesting (SkinClock::Source testClock)
    {
        clock.setForTesting (std::move (testClock));
    }

    WaveformGeometry WuxiaWaveformRenderer::geometryFor (juce::Rectangle<int> bounds) const
    {
        // Everything derives from the width, and the plot columns are rounded. At s = 0.5,
        // plotLeft is 95 and plotRight is 484.
        const auto s = DesignPixels::scaleFor (bounds.getWidth());
        WaveformGeometry geometry;
        geometry.bounds = DesignPixels::scaled (wholeSkin.toFloat(), s);
        geometry.plotArea = DesignPixels::scaled (plot, s);
        geometry.plotLeft = juce::roundToInt (plotLeftColumn * s);
        geometry.plotRight = juce::roundToInt (plotRightColumn * s);
        // Clicks anywhere in the view may start a selection, not only those inside the plot.
        geometry.restrictToPlotArea = false;
        return geometry;
    }

    juce::Rectangle<int> WuxiaWaveformRenderer::audioDependentArea (const WaveformGeometry& geometry) const
    {
        // The area covers the blade and both eye windows, widened by one pixel all round for
        // rounding, so the blinking eyes are included when only this area is repainted.
        const auto s = DesignPixels::scaleFor (geometry.bounds.getWidth());
        return DesignPixels::scaled (bladeArea.getUnion (leftEyeWindow).getUnion (rightEyeWindow), s)
            .getSmallestIntegerContainer()
            .expanded (1);
    }

    bool WuxiaWaveformRenderer::eyesClosedAt (double nowMilliseconds, bool capturePaused)
    {
        // Paused capture keeps the eyes open. Otherwise, at 10700 ms the phase is 10.7 mod 5.2 =
        // 0.3, which lies inside [0.12, 0.5), so the eyes are closed; at 10500 ms the phase is
        // 0.1, so they are open.
        if (capturePaused)
            return false;
        const auto phase = std::fmod (nowMilliseconds / 1000.0, blinkCycleSeconds);
        return phase >= blinkStartSeconds && phase < blinkEndSeconds;
    }

    juce::Colour WuxiaWaveformRenderer::columnColour (float t)
    {
        // Uses three linear ramps over t: cyan to violet up to 0.34, violet to magenta up to 0.68,
        // then magenta to scarlet. For example, t = 0.51 lies halfway from violet to magenta,
        // since (0.51 − 0.34) / 0.34 = 0.5.
        if (t < violetAt)
            return palette::cyan.interpolatedWith (palette::violet, t / violetAt);
        if (t < magentaAt)
            return palette::violet.interpolatedWith (palette::magenta, (t - violetAt) / (magentaAt - violetAt));
        return palette::magenta.interpolatedWith (palette::scarlet, (t - magentaAt) / (1.0f - magentaAt));
    }

    juce::String WuxiaWaveformRenderer::statusText (const ReplayWaveformRenderState& state)
    {
        // A selection takes priority over a failure. A start of 1.5, end of 3.25 and length of
        // 1.75 read "1.50s - 3.25s   1.75s". An empty result means no status text is drawn.
        if (state.hasSelection)
            return seconds (state.selectionStartSeconds) + " - " + seconds (state.selectionEndSeconds) + "   "
                + seconds (state.selectionDurationSeconds);
        if (state.captureFailed)
            return "SYSTEM AUDIO NEEDS PERMISSION";
        return {};
    }

    void WuxiaWaveformRenderer::paint (juce::Graphics& g, const ReplayWaveformRenderState& state)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        const double now = clock.nowMilliseconds();
        // One clock reading per paint drives both the blink and the crescent pulse.
        const auto wave = std::sin ((float) (pulseRate * now));
        const auto s = DesignPixels::scaleFor (state.geometry.bounds.getWidth());

        // The order matters: the still layer first, then the blink over its eyes, the waveform
        // over the blade picture, and the hand last so it covers the blade and everything drawn on
        // it.
        paintStill (g, state, s);
        if (eyesClosedAt (now, state.capturePaused))
            paintBlink (g, s);

        {
            juce::Graphics::ScopedSaveState bladeClip (g);
            // The outline lies within the plot rectangle, so everything drawn in this scope stops
            // at it and narrows to a point past design x 910.
            g.reduceClipRegion (bladeShape (s));
            {
                juce::Graphics::ScopedSaveState plotClip (g);
                // The columns and selection band are also clipped to the plot, while the marks,
                // crescents and handles after this block are clipped only to the blade.
                g.reduceClipRegion (state.geometry.plotArea.toNearestInt());
                paintColumns (g, state, s);
                paintSelection (g, state, s);
            }
            MarkOverlayLayer::paint (g, state.overlays, state.geometry.plotArea, skinRecord().markStyle, s);
            // Crescents and handles appear only for a selection at least one column wide, the same
            // test paintSelection uses.
            if (state.hasSelection && state.selectionEndX > state.selectionStartX)
            {
                // Crescents and handles, still inside the blade.
                const auto& p = state.geometry.plotArea;
                const auto cy = p.getCentreY();
                const auto opacity = pulseBase + pulseDepth * (0.5f + 0.5f * wave);
                // Crescents are 0.96 of the plot height and centred on its middle, which leaves 2%
                // of the height above and below.
                const auto top = cy - 0.5f * crescentHeightRatio * p.getHeight();
                const auto height = crescentHeightRatio * p.getHeight();
                drawStretchedAt (
                    g, leftCrescentCache, assets->selectionLeft,
                    { (float) state.selectionStartX - crescentHalfWidth * s, top, crescentWidth * s, height }, opacity);
                drawStretchedAt (
                    g, rightCrescentCache, assets->selectionRight,
                    { (float) state.selectionEndX - crescentHalfWidth * s, top, crescentWidth * s, height }, opacity);

                // Handle outlines are at least one view pixel thick at small scales.
                const auto line = juce::jmax (s, 1.0f);
                for (auto x : { state.selectionStartX, state.selectionEndX })
                    for (auto y : { p.getY() + handleInsetTop * s, p.getBottom() - handleInsetBottom * s })
                    {
                        const juce::Rectangle<float> square ((float) x - handleHalf * s, y, handleSize * s,
                                                             handleSize * s);
                        g.setColour (palette::handleFill);
                        g.fillRect (square);
                        g.setColour (palette::scarlet);
                        g.drawRect (square, line);
                    }
            }
        }

        // The hand is drawn after the blade clip is restored, so the blade outline does not cut
        // it.
        paintHand (g, s);
        paintTexts (g, state, s);
    }

    void WuxiaWaveformRenderer::paintStill (juce::Graphics& g, const ReplayWaveformRenderState& state, float s)
    {
        // Each logo look has its own cache key, so pressing or releasing rebuilds the still layer
        // once.
        const auto pressed = state.pressedControl == SkinControlAction::exportSelection;
        const auto& art = assets.get();
        // The still background is cached as one image keyed "up" or "pressed". A key or size
        // change rebuilds it; otherwise each paint is a single copy.
        drawCachedLayer (g, stillCache, state.geometry.bounds.toNearestInt(), pressed ? "pressed" : "up",
                         [&art, pressed, s] (juce::Graphics& layer)
                         {
                             drawImage (layer, art.leaf1, DesignPixels::scaled (leaf1Area, s), leaf1Opacity);
                             drawImage (layer, art.leaf2, DesignPixels::scaled (leaf2Area, s), leaf2Opacity);
                             drawImage (layer, art.leaf3, DesignPixels::scaled (leaf3Area, s), leaf3Opacity);
                             drawImage (layer, art.leaf4, DesignPixels::scaled (leaf4Area, s), leaf4Opacity);

                             // When pressed, the logo shrinks by 1.5 on each side and drops 2
                             // design pixels, so (622, 34, 124, 103) becomes (623.5, 37.5, 121,
                             // 100), drawn at opacity 0.82.
                             if (pressed)
                                 drawImage (layer, art.slashLogo,
                                            DesignPixels::scaled (
                                                logoArea.reduced (logoShrink).translated (0.0f, logoPressedDrop), s),
                                            logoPressedOpacity);
                             else
                                 drawImage (layer, art.slashLogo, DesignPixels::scaled (logoArea, s), logoOpacity);

                             {
                                 // Her own sword's end and the hand are left out here: the blade goes over the one,
                                 // the hand is laid back over the blade later.
                                 juce::Graphics::ScopedSaveState saved (layer);
                                 layer.excludeClipRegion (DesignPixels::scaled (characterSwordEnd, s).toNearestInt());
                                 layer.excludeClipRegion (DesignPixels::scaled (handArea, s).toNearestInt());
                                 drawImage (layer, art.characterBase, DesignPixels::scaled (characterArea, s), 1.0f);
                             }
                             drawImage (layer, art.blade, DesignPixels::scaled (bladeArea, s), 1.0f);
                         });
    }

    void WuxiaWaveformRenderer::paintBlink (juce::Graphics& g, float s)
    {
        const auto& eyes = assets->blinkEyes;
        // Without the blink picture, the base eyes stay as painted.
        if (! eyes.isValid())
            return;
        // One cached image spans both eye windows. Inside it, each window's rounded clip lets
        // through only its own part of the blink picture.
        const auto area =
            DesignPixels::scaled (leftEyeWindow.getUnion (rightEyeWindow), s).getSmallestIntegerContainer();
        drawCachedLayer (g, blinkCache, area, {},
                         [&eyes, s] (juce::Graphics& layer)
                         {
                             for (auto window : { leftEyeWindow, rightEyeWindow })
                             {
                                 juce::Graphics::ScopedSaveState saved (layer);
                                 juce::Path clip;
                                 clip.addRoundedRectangle (DesignPixels::scaled (window, s), eyeWindowCorner * s);
                                 layer.reduceClipRegion (clip);
                                 drawImage (layer, eyes, DesignPixels::scaled (blinkArea, s), 1.0f);
                             }
                         });
    }

    void WuxiaWaveformRenderer::paintColumns (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const
    {
        // With no peaks there are no columns, and the blade picture shows through.
        if (state.peaks == nullptr)
            return;
        const auto& peaks = *state.peaks;
        const auto& p = state.geometry.plotArea;
        const auto cy = p.getCentreY();
        const auto left = state.geometry.plotLeft, right = state.geometry.plotRight;
        // The width is at least 1 so t never divides by zero. Since t = i / width, it stays below
        // 1; with a width of 390, column 389 gives 0.997.
        const auto width = (float) juce::jmax (1, right - left);
        const auto reach = amplitude * p.getHeight();
        const auto glowWidth = juce::jmax (glowThickness * s, 1.0f);
        const auto coreWidth = juce::jmax (coreThickness * s, 1.0f);
        const auto overhang = glowOverhang * s;

        // Column x shows peaks[x − plotLeft]. Reaching the end of peaks stops the loop, and
        // columns without data are skipped, leaving gaps.
        for (int x = left; x < right; ++x)
        {
            const auto i = (size_t) (x - left);
            if (i >= peaks.size())
                break;
            const auto& peak = peaks[i];
            if (! peak.hasData)
                continue;
            // Clamping keeps overshooting values within reach: a maximum of 1.3 draws as 1, which
            // reaches 0.39 of the plot height above the centre.
            const auto hi = juce::jlimit (-1.0f, 1.0f, peak.maximum);
            const auto lo = juce::jlimit (-1.0f, 1.0f, peak.minimum);
            const auto top = cy - hi * reach, bottom = cy - lo * reach;
            const auto colour = columnColour ((float) i / width);
            g.setColour (colour.withAlpha (glowAlpha));
            // A faint, wider glow is drawn first, extending 2.5 design pixels past both ends, and
            // the full-colour core is drawn over it.
            fillVerticalStroke (g, (float) x, top - overhang, bottom + overhang, glowWidth);
            g.setColour (colour);
            fillVerticalStroke (g, (float) x, top, bottom, coreWidth);
        }
    }

    void WuxiaWaveformRenderer::paintSelection (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                                float s) const
    {
        const auto sx = state.selectionStartX, ex = state.selectionEndX;
        // Nothing is drawn when there is no selection or the selection has zero or negative width.
        if (! state.hasSelection || ex <= sx)
            return;
        const auto& p = state.geometry.plotArea;
        const juce::Rectangle<float> band ((float) sx, p.getY(), (float) (ex - sx), p.getHeight());
        g.setColour (palette::selection.withAlpha (selectionFillAlpha));
        g.fillRect (band);
        g.setColour (palette::scarlet.withAlpha (selectionOutlineAlpha));
        g.drawRect (band, juce::jmax (s, 1.0f));

        if (state.peaks == nullptr)
            return;
        const auto& peaks = *state.peaks;
        const auto cy = p.getCentreY();
        // Selected columns are redrawn in one colour over the band and reach a little further than
        // the gradient columns (0.41 against 0.39).
        const auto reach = selectedAmplitude * p.getHeight();
        const auto thickness = juce::jmax (selectedThickness * s, 1.0f);
        g.setColour (palette::selectedWaveform);
        for (int x = sx; x < ex; ++x)
        {
            // Both ends of the index are checked, and columns out of range are skipped rather than
            // ending the loop.
            const auto i = x - state.geometry.plotLeft;
            if (i < 0 || (size_t) i >= peaks.size() || ! peaks[(size_t) i].hasData)
                continue;
            const auto hi = juce::jlimit (-1.0f, 1.0f, peaks[(size_t) i].maximum);
            const auto lo = juce::jlimit (-1.0f, 1.0f, peaks[(size_t) i].minimum);
            fillVerticalStroke (g, (float) x, cy - hi * reach, cy - lo * reach, thickness);
        }
    }

    void WuxiaWaveformRenderer::paintHand (juce::Graphics& g, float s)
    {
        const auto& character = assets->characterBase;
        if (! character.isValid())
            return;
        // The hand is a region of the character picture, cached at its own size. The clip keeps
        // only handArea, while the picture is placed at characterArea as in the still layer, so
        // the two line up.
        const auto area = DesignPixels::scaled (handArea, s).toNearestInt();
        drawCachedLayer (g, handCache, area, {},
                         [&character, area, s] (juce::Graphics& layer)
                         {
                             layer.reduceClipRegion (area);
                             drawImage (layer, character, DesignPixels::scaled (characterArea, s), 1.0f);
                         });
    }

    void WuxiaWaveformRenderer::paintTexts (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const
    {
        const auto height = fontHeight * s;
        const auto labelColour = palette::ivory.withAlpha (labelAlpha);
        SkinText::drawLabel (g, "-60s", DesignPixels::scaled (leftLabel, s).toNearestInt().toFloat(),
                             juce::Justification::centredLeft, labelColour, height, true, false);
        SkinText::drawLabel (g, "NOW", DesignPixels::scaled (rightLabel, s).toNearestInt().toFloat(),
                             juce::Justification::centredRight, labelColour, height, true, false);

        // The hover box shows only while hoverX lies on the plot, ends included; a value left of
        // plotLeft, such as -1, hides it.
        if (state.hoverX >= state.geometry.plotLeft && state.hoverX <= state.geometry.plotRight)
        {
            const juce::Rectangle<float> box ((float) state.hoverX - hoverHalfWidth * s, hoverTop * s, hoverWidth * s,
                                              hoverHeight * s);
            g.setColour (palette::hoverFill);
            g.fillRect (box);
            g.setColour (palette::ember);
            g.drawRect (box, juce::jmax (s, 1.0f));
            SkinText::drawLabel (g, seconds (state.hoverSeconds), box.toNearestInt().toFloat(),
                                 juce::Justification::centred, palette::ember, height, true, true);
        }

        const auto text = statusText (state);
        if (text.isEmpty())
            return;
        // Selection times are drawn in ivory in the narrower box, and the permission message in
        // scarlet in the wider one.
        const auto area = state.hasSelection ? selectionStatusArea : failureStatusArea;
        SkinText::drawLabel (g, text, DesignPixels::scaled (area, s).toNearestInt().toFloat(),
                             juce::Justification::centred, state.hasSelection ? palette::ivory : palette::scarlet,
                             height, true, true);
    }

} // namespace wuxia
