/*
 * Gives alert windows a smaller message font at messageFontHeight points.
 */
#include "app/ApplicationLookAndFeel.h"

juce::Font ApplicationLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font (juce::FontOptions (messageFontHeight));
}
