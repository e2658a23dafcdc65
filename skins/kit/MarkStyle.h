#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    How a skin draws marks and saved spans over its waveform, in its own palette; the
    skin's record carries one. Plain value; any thread.
*/
struct MarkStyle
{
    juce::Colour line { 0xFFFF5722 };            // the mark's line and flag
    juce::Colour savedShade { 0x3300A0FF };      // over spans already saved (translucent)
    juce::Colour labelText { 0xFFFFFFFF };       // the hovered mark's label
    juce::Colour labelBackground { 0xE0101010 }; // behind the label
};
