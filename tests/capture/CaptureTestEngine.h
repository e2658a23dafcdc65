#pragma once

#include "capture/AudioCaptureEngine.h"
#include "capture/PulseAudioSystemCapture.h"
#include "support/MessagePump.h"

#include <memory>
#include <vector>

/**
    A capture engine on a real platform capture (the PulseAudio one unless another factory
    is given) that records every state report it gets. The record is shared with the
    callback, so reports still queued when the test ends land safely. Message thread only.
*/
struct RecordingCaptureEngine
{
    static std::unique_ptr<AudioCaptureEngine::Implementation> onPulseAudio (AudioCaptureEngine& owner)
    {
        return std::make_unique<PulseAudioSystemCapture> (owner);
    }

    struct Report
    {
        AudioCaptureEngine::State state;
        juce::String text;
    };

    explicit RecordingCaptureEngine (const AudioCaptureEngine::ImplementationFactory& platform = onPulseAudio)
        : engine (platform)
    {
        engine.setStateChangedCallback (
            [record = reports] (AudioCaptureEngine::State s, const juce::String& text) {
                record->push_back ({ s, text });
            });
    }

    /** Pumps messages until the last reported state is `wanted`. */
    bool waitForReport (AudioCaptureEngine::State wanted, int timeoutMilliseconds = 10000)
    {
        return pumpMessagesUntil ([this, wanted] { return ! reports->empty() && reports->back().state == wanted; },
                                  timeoutMilliseconds);
    }

    juce::String lastText() const { return reports->empty() ? juce::String() : reports->back().text; }

    /** The states reported from index `from` on. */
    std::vector<AudioCaptureEngine::State> statesSince (size_t from) const
    {
        std::vector<AudioCaptureEngine::State> states;
        for (auto i = from; i < reports->size(); ++i)
            states.push_back ((*reports)[i].state);
        return states;
    }

    std::shared_ptr<std::vector<Report>> reports = std::make_shared<std::vector<Report>>();
    AudioCaptureEngine engine;
};
