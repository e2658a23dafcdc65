#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The one font every skin draws with: "Menlo" where it is installed, otherwise the
    platform's monospaced family (DejaVu Sans Mono on Linux). The family is chosen
    once, on first use. Message thread.
*/
class SkinFonts
{
public:
    /** The monospaced skin font at the given height, bold or plain. */
    static juce::Font menlo (float height, bool bold);

    /** The family that stands for "Menlo" on this system. */
    static juce::String menloFamily();
};
