/*
 * Draws skin text: both label functions set the colour and the skin font on the Graphics context
 * before JUCE draws, so those settings stay on it after the call; wholeScale turns a float scale
 * into the whole number a label shows.
 */
#include "skins/kit/SkinText.h"

#include "skins/kit/SkinFonts.h"

namespace
{
    // Scales are powers of two held in floats; this absorbs their rounding.
    constexpr float wholeNumberTolerance = 0.0001f;
}

// Truncation alone would turn a scale stored a hair under a power of two into the number below it;
// for example, 1.99999f + 0.0001f is 2.00009, which truncates to 2.
int SkinText::wholeScale (float waveformScale) noexcept { return (int) (waveformScale + wholeNumberTolerance); }

void SkinText::drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification justification, juce::Colour colour, float fontHeight, bool bold,
                          bool ellipsis)
{
    g.setColour (colour);
    g.setFont (SkinFonts::menlo (fontHeight, bold));
    g.drawText (text, area.toNearestInt(), justification, ellipsis);
}

void SkinText::drawFittedLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                juce::Justification justification, juce::Colour colour, float fontHeight, bool bold)
{
    g.setColour (colour);
    g.setFont (SkinFonts::menlo (fontHeight, bold));
    // At most one line, and a minimum horizontal scale of zero, so JUCE squeezes the text as far
    // as needed rather than wrapping it.
    g.drawFittedText (text, area, justification, 1, 0.0f);
}
