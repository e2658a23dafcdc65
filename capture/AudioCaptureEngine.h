#pragma once

#include "capture/CaptureClock.h"
#include "capture/RollingAudioBuffer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

/**
    The platform-independent capture engine: owns the rolling buffer, the capture state
    machine with its status texts, the pause switch and the platform part that opens
    the system audio stream.

    Threads: control calls and reads on the message thread; receiveAudio and
    reportCaptureFormat on the platform part's one capture thread; setState from any
    thread. No lock is taken anywhere in the engine.
*/
class AudioCaptureEngine
{
public:
    enum class State : int
    {
        Stopped = 0,
        Starting = 1,
        Running = 2,
        Failed = 3
    };

    using StateChangedCallback = std::function<void (State, const juce::String&)>;

    /**
        The platform part: opens the system audio stream, converts what it delivers to
        two-channel float chunks of at most 1024 frames and feeds them to the engine on
        one serial thread. After stop() returns, no further chunk may be delivered.
    */
    class Implementation
    {
    public:
        explicit Implementation (AudioCaptureEngine& ownerToFeed) : owner (ownerToFeed) {}
        virtual ~Implementation() = default;

        /** Message thread. Must set Starting before it asks for anything. */
        virtual void start() = 0;

        /** Message thread; idempotent. Synchronous with the capture thread. */
        virtual void stop() = 0;

    protected:
        /** Any thread. */
        void setState (State newState, const juce::String& text) { owner.setState (newState, text); }
        void setCaptureGain (float gain) noexcept { owner.captureGain.store (gain, std::memory_order_relaxed); }
        float getCaptureGain() const noexcept { return owner.captureGain.load (std::memory_order_relaxed); }

        /** Capture thread. */
        void deliverAudio (const float* const* channels, int numChannels, int numFrames) noexcept
        {
            owner.receiveAudio (channels, numChannels, numFrames);
        }

        /** Capture thread. */
        void reportCaptureFormat (double sampleRate, int bitsPerSample, bool isFloat)
        {
            owner.reportCaptureFormat (sampleRate, bitsPerSample, isFloat);
        }

        AudioCaptureEngine& owner;
    };

    using ImplementationFactory = std::function<std::unique_ptr<Implementation> (AudioCaptureEngine&)>;

    /** Message thread. Uses the system audio capture of this platform; opens nothing. */
    AudioCaptureEngine();

    /** Message thread. Uses the given platform part (tests pass their own). */
    explicit AudioCaptureEngine (const ImplementationFactory& createImplementation);

    /** Message thread. Stops the stream (synchronously), posts no state change. */
    ~AudioCaptureEngine();

    /** Message thread. Starts from Stopped or Failed; ignored while Starting or Running.
        The stream opens on the platform part's thread; meanwhile this call maps the
        buffer's memory (tens of milliseconds on the first start, then next to nothing). */
    void startCapture();

    /** Message thread. After it returns no chunk reaches the buffer; posts Stopped. */
    void stopCapture();

    /** Message thread; set once, before startCapture. */
    void setStateChangedCallback (StateChangedCallback callback);

    /** Any thread while the engine exists (the ring is read without locks, also while
        capture writes). Allocates the returned buffer. */
    juce::AudioBuffer<float> getAudioRange (int64_t startFrame, int64_t endFrame) const;

    /** Message thread. */
    void getWaveformPeaks (std::vector<RollingAudioBuffer::WaveformPeak>& out, int numColumns, int64_t startFrame,
                           int64_t endFrame) const;

    /** Any thread. The wall-clock time (microseconds since the epoch) at which `frame` was
        captured; empty before the first block. Lock-free, allocation-free. */
    std::optional<int64_t> getWallClockMicrosecondsAt (int64_t frame) const noexcept
    {
        return clock.wallMicrosecondsAt (frame);
    }

    int64_t getTotalFramesWritten() const noexcept { return buffer.getTotalFramesWritten(); }
    int getCapacityFrames() const noexcept { return buffer.getCapacityFrames(); }
    State getState() const noexcept { return state.load(); }
    bool isPaused() const noexcept { return paused.load(); }
    void setPaused (bool shouldPause) noexcept { paused.store (shouldPause); }
    bool hasReceivedAudio() const noexcept { return receivedAudio.load(); }
    float getCaptureGain() const noexcept { return captureGain.load (std::memory_order_relaxed); }

    /** Capture thread. Drops the chunk while paused; otherwise appends it and stamps its
        end with the wall clock. Lock-free. */
    void receiveAudio (const float* const* channels, int numChannels, int numFrames) noexcept;

    /** Capture thread. Logs the format to standard error when it changes. */
    void reportCaptureFormat (double sampleRate, int bitsPerSample, bool isFloat);

    static juce::String textFor (State state);

private:
    /** Any thread. Stores the state at once; the callback runs later on the message thread. */
    void setState (State newState, const juce::String& text);

    std::unique_ptr<Implementation> impl;
    RollingAudioBuffer buffer { RollingAudioBuffer::defaultDurationSeconds };
    CaptureClock clock;
    std::atomic<State> state { State::Stopped };
    std::atomic<double> reportedSampleRate { 0.0 };
    std::atomic<int> reportedBitsPerSample { 0 };
    std::atomic<bool> reportedIsFloat { false };
    std::atomic<float> captureGain { 1.0f };
    std::atomic<bool> receivedAudio { false };
    std::atomic<bool> paused { false };
    StateChangedCallback stateChangedCallback;

    JUCE_DECLARE_NON_COPYABLE (AudioCaptureEngine)
};
