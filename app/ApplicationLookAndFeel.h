#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    JUCE's standard look with a message font small enough that the help box's long text
    fits on a laptop-sized screen (JUCE caps a message box at the screen's height and would
    otherwise draw the last lines under the button). Installed as the default look for the
    application's life. Message thread.
*/
class ApplicationLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr float messageFontHeight = 13.0f;

    juce::Font getAlertWindowMessageFont() override;
};
