/*
 * Builds the Punk Dog image set. It keeps the decoded shell and claw-mark sheet, cuts the bar
 * section from the shell, and derives green claws by recolouring the pink ones pixel by pixel.
 * shared() constructs one set from the embedded images on its first call. The renderer reads the
 * same area constants to cut pink claws from the sheet.
 */
#include "skins/PunkDogAssets.h"

#include "skins/PunkDogPalette.h"
#include "skins/kit/EmbeddedImages.h"

namespace punkdog
{
    namespace
    {
        // Recolouring of the claws: darker parts keep a floor of brightness, the brightest
        // parts of the glow turn towards white.
        constexpr float brightnessGain = 1.35f;
        constexpr float brightnessFloor = 0.14f;
        constexpr float whiteningStart = 0.6f;
        constexpr float whiteningGain = 2.2f;
        constexpr float whiteningLimit = 0.88f;
    }

    // Rectangles in claw-mark sheet pixels (x, y, width, height). makeGreenClaw and the renderer's
    // pink cursors both use them, so both show the same slash.
    const juce::Rectangle<int> PunkDogAssets::leftClawArea { 344, 146, 86, 694 };
    const juce::Rectangle<int> PunkDogAssets::rightClawArea { 1104, 146, 86, 694 };
    const juce::Rectangle<int> PunkDogAssets::barSectionArea { 1072, 451, 62, 248 };

    // Members initialize in declaration order, shell before barSection, which is what lets
    // barSection read shell here.
    PunkDogAssets::PunkDogAssets (juce::Image shellImage, juce::Image endpointsImage)
        : shell (std::move (shellImage)), endpoints (std::move (endpointsImage)),
          barSection (shell.isValid() ? shell.getClippedImage (barSectionArea) : juce::Image()),
          leftGreenClaw (makeGreenClaw (endpoints, leftClawArea)),
          rightGreenClaw (makeGreenClaw (endpoints, rightClawArea))
    {
    }

    const PunkDogAssets& PunkDogAssets::shared()
    {
        static const PunkDogAssets assets (EmbeddedImages::get ("punkdogshell_png"),
                                           EmbeddedImages::get ("punkdogselectionendpoints_png"));
        return assets;
    }

    // Maps each pixel's brightness b to acid green scaled by max(b × 1.35, 0.14), then blends
    // towards white by t = (b − 0.6) × 2.2 clamped to 0…0.88. For b = 0.9 the factor is 1.215 and
    // t is 0.66; for b = 0.05 the factor is 0.14 and t is 0. Alpha comes from the source pixel,
    // and any part of area outside the sheet stays transparent.
    juce::Image PunkDogAssets::makeGreenClaw (const juce::Image& endpointsImage, juce::Rectangle<int> area)
    {
        if (! endpointsImage.isValid())
            return {};

        juce::Image claw (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        const juce::Image::BitmapData source (endpointsImage, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (claw, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const int sx = area.getX() + x, sy = area.getY() + y;
                if (sx < 0 || sy < 0 || sx >= endpointsImage.getWidth() || sy >= endpointsImage.getHeight())
                    continue;
                const auto pixel = source.getPixelColour (sx, sy);
                const auto b = pixel.getBrightness();
                const auto t = juce::jlimit (0.0f, whiteningLimit, (b - whiteningStart) * whiteningGain);
                const auto green =
                    palette::acidGreen.withMultipliedBrightness (juce::jmax (b * brightnessGain, brightnessFloor))
                        .interpolatedWith (juce::Colours::white, t);
                target.setPixelColour (x, y, green.withAlpha (pixel.getAlpha()));
            }
        return claw;
    }
} // namespace punkdog
