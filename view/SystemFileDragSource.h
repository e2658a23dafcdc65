#pragma once

#include "view/ExternalFileDragSource.h"

/** The system drag through JUCE; the file travels as a percent-encoded file URI so names
    with spaces, '%', '+' or CJK characters arrive intact at X11 drop targets. JUCE does not
    say whether a target took the file: every finished drag counts as taken. The fallback
    of XdndFileDragSource. */
class SystemFileDragSource final : public ExternalFileDragSource
{
public:
    bool startDrag (const juce::File& file, juce::Component& sourceComponent, Finished finished) override
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ fileUri (file) }, false, &sourceComponent,
                                                                           [finished]
                                                                           {
                                                                               if (finished)
                                                                                   finished (true);
                                                                           });
    }

    /** "file:///..." with every character outside the unreserved set percent-encoded.
        JUCE would pass a bare path on as "file://" + path, unencoded. */
    static juce::String fileUri (const juce::File& file) { return juce::URL (file).toString (false); }
};
