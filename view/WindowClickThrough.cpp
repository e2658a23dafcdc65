/*
 * Forwards the request unchanged to X11Platform's input pass-through.
 */
#include "view/WindowClickThrough.h"

#include "view/X11Platform.h"

void WindowClickThrough::setIgnoresMouseEvents (juce::Component& component, bool ignore)
{
    X11Platform::setInputPassThrough (component, ignore);
}
