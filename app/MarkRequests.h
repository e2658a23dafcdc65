#pragma once

#include "app/InstanceServer.h"

#include <juce_core/juce_core.h>

#include <optional>

class MainComponent;

/**
    The instance channel's requests about marks: "--mark[=<label>]" drops a mark (through
    MainComponent::dropMark, like the M key) and "--save-mark=<before>,<after>" saves
    around the newest mark once the audio after it has arrived (SaveMarkCommand), shading
    what it saved.

    Message thread only.
*/
class MarkRequests
{
public:
    static constexpr const char* markOption = "--mark";

    /** True when the arguments ask for --mark or --save-mark. Any thread. */
    static bool isRequested (const juce::StringArray& arguments);

    /** The label of "--mark=<label>" (empty for "--mark"), or nothing when --mark is not asked for. */
    static std::optional<juce::String> markLabel (const juce::StringArray& arguments);

    /** Carries out a request for which isRequested is true; `respond` is called exactly once,
        maybe later. */
    static void handle (const juce::StringArray& arguments, MainComponent& content,
                        InstanceServer::RespondFunction respond);

    MarkRequests() = delete;

private:
    static void saveAroundMark (const juce::StringArray& arguments, MainComponent& content,
                                InstanceServer::RespondFunction respond);
};
