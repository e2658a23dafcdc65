#pragma once

#include "tools/PendingFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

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

    /** How long a source that needs the whole file first waits for it. */
    static constexpr int completeFileWaitMs = 30000;

    /** Starts the drag of a file that a background job is still writing. A source that can
        offer the file before it is complete starts at once and hands it over once written;
        this one waits here for the writing to end (at most completeFileWaitMs) and then
        starts an ordinary drag. False when the writing failed (the pending file says why)
        or the drag could not start. */
    virtual bool startDragWhileWriting (std::shared_ptr<PendingFile> pending, juce::Component& sourceComponent,
                                        Finished finished)
    {
        const auto written = pending->waitForResult (completeFileWaitMs);
        return written.has_value() && written->wasOk()
            && startDrag (pending->getFile(), sourceComponent, std::move (finished));
    }
};
