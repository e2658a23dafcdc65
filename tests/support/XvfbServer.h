#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/**
    A private X server (Xvfb) for tests that put windows on a desktop. It takes the first
    free display number from 90 up, points DISPLAY at itself for this process (and every
    child it starts) and is stopped by its process id when the object goes. Start it before
    JUCE first talks to X: JUCE opens its display connection once, on first use.
*/
class XvfbServer
{
public:
    explicit XvfbServer (const juce::String& screenGeometry = "1280x800x24");
    ~XvfbServer();

    bool isRunning() const noexcept { return running; }
    juce::String displayName() const { return ":" + juce::String (displayNumber); }

private:
    pid_t pid = -1;
    int displayNumber = -1;
    bool running = false;
    juce::String previousDisplay;
    bool hadPreviousDisplay = false;
};
