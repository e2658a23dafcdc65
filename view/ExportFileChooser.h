#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/**
    Asks the user where to save an export. The waveform view owns one per open dialog
    and destroys it when a new export starts or the answer arrives; tests put their own
    in place so exports run without a dialog on screen. Message thread only.
*/
class ExportFileChooser
{
public:
    /** The chosen file, or no value when the user cancelled. Called on the message thread. */
    using Completion = std::function<void (std::optional<juce::File>)>;

    virtual ~ExportFileChooser() = default;

    /** Opens the dialog and returns at once; completion runs at most once, later. */
    virtual void launch (const juce::String& title, const juce::File& proposedFile, const juce::String& filePattern,
                         Completion completion) = 0;
};
