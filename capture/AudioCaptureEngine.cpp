/*
 * Connects the message thread, which starts and stops capture and reads peaks and audio ranges,
 * with the platform part's capture thread, which pushes chunks into the rolling buffer and pairs
 * each chunk's end frame with its arrival time in the clock. A factory builds the platform part
 * and hands it the engine, and the part reports back through receiveAudio, reportCaptureFormat and
 * setState. The state sits in an atomic that any thread may store, and the state callback always
 * runs later on the message thread through callAsync. A paused engine drops chunks before they
 * reach the buffer or the clock.
 */
#include "capture/AudioCaptureEngine.h"
#include "capture/SystemAudioCapture.h"

#include <cmath>
#include <cstdio>

// stamp is given the buffer's frame count, so the clock and the buffer must count frames at one
// rate.
static_assert (CaptureClock::sampleRate == RollingAudioBuffer::sampleRate, "the clock counts the buffer's frames");

namespace
{
    // Rate changes of this many hertz or less are not logged on their own: a report of 48000 Hz
    // followed by one of 48000.3 Hz prints nothing.
    constexpr double sampleRateChangeThreshold = 0.5;
}

AudioCaptureEngine::AudioCaptureEngine()
    : AudioCaptureEngine ([] (AudioCaptureEngine& engine) { return createSystemAudioCapture (engine); })
{
}

// impl is the first member, so the factory runs before buffer, clock and the atomics are
// constructed. The factory may keep the engine reference but must not call into the engine yet.
AudioCaptureEngine::AudioCaptureEngine (const ImplementationFactory& createImplementation)
    : impl (createImplementation (*this))
{
}

// Members are destroyed in reverse order, so impl outlives buffer. The stream is therefore stopped
// here, in the body, before the buffer goes away. A null impl is skipped.
AudioCaptureEngine::~AudioCaptureEngine()
{
    if (impl != nullptr)
        impl->stop();
}

void AudioCaptureEngine::startCapture()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto current = state.load();
    // Only Stopped and Failed pass. Starting is set by the platform part's start, not here, so a
    // null impl leaves the state as it was.
    if (current != State::Stopped && current != State::Failed)
        return;

    if (impl != nullptr)
        impl->start();

    // While the platform part connects on its own thread, the ring's pages are mapped here,
    // so the capture thread never waits for a fresh page.
    buffer.mapAllPages();
}

void AudioCaptureEngine::stopCapture()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (impl != nullptr)
        impl->stop();

    // Stopped is posted even when capture was already stopped or impl is null.
    setState (State::Stopped, textFor (State::Stopped));
}

void AudioCaptureEngine::setStateChangedCallback (StateChangedCallback callback)
{
    JUCE_ASSERT_MESSAGE_THREAD
    stateChangedCallback = std::move (callback);
}

juce::AudioBuffer<float> AudioCaptureEngine::getAudioRange (int64_t startFrame, int64_t endFrame) const
{
    return buffer.copyAbsoluteRange (startFrame, endFrame);
}

void AudioCaptureEngine::getWaveformPeaks (std::vector<RollingAudioBuffer::WaveformPeak>& out, int numColumns,
                                           int64_t startFrame, int64_t endFrame) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    buffer.getWaveformPeaks (out, numColumns, startFrame, endFrame);
}

void AudioCaptureEngine::receiveAudio (const float* const* channels, int numChannels, int numFrames) noexcept
{
    if (paused.load())
        return;

    // The chunk's last frame was captured just before it arrived here.
    const auto arrival = CaptureClock::nowMicroseconds();
    receivedAudio.store (true);
    buffer.write (channels, numChannels, numFrames);
    // The stamp is taken after the write, using the new total, so this chunk's last frame is
    // paired with the arrival time read before the write.
    clock.stamp (buffer.getTotalFramesWritten(), arrival);
}

void AudioCaptureEngine::reportCaptureFormat (double sampleRate, int bitsPerSample, bool isFloat)
{
    // exchange returns the previously reported value. The first report, compared against 0 Hz,
    // therefore always logs.
    const double oldRate = reportedSampleRate.exchange (sampleRate);
    const int oldBits = reportedBitsPerSample.exchange (bitsPerSample);
    const bool oldFloat = reportedIsFloat.exchange (isFloat);

    if (std::abs (oldRate - sampleRate) > sampleRateChangeThreshold || oldBits != bitsPerSample || oldFloat != isFloat)
    {
        std::fprintf (stderr, "Sondrel capture format: %.0f Hz, %d-bit %s PCM\n", sampleRate, bitsPerSample,
                      isFloat ? "float" : "integer");
        std::fflush (stderr);
    }
}

juce::String AudioCaptureEngine::textFor (State s)
{
    switch (s)
    {
    case State::Starting:
        return "Opening system audio input";
    case State::Running:
        return "Capturing system audio";
    case State::Stopped:
        return "Capture stopped";
    case State::Failed:
        break;
    }
    // Failed yields empty text.
    return {};
}

void AudioCaptureEngine::setState (State newState, const juce::String& text)
{
    state.store (newState);

    // The state is stored before the post, so getState shows it at once. The callback is copied
    // into the lambda when it is posted, and an empty one is skipped when the lambda runs.
    juce::MessageManager::callAsync (
        [callback = stateChangedCallback, newState, text]
        {
            if (callback)
                callback (newState, text);
        });
}
