#pragma once

#include <juce_graphics/juce_graphics.h>

namespace punkdog
{

    /**
    The images the Punk Dog skin draws from: the decoded shell, the decoded claw-mark
    sheet, the bar section of the shell, and the two green claws made once from the pink
    ones. An image that fails to decode is invalid and is simply not drawn.

    shared() decodes the embedded images on first use (thread-safe) and keeps them until
    exit; after that it neither allocates nor locks. Tests build their own set from any
    images. Read-only after construction: safe to read from any thread.
*/
    class PunkDogAssets
    {
    public:
        /** Where each claw mark's middle slash lies in the claw-mark sheet. */
        static const juce::Rectangle<int> leftClawArea;
        static const juce::Rectangle<int> rightClawArea;
        /** The shell's bar section, redrawn over the waveform. */
        static const juce::Rectangle<int> barSectionArea;

        PunkDogAssets (juce::Image shellImage, juce::Image endpointsImage);

        /** The embedded artwork, decoded on first call. */
        static const PunkDogAssets& shared();

        /** The claw in `area` of the pink sheet recoloured acid green, keeping its glow and
        alpha; an invalid image when the sheet is invalid. Allocates. */
        static juce::Image makeGreenClaw (const juce::Image& endpointsImage, juce::Rectangle<int> area);

        juce::Image shell;
        juce::Image endpoints;
        juce::Image barSection;
        juce::Image leftGreenClaw;
        juce::Image rightGreenClaw;
    };
} // namespace punkdog

using punkdog::PunkDogAssets;
