#pragma once

#include <juce_graphics/juce_graphics.h>

/** The Punk Dog colours, shared by its artwork recolouring and its renderer. */
namespace punkdog::palette
{
    inline const juce::Colour acidGreen { 0xFFA7F432 };
    inline const juce::Colour acidGlow { 0x66C8FF41 };
    inline const juce::Colour punkPink { 0xFFE4428F };
    inline const juce::Colour pinkGlow { 0x66FF4FA7 };
    inline const juce::Colour leatherBlack { 0xFF0A0908 };
    inline const juce::Colour wornIvory { 0xFFD9D9D9 };
    inline const juce::Colour hardwareSilver { 0xFFA5A09A };
    inline const juce::Colour selectionWaveform { 0xFFFF7FBD };
}
