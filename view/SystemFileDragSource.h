#pragma once

#include "view/ExternalFileDragSource.h"

/** The system drag through JUCE; the file travels as a percent-encoded file URI so names
    with spaces, '%', '+' or CJK characters arrive intact at X11 drop targets. */
class SystemFileDragSource final : public ExternalFileDragSource
{
public:
    bool startDrag (const juce::File& file, juce::Component& sourceComponent,
                    std::function<void()> finished) override
    {
        const auto uri = juce::URL (file).toString (false);
        return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ uri }, false, &sourceComponent,
                                                                           std::move (finished));
    }
};
