#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Text and numbers as every skin shows them, in the skin font (SkinFonts::menlo).
    Message thread only; drawing allocates only what JUCE's text layout does.
*/
class SkinText
{
public:
    /** The waveform scale as the whole number a WAVE label shows (1, 2, 4, 8 or 16). */
    static int wholeScale (float waveformScale) noexcept;

    /** One line in `area`, cut with an ellipsis when asked and it does not fit. */
    static void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                           juce::Justification justification, juce::Colour colour, float fontHeight, bool bold,
                           bool ellipsis);

    /** One line in `area`, squeezed sideways as far as needed to fit. */
    static void drawFittedLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                 juce::Justification justification, juce::Colour colour, float fontHeight, bool bold);
};
