#include "artwork/WuxiaSlashLogoArtwork.h"

#include "artwork/PixelCanvas.h"
#include "artwork/WuxiaPalette.h"

#include <cmath>

using namespace WuxiaPalette;

namespace
{
    constexpr int cell = 5;
    constexpr float glowBlurRadius = 6.0f;
    const juce::Colour glowRed (0xffe0302c);

    /** Pressed hard at the start, full through the middle, lifting off to a point. */
    std::function<float (float)> brushWidth (float widest, float startFraction, float lift)
    {
        return [=] (float t)
        {
            const auto press = t < startFraction ? 0.7f + 0.3f * t / startFraction : 1.0f;
            const auto taper = t > 1.0f - lift ? std::pow ((1.0f - t) / lift, 0.7f) : 1.0f;
            return widest * press * taper;
        };
    }

    /** Fire across the stroke: a hot core on the spine, red body, dark crimson rim; the end
        of the stroke breaks into dry-brush streaks. */
    juce::Colour fireShade (StrokeSample s, int c, int r, int seed)
    {
        const auto streak = cellNoise ((int) std::round (s.across * 6.0f), seed, seed);
        if (s.along > 0.62f && streak > 1.6f - 1.8f * s.along)
            return juce::Colours::transparentBlack;
        const auto heat = std::pow (s.depth, 1.6f) * (1.0f - 0.3f * s.along) + 0.06f * cellNoise (c, r, seed + 1);
        return PixelCanvas::ramp (fire, 0.2f + 0.72f * heat, c, r);
    }

    void paint (PixelCanvas& canvas, const BrushStroke& stroke, int seed)
    {
        paintStroke (
            canvas, stroke, [seed] (StrokeSample s, int c, int r) { return fireShade (s, c, r, seed); }, 1);
    }
}

juce::Image WuxiaSlashLogoArtwork::render()
{
    PixelCanvas canvas (width, height, cell);

    // The slash: one fast diagonal sweep from lower left to upper right behind the character.
    paint (canvas, { { 14.0f, 200.0f }, { 150.0f, 130.0f }, { 256.0f, 14.0f }, brushWidth (9.0f, 0.08f, 0.6f) }, 1);
    // The character: a horizontal turning down into a hook, a falling stroke, and a dot.
    paint (canvas, { { 40.0f, 56.0f }, { 130.0f, 34.0f }, { 206.0f, 44.0f }, brushWidth (19.0f, 0.15f, 0.05f) }, 11);
    paint (canvas, { { 204.0f, 44.0f }, { 222.0f, 156.0f }, { 166.0f, 204.0f }, brushWidth (20.0f, 0.05f, 0.35f) }, 21);
    paint (canvas, { { 128.0f, 52.0f }, { 124.0f, 150.0f }, { 30.0f, 204.0f }, brushWidth (21.0f, 0.1f, 0.5f) }, 31);
    paint (canvas, { { 64.0f, 104.0f }, { 84.0f, 116.0f }, { 96.0f, 146.0f }, brushWidth (17.0f, 0.3f, 0.55f) }, 41);
    // Embers thrown off the slash.
    const juce::Point<int> embers[] = { { 46, 10 }, { 48, 14 }, { 40, 6 }, { 6, 30 }, { 44, 4 }, { 12, 40 } };
    for (auto e : embers)
        canvas.setCell (e.x, e.y, e.x % 2 == 0 ? fire[5] : fire[4], 2);
    const auto strokes = canvas.render (width, height);

    juce::Image glow (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (glow);
        g.setColour (glowRed.withAlpha (0.6f));
        g.drawImageAt (strokes, 0, 0, true);
    }
    juce::ImageConvolutionKernel blur ((int) (glowBlurRadius * 2.0f) + 1);
    blur.createGaussianBlur (glowBlurRadius);
    blur.applyToImage (glow, glow, glow.getBounds());

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.drawImageAt (glow, 0, 0);
    g.drawImageAt (strokes, 0, 0);
    return image;
}
