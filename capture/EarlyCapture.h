#pragma once

#include "capture/AudioCaptureEngine.h"

#include <memory>
#include <optional>
#include <utility>

/**
    A capture engine that can start before the part that shows it exists: the process
    starts capture first thing, and the main component takes the running engine over once
    the application object, its window and its skin have been built (that takes long
    enough to lose the first moments of audio otherwise).

    The engine's state reports go through a relay that passes each one to the callback
    installed last. A report that arrives while none is installed is kept (the latest such
    one) and given to the next callback as soon as that is installed, so a late owner
    still learns the state capture is in.

    Message thread only: construction, start, installing the callback, and the delivery of
    reports (the engine posts them to the message thread). Movable; the engine stays put.
*/
class EarlyCapture
{
public:
    /** A stopped engine on this platform's system audio capture. Opens nothing. */
    EarlyCapture();

    /** A stopped engine on the given platform part (tests pass their own). Opens nothing. */
    explicit EarlyCapture (const AudioCaptureEngine::ImplementationFactory& createCapture);

    EarlyCapture (EarlyCapture&&) noexcept = default;
    EarlyCapture& operator= (EarlyCapture&&) noexcept = default;

    AudioCaptureEngine& getEngine() const noexcept { return *engine; }

    /** Starts capture unless this object has started it before (whatever came of that:
        a failed start recovers or is retried by its owner, never by a second start-up step). */
    void startOnce();

    /** From now on the reports go to `callback`. A report that found no callback is
        delivered to it before this returns. */
    void setStateChangedCallback (AudioCaptureEngine::StateChangedCallback callback);

private:
    struct Relay
    {
        AudioCaptureEngine::StateChangedCallback target;
        std::optional<std::pair<AudioCaptureEngine::State, juce::String>> kept;
    };

    /** The engine's own callback: runs on the message thread, where the relay lives. */
    static AudioCaptureEngine::StateChangedCallback relayTo (std::shared_ptr<Relay> relay);

    std::shared_ptr<Relay> relay = std::make_shared<Relay>();
    std::unique_ptr<AudioCaptureEngine> engine;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (EarlyCapture)
};
