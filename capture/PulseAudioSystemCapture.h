#pragma once

#include "capture/AudioCaptureEngine.h"
#include "capture/CaptureSampleConverter.h"

#include <pulse/pulseaudio.h>

#include <optional>
#include <string>

/**
    System audio capture through the PulseAudio client library (PulseAudio itself, or
    PipeWire through pipewire-pulse): records the monitor of the default sink at
    48000 frames per second in the sink's own sample format and feeds the engine.

    Threads: start and stop run on the message thread. Everything else runs on the
    threaded main loop's thread ("orvelle-capture"), which is the one serial capture
    thread: every sound-server callback holds the main loop lock, and so does stop
    while it detaches the engine, so no chunk is delivered once stop has returned.

    Beyond opening the stream it keeps capture honest while it runs: a lost server or a
    failed stream is reported as Failed; the connection and the stream are re-opened by
    themselves (Starting, then Running) once the server answers again; and when the
    default sink changes, recording moves to the new sink's monitor. Frames that were
    never heard are simply not stored, so absolute frame numbers stay continuous.
*/
class PulseAudioSystemCapture final : public AudioCaptureEngine::Implementation
{
public:
    /** Name of the capture thread (as shown by the operating system). */
    static constexpr const char* captureThreadName = "orvelle-capture";
    static constexpr int captureChannels = 2;
    /** How much audio the server gathers before it hands us a fragment. */
    static constexpr int fragmentMilliseconds = 20;
    /** Pause between attempts to get capture back after a failure. */
    static constexpr int recoveryIntervalMilliseconds = 500;
    /** How long the default sink may stay missing or gone before that counts as a failure:
        during a device change a server (PipeWire's session manager in particular) may
        still name the sink that went away for a moment before it names the new one. */
    static constexpr int deviceSwitchGraceMilliseconds = 1500;

    /** Message thread. Opens nothing. */
    explicit PulseAudioSystemCapture (AudioCaptureEngine& engine);

    /** Message thread. Stops as stop() does. */
    ~PulseAudioSystemCapture() override;

    /** Message thread. Sets Starting, then connects asynchronously; never blocks on the server. */
    void start() override;

    /** Message thread; idempotent. Detaches the engine under the main loop lock, closes the
        stream and the connection and joins the capture thread. */
    void stop() override;

    /** Any thread. The layout of samples in this PulseAudio format; none for formats that are
        not linear PCM (a-law, µ-law, invalid). */
    static std::optional<CaptureSampleConverter::Format> describeSampleFormat (const pa_sample_spec& sampleFormat);

    /** Any thread. "<operation> failed [PulseAudio <code>]: <text>", or
        "<operation> failed without an error code." when code is 0. Allocates. */
    static juce::String describeError (const juce::String& operation, int errorCode);

    /** Any thread. "<source> returned no output device." Allocates. */
    static juce::String describeMissingDevice (const juce::String& source);

    /** Any thread. 2.0 for an output device of exactly four channels, else 1.0. */
    static float compensationGainFor (int channels) noexcept;

private:
    // All of the following run on the capture thread with the main loop lock held.
    void connectContext();
    void dropContext();
    void openStream (const pa_sink_info& sink);
    void closeStream();
    void requestDefaultSink();
    void scheduleRecovery();
    void recover();
    void readFragments (pa_stream* source) noexcept;
    void report (AudioCaptureEngine::State newState, const juce::String& text);
    void fail (const juce::String& text);
    void failUnlessSwitching (const juce::String& text);
    void logOutputDevice (int channels, float gain);

    void contextStateChanged();
    void streamStateChanged();
    void serverInfoArrived (const pa_server_info* info);
    void sinkInfoArrived (const pa_sink_info* info, int endOfList);
    void serverEventArrived (pa_subscription_event_type_t type);

    static void onContextState (pa_context*, void* self);
    static void onStreamState (pa_stream*, void* self);
    static void onStreamReadable (pa_stream*, size_t, void* self);
    static void onServerInfo (pa_context*, const pa_server_info*, void* self);
    static void onSinkInfo (pa_context*, const pa_sink_info*, int endOfList, void* self);
    static void onServerEvent (pa_context*, pa_subscription_event_type_t, uint32_t, void* self);
    static void onRecoveryTime (pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    pa_threaded_mainloop* mainloop = nullptr;

    // Guarded by the main loop lock.
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* recoveryTimer = nullptr;
    bool feedingEngine = false;
    bool contextWasReady = false;
    bool serverInfoPending = false;
    bool deviceLogPending = false;
    std::string monitoredSink;
    std::string failedSink;
    juce::String streamFailureText;
    pa_usec_t sinkMissingSince = 0; // 0 while the default sink is there
    CaptureSampleConverter::Format streamFormat;
    size_t bytesPerFrame = 0;
    bool formatReported = false;
    AudioCaptureEngine::State reportedState = AudioCaptureEngine::State::Stopped;

    JUCE_DECLARE_NON_COPYABLE (PulseAudioSystemCapture)
};
