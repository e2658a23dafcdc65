#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cassette
{

    /**
    The ten images the Retro Cassette skin paints from. An image that fails to decode is
    invalid and is skipped wherever it would be drawn.

    shared() decodes the embedded artwork on first use and keeps it until exit; after that
    it neither allocates nor locks. Tests fill their own set with any images.
    Read-only once built: safe to read from any thread.
*/
    class CassetteAssets
    {
    public:
        /** The embedded artwork, decoded on first call. */
        static const CassetteAssets& shared();

        juce::Image chassis;         // 1835 x 857, the whole body
        juce::Image reel;            // 1254 x 1254, transparent around the reel
        juce::Image recordButton;    // 278 x 279
        juce::Image playButton;      // 278 x 279
        juce::Image exportButton;    // 277 x 279
        juce::Image closeButton;     // 275 x 278
        juce::Image selectionHandle; // 217 x 209
        juce::Image boundaryCap;     // 95 x 214
        juce::Image statusStrip;     // 493 x 111
        juce::Image knob;            // 179 x 181
    };

} // namespace cassette

using cassette::CassetteAssets;
