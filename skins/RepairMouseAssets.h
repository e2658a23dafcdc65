#pragma once

#include <juce_graphics/juce_graphics.h>

namespace repairmouse
{

    /**
    The images the Repair Mouse skin draws from: the workshop without the tail, the tail
    alone in the same frame, and the mouse's face with its eyes closed. An image that
    fails to decode is invalid and is simply not drawn.

    shared() decodes the embedded images on first use (thread-safe) and keeps them until
    exit; after that it neither allocates nor locks. Tests build their own set from any
    images. Read-only after construction: safe to read from any thread.
*/
    class RepairMouseAssets
    {
    public:
        RepairMouseAssets (juce::Image baseImage, juce::Image tailImage, juce::Image blinkImage);

        /** The embedded artwork, decoded on first call. */
        static const RepairMouseAssets& shared();

        juce::Image base;  // 2021 x 778
        juce::Image tail;  // 2021 x 778
        juce::Image blink; // 146 x 83, the artwork rectangle (1488, 322, 146, 83)
    };
} // namespace repairmouse

using repairmouse::RepairMouseAssets;
