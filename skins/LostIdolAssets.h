#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lostidol
{

    /**
    The images the Lost Idol skin draws from: the statue holding her trough, and the tear
    that runs from her eye. An image that fails to decode is invalid and is simply not
    drawn.

    shared() decodes the embedded images on first use and keeps them until exit; tests
    build their own set from any images. Read-only after construction: any thread.
*/
    class LostIdolAssets
    {
    public:
        LostIdolAssets (juce::Image mainImage, juce::Image tearImage);

        /** The embedded artwork, decoded on first call. */
        static const LostIdolAssets& shared();

        juce::Image main;
        juce::Image tear;
    };

} // namespace lostidol

using lostidol::LostIdolAssets;
