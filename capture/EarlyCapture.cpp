/*
 * Owns the capture engine and routes its state reports through a shared relay. The relay forwards
 * each report to the installed callback, or keeps the latest one until a callback is installed.
 * The engine's callback holds its own shared pointer to the relay, so it still reaches the same
 * relay after this object is moved.
 */
#include "capture/EarlyCapture.h"

EarlyCapture::EarlyCapture() : engine (std::make_unique<AudioCaptureEngine>())
{
    engine->setStateChangedCallback (relayTo (relay));
}

EarlyCapture::EarlyCapture (const AudioCaptureEngine::ImplementationFactory& createCapture)
    : engine (std::make_unique<AudioCaptureEngine> (createCapture))
{
    engine->setStateChangedCallback (relayTo (relay));
}

AudioCaptureEngine::StateChangedCallback EarlyCapture::relayTo (std::shared_ptr<Relay> relay)
{
    return [relay = std::move (relay)] (AudioCaptureEngine::State state, const juce::String& text)
    {
        if (relay->target)
            relay->target (state, text);
        else
            relay->kept = std::make_pair (state, text);
    };
}

void EarlyCapture::startOnce()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (std::exchange (started, true))
        return;

    // Only the first call gets here: the exchange above sets started and returns its previous
    // value.
    engine->startCapture();
}

void EarlyCapture::setStateChangedCallback (AudioCaptureEngine::StateChangedCallback callback)
{
    JUCE_ASSERT_MESSAGE_THREAD
    relay->target = std::move (callback);

    if (relay->target && relay->kept.has_value())
    {
        // The kept report is taken out before it is delivered, so it is delivered only once.
        const auto [state, text] = *std::exchange (relay->kept, std::nullopt);
        relay->target (state, text);
    }
}
