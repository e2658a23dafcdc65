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
    /** Runs once the drag is over: `dropTaken` is true when a target took the file, false
        when the drag was abandoned, refused or never answered. */
    using Finished = std::function<void (bool dropTaken)>;

    virtual ~ExternalFileDragSource() = default;

    /** Starts the drag of one file; false when it could not start. `finished` runs on
        the message thread once the drag is over. */
    virtual bool startDrag (const juce::File& file, juce::Component& sourceComponent, Finished finished) = 0;
};
