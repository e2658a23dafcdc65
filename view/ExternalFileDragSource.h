#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Hands a file to the operating system's drag and drop. The waveform view owns one;
    tests put their own in place to drag without a pointer grab. Message thread only,
    called from inside a mouse-drag event.
*/
class ExternalFileDragSource
{
public:
    virtual ~ExternalFileDragSource() = default;

    /** Starts the drag of one file; false when it could not start. `finished` runs on
        the message thread once the drag is over (dropped or abandoned). */
    virtual bool startDrag (const juce::File& file, juce::Component& sourceComponent,
                            std::function<void()> finished) = 0;
};
