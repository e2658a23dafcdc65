/*
 * Builds one side of the selection crescent on a 3-pixel cell canvas. An outer ellipse is filled
 * with the light ramp, and an inner ellipse, shifted right, is erased from it, which leaves a
 * crescent. A glow is then made from that crescent: it is stamped in red several times side by
 * side and Gaussian-blurred. Finally the glow and then the crescent are drawn onto a fresh image,
 * and the right-side picture is flipped horizontally.
 */
#include "artwork/WuxiaCrescentArtwork.h"

#include "artwork/PixelCanvas.h"
#include "artwork/WuxiaPalette.h"

#include <cmath>

using namespace WuxiaPalette;

namespace
{
    constexpr int cell = 3;
    constexpr float glowBlurRadius = 5.0f;

    const juce::Colour glowRed (0xffd51f3c);
    const std::vector<juce::Colour> lightRamp { juce::Colour (0xffb0182e), juce::Colour (0xffe8283a),
                                                juce::Colour (0xffff5a48), juce::Colour (0xffff9a78),
                                                juce::Colour (0xffffe2d0) };

    /** The two ellipses whose difference is the crescent of a picture `width` wide, opening
        to the right, thickest on the middle column. */
    juce::Path outerEllipse (float width)
    {
        // Both ellipses share the vertical centre; the outer sits 25 px right of the middle with
        // half width 32, so its left edge is at cx - 7, while the inner's left edge is at cx + 39
        // - 32 = cx + 7, leaving a 14-px-thick band centred on the middle column.
        const auto cx = width * 0.5f, cy = (float) WuxiaCrescentArtwork::height * 0.5f;
        return ellipse ({ cx + 25.0f, cy }, 32.0f, 70.0f);
    }

    juce::Path innerEllipse (float width)
    {
        const auto cx = width * 0.5f, cy = (float) WuxiaCrescentArtwork::height * 0.5f;
        return ellipse ({ cx + 39.0f, cy }, 32.0f, 78.0f);
    }
}

juce::Image WuxiaCrescentArtwork::render (Side side)
{
    const auto width = widthOf (side);
    // Drawn opening to the right, mirrored for the other side.
    PixelCanvas canvas (width, height, cell);
    const auto cx = (float) width * 0.5f;
    canvas.fillPath (
        outerEllipse ((float) width),
        [&canvas, cx] (int c, int r)
        {
            const auto p = canvas.centreOf (c, r);
            const auto fromMiddle = std::abs (p.y - (float) height * 0.5f) / ((float) height * 0.5f);
            // Brightest on the middle row and column: for height 154 a cell 38.5 px above centre
            // has fromMiddle 0.5, giving level 1 - 0.45 = 0.55 before losing 0.02 per pixel away
            // from cx.
            const auto level = 1.0f - 0.9f * fromMiddle - 0.02f * std::abs (p.x - cx);
            return PixelCanvas::ramp (lightRamp, level, c, r);
        },
        1);
    canvas.erase (innerEllipse ((float) width));
    const auto core = canvas.render (width, height);

    juce::Image glow (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (glow);
        // The crescent's shape in glow red, widened sideways, then blurred.
        g.setColour (glowRed.withAlpha (0.5f));
        // Seven copies offset by -9 to +9 px in 3-px steps smear the crescent sideways before the
        // blur, so the glow spreads wider than it is tall.
        for (int dx = -3; dx <= 3; ++dx)
            g.drawImageAt (core, dx * 3, 0, true);
    }
    // A kernel 2r + 1 = 11 wide fits the blur radius of 5.
    juce::ImageConvolutionKernel blur ((int) (glowBlurRadius * 2.0f) + 1);
    blur.createGaussianBlur (glowBlurRadius);
    blur.applyToImage (glow, glow, glow.getBounds());

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        // Scaling x by -1 then shifting by the width maps x to width - x, flipping the right-side
        // picture in place; glow and crescent both use it so they stay aligned.
        const auto mirror = side == right ? juce::AffineTransform::scale (-1.0f, 1.0f).translated ((float) width, 0.0f)
                                          : juce::AffineTransform();
        g.drawImageTransformed (glow, mirror);
        g.drawImageTransformed (core, mirror);
    }
    return image;
}
