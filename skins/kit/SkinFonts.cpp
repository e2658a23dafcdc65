/*
 * Uses Menlo when the system lists it, else the default monospaced family, and builds fonts of
 * that family at a given height and weight.
 */
#include "skins/kit/SkinFonts.h"

namespace
{
    const char* const requestedFamily = "Menlo";

    juce::String chooseFamily()
    {
        if (juce::Font::findAllTypefaceNames().contains (requestedFamily))
            return requestedFamily;
        return juce::Font::getDefaultMonospacedFontName();
    }
}

juce::String SkinFonts::menloFamily()
{
    // Chosen on the first call and reused after.
    static const juce::String family = chooseFamily();
    return family;
}

juce::Font SkinFonts::menlo (float height, bool bold)
{
    return juce::Font (juce::FontOptions (menloFamily(), height, bold ? juce::Font::bold : juce::Font::plain));
}
