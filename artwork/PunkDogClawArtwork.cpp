#include "artwork/PunkDogClawArtwork.h"

#include <cmath>

const juce::Rectangle<int> PunkDogClawArtwork::leftMiddleSlash { 344, 146, 86, 694 };
const juce::Rectangle<int> PunkDogClawArtwork::rightMiddleSlash { 1104, 146, 86, 694 };

namespace
{
    const juce::Colour glowPink (0xffff4fa7);
    const juce::Colour bodyPink (0xffe4428f);
    const juce::Colour hotPink (0xffff7fbd);
    const juce::Colour corePink (0xffffe0ef);

    // The glow is blurred at a quarter of the image size, then drawn back smoothly scaled.
    constexpr int glowDownscale = 4;
    constexpr float glowBlurRadius = 3.0f;
    constexpr float glowWidthFactor = 1.55f;

    // Widest point of a slash, and how far the glow may reach past it inside the cursor's cut.
    constexpr float slashWidth = 38.0f;
    constexpr float slashMargin = 4.0f;
    // The glow fades out over this many pixels towards the sides of a middle slash's cut.
    constexpr float edgeFade = 10.0f;

    /** One scratch: a tapered, slightly curved stroke from top to bottom. */
    struct Slash
    {
        juce::Point<float> top, bend, bottom;
        float width;
    };

    /** The filled outline of a slash, `scale` times its width, tapering to points at both ends. */
    juce::Path slashShape (const Slash& s, float scale)
    {
        constexpr int steps = 64;
        std::vector<juce::Point<float>> left, right;
        for (int i = 0; i <= steps; ++i)
        {
            const auto t = (float) i / (float) steps;
            const auto u = 1.0f - t;
            const auto point = s.top * (u * u) + s.bend * (2.0f * u * t) + s.bottom * (t * t);
            const auto tangent = (s.bend - s.top) * (2.0f * u) + (s.bottom - s.bend) * (2.0f * t);
            const auto length = std::max (0.001f, tangent.getDistanceFromOrigin());
            const juce::Point<float> normal { -tangent.y / length, tangent.x / length };
            // Sharp at the top where the claw bit in, a ragged fade at the bottom.
            const auto arch = std::max (0.0f, std::sin (juce::MathConstants<float>::pi * std::pow (t, 0.8f)));
            const auto profile = std::pow (arch, 0.75f);
            const auto half = 0.5f * s.width * scale * profile;
            left.push_back (point + normal * half);
            right.push_back (point - normal * half);
        }
        juce::Path p;
        p.startNewSubPath (left.front());
        for (auto& q : left)
            p.lineTo (q);
        for (auto it = right.rbegin(); it != right.rend(); ++it)
            p.lineTo (*it);
        p.closeSubPath();
        return p;
    }

    /** The three slashes of one mark whose middle slash fills the given rectangle. */
    std::vector<Slash> markFor (juce::Rectangle<int> middleArea)
    {
        const auto area = middleArea.toFloat().reduced (slashMargin + slashWidth * 0.5f, slashMargin + 6.0f);
        const Slash middle { { area.getRight(), area.getY() },
                             { area.getCentreX() - 2.0f, area.getCentreY() },
                             { area.getX(), area.getBottom() },
                             slashWidth };
        const auto shifted = [&] (float dx, float dy, float lengthFactor, float widthFactor)
        {
            const auto centre = middle.bend.translated (dx, dy);
            return Slash { centre + (middle.top - middle.bend) * lengthFactor, centre,
                           centre + (middle.bottom - middle.bend) * lengthFactor, slashWidth * widthFactor };
        };
        return { shifted (-128.0f, -44.0f, 0.8f, 0.84f), middle, shifted (128.0f, 40.0f, 0.84f, 0.9f) };
    }

    /** Fades everything towards the left and right sides of a middle slash's cut to nothing,
        so the cursor cut out of the image has no hard edge. */
    void fadeSidesOf (juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX() - (int) edgeFade; x < area.getRight() + (int) edgeFade; ++x)
            {
                const auto inside = std::min ((float) (x - area.getX()), (float) (area.getRight() - 1 - x));
                const auto gain = juce::jlimit (0.0f, 1.0f, inside / edgeFade);
                if (gain >= 1.0f)
                    continue;
                const auto c = pixels.getPixelColour (x, y);
                pixels.setPixelColour (x, y, c.withMultipliedAlpha (gain));
            }
    }
}

juce::Image PunkDogClawArtwork::render()
{
    std::vector<Slash> slashes;
    for (auto area : { leftMiddleSlash, rightMiddleSlash })
        for (auto& s : markFor (area))
            slashes.push_back (s);

    // Soft glow, blurred small.
    juce::Image glow (juce::Image::ARGB, width / glowDownscale, height / glowDownscale, true);
    {
        juce::Graphics g (glow);
        g.addTransform (juce::AffineTransform::scale (1.0f / (float) glowDownscale));
        g.setColour (glowPink.withAlpha (0.85f));
        for (auto& s : slashes)
            g.fillPath (slashShape (s, glowWidthFactor));
    }
    juce::ImageConvolutionKernel blur ((int) (glowBlurRadius * 2.0f) + 1);
    blur.createGaussianBlur (glowBlurRadius);
    blur.applyToImage (glow, glow, glow.getBounds());

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (glow, image.getBounds().toFloat());

    // Body, a hotter inner stroke and a near-white core, each narrower than the last.
    for (auto& s : slashes)
    {
        g.setColour (bodyPink);
        g.fillPath (slashShape (s, 1.0f));
        g.setColour (hotPink);
        g.fillPath (slashShape (s, 0.62f));
        g.setColour (corePink);
        g.fillPath (slashShape (s, 0.28f));
    }
    for (auto area : { leftMiddleSlash, rightMiddleSlash })
        fadeSidesOf (image, area);
    return image;
}
