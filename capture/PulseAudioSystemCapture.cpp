/*
 * Records whatever the default sink plays by reading that sink's monitor source on a threaded main
 * loop, converts each fragment to float and hands it to the engine. start creates and starts the
 * loop, then under its lock arms nothing yet but creates a recovery timer and opens the context.
 * From there control runs through callbacks: context ready, then subscribe and ask for server
 * info, then look up the default sink by name, then open a record stream on its monitor, whose
 * fragments readFragments delivers. Failures go through fail and scheduleRecovery, and the timer's
 * recover rebuilds whatever is lost. feedingEngine, set by start and cleared by stop under the
 * loop lock, gates every callback.
 */
#include "capture/PulseAudioSystemCapture.h"

#include <cstdio>
#include <utility>

namespace
{
    using State = AudioCaptureEngine::State;

    // A sink with exactly this many channels gets compensatedGain instead of uncompensatedGain;
    // see compensationGainFor.
    constexpr int compensatedChannelCount = 4;
    constexpr float compensatedGain = 2.0f;
    constexpr float uncompensatedGain = 1.0f;
    // pa_usec_t counts microseconds, so milliseconds are multiplied by this: the 20 ms fragment
    // becomes 20000 µs before pa_usec_to_bytes, the 500 ms recovery pause 500000 µs.
    constexpr pa_usec_t microsecondsPerMillisecond = 1000;

    // Operation and source names that open the failure texts.
    constexpr const char* connectOperation = "PulseAudioConnect";
    // Used instead of connectOperation once the context had reached READY (contextWasReady), so a
    // dropped connection reads differently from one that was never made.
    constexpr const char* connectionOperation = "PulseAudioConnection";
    constexpr const char* mainLoopOperation = "PulseAudioMainLoop";
    constexpr const char* serverInfoOperation = "PulseAudioServerInfo";
    constexpr const char* sinkInfoOperation = "PulseAudioSinkInfo";
    constexpr const char* recordStreamOperation = "PulseAudioRecordStream";

    // What the sound server and its mixers show for us.
    constexpr const char* applicationName = "Orvelle";
    constexpr const char* applicationId = "orvelle";
    constexpr const char* applicationIconName = "app.orvelle.Orvelle";
    constexpr const char* recordStreamName = "System audio capture";
    constexpr const char* recordStreamRole = "production";

    // FAILED and TERMINATED are end states: such a context does not come back, so recover replaces
    // it with a new one.
    bool isLost (pa_context_state_t s) noexcept { return s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED; }

    // The caller owns the returned list and frees it once the context has been created from it.
    pa_proplist* makeClientProperties()
    {
        auto* props = pa_proplist_new();
        pa_proplist_sets (props, PA_PROP_APPLICATION_NAME, applicationName);
        pa_proplist_sets (props, PA_PROP_APPLICATION_ID, applicationId);
        pa_proplist_sets (props, PA_PROP_APPLICATION_ICON_NAME, applicationIconName);
        return props;
    }

    // As with the client properties, the caller frees the list after creating the stream.
    pa_proplist* makeRecordStreamProperties()
    {
        auto* props = pa_proplist_new();
        pa_proplist_sets (props, PA_PROP_MEDIA_NAME, recordStreamName);
        pa_proplist_sets (props, PA_PROP_MEDIA_ROLE, recordStreamRole);
        pa_proplist_sets (props, PA_PROP_APPLICATION_NAME, applicationName);
        pa_proplist_sets (props, PA_PROP_APPLICATION_ICON_NAME, applicationIconName);
        return props;
    }

    /** The format we ask the server for: the sink's own when we can convert it, else float. */
    pa_sample_spec recordFormatFor (const pa_sample_spec& sinkFormat)
    {
        // Rate and channel count are fixed whatever the sink uses; only the sample format may
        // follow the sink.
        pa_sample_spec sampleFormat {};
        sampleFormat.format = PA_SAMPLE_FLOAT32NE;
        sampleFormat.rate = (uint32_t) RollingAudioBuffer::sampleRate;
        sampleFormat.channels = (uint8_t) PulseAudioSystemCapture::captureChannels;

        // None for a-law, µ-law or invalid formats, which then stay float. canConvert is asked
        // with one buffer because the stream hands out interleaved frames in a single buffer; e.g.
        // an S16LE sink yields an S16LE request when the converter takes it.
        if (const auto layout = PulseAudioSystemCapture::describeSampleFormat (sinkFormat))
        {
            CaptureSampleConverter::Buffers oneBuffer;
            oneBuffer.count = 1;
            if (CaptureSampleConverter::canConvert (*layout, oneBuffer))
                sampleFormat.format = sinkFormat.format;
        }

        return sampleFormat;
    }
} // namespace

PulseAudioSystemCapture::PulseAudioSystemCapture (AudioCaptureEngine& engine) : Implementation (engine) {}

PulseAudioSystemCapture::~PulseAudioSystemCapture() { stop(); }

//==============================================================================
std::optional<CaptureSampleConverter::Format> PulseAudioSystemCapture::describeSampleFormat (
    const pa_sample_spec& sampleFormat)
{
    // Always interleaved: a PulseAudio stream delivers one buffer of interleaved frames.
    CaptureSampleConverter::Format f;
    f.sampleRate = (double) sampleFormat.rate;
    f.channels = sampleFormat.channels;
    f.isInterleaved = true;

    // Fills the per-format fields and returns a copy of f; bytes is the container of one sample,
    // so e.g. S24_32LE in stereo gives 4 × 2 = 8 bytes per frame with 24 significant bits.
    const auto container = [&f, &sampleFormat] (int bits, int bytes, bool isFloat, bool bigEndian, bool alignedHigh)
    {
        f.bitsPerChannel = bits;
        f.isFloat = isFloat;
        f.isBigEndian = bigEndian;
        f.isAlignedHigh = alignedHigh;
        f.bytesPerFrame = bytes * sampleFormat.channels;
        return f;
    };

    switch (sampleFormat.format)
    {
    case PA_SAMPLE_U8:
        return container (8, 1, false, false, false);
    case PA_SAMPLE_S16LE:
        return container (16, 2, false, false, false);
    case PA_SAMPLE_S16BE:
        return container (16, 2, false, true, false);
    case PA_SAMPLE_S24LE:
        return container (24, 3, false, false, false);
    case PA_SAMPLE_S24BE:
        return container (24, 3, false, true, false);
    // S24 packs a sample into three bytes, S24_32 into four; both report 24 bits and differ in
    // bytesPerFrame.
    case PA_SAMPLE_S24_32LE:
        return container (24, 4, false, false, false);
    case PA_SAMPLE_S24_32BE:
        return container (24, 4, false, true, false);
    case PA_SAMPLE_S32LE:
        return container (32, 4, false, false, false);
    case PA_SAMPLE_S32BE:
        return container (32, 4, false, true, false);
    case PA_SAMPLE_FLOAT32LE:
        return container (32, 4, true, false, false);
    case PA_SAMPLE_FLOAT32BE:
        return container (32, 4, true, true, false);
    // These fall through to none, so recordFormatFor keeps float for them and streamStateChanged
    // falls back to a default Format.
    case PA_SAMPLE_ALAW:
    case PA_SAMPLE_ULAW:
    case PA_SAMPLE_MAX:
    case PA_SAMPLE_INVALID:
    default:
        break;
    }

    return std::nullopt;
}

juce::String PulseAudioSystemCapture::describeError (const juce::String& operation, int errorCode)
{
    if (errorCode == 0)
        return operation + " failed without an error code.";

    return operation + " failed [PulseAudio " + juce::String (errorCode)
        + "]: " + juce::String::fromUTF8 (pa_strerror (errorCode));
}

juce::String PulseAudioSystemCapture::describeMissingDevice (const juce::String& source)
{
    return source + " returned no output device.";
}

float PulseAudioSystemCapture::compensationGainFor (int channels) noexcept
{
    // Only exactly 4 gets 2.0; stereo (2), 5.1 (6) and the 0 that fail logs for an unknown device
    // all get 1.0.
    return channels == compensatedChannelCount ? compensatedGain : uncompensatedGain;
}

//==============================================================================
void PulseAudioSystemCapture::start()
{
    // Tears down any running loop first, so a second start never leaves an earlier loop or context
    // behind.
    stop();

    // Starting is on show before anything can fail, so a failure below replaces it with Failed.
    report (State::Starting, AudioCaptureEngine::textFor (State::Starting));

    mainloop = pa_threaded_mainloop_new();
    if (mainloop == nullptr)
    {
        report (State::Failed, describeError (mainLoopOperation, 0));
        return;
    }

    pa_threaded_mainloop_set_name (mainloop, captureThreadName);

    // A loop that did not start has no thread to stop, so it is freed here and mainloop cleared,
    // which also lets a later stop return at once.
    if (pa_threaded_mainloop_start (mainloop) < 0)
    {
        pa_threaded_mainloop_free (mainloop);
        mainloop = nullptr;
        report (State::Failed, describeError (mainLoopOperation, 0));
        return;
    }

    // The loop thread is already running, so the setup its callbacks read is done under its lock.
    // feedingEngine is set before connectContext so the first context callback is not discarded by
    // its guard.
    pa_threaded_mainloop_lock (mainloop);
    feedingEngine = true;
    deviceLogPending = true;
    auto* api = pa_threaded_mainloop_get_api (mainloop);
    // Created with no time, so it does not fire until scheduleRecovery arms it; it must exist
    // before connectContext, whose failure schedules recovery at once.
    recoveryTimer = api->time_new (api, nullptr, onRecoveryTime, this);
    connectContext();
    pa_threaded_mainloop_unlock (mainloop);
}

void PulseAudioSystemCapture::stop()
{
    if (mainloop == nullptr)
        return;

    // Every callback holds this lock, so once feedingEngine is false and the lock is released no
    // callback delivers audio or reconnects; closeStream and dropContext also detach their
    // callbacks before releasing.
    pa_threaded_mainloop_lock (mainloop);
    feedingEngine = false;
    closeStream();
    dropContext();

    if (recoveryTimer != nullptr)
    {
        auto* api = pa_threaded_mainloop_get_api (mainloop);
        api->time_free (recoveryTimer);
        recoveryTimer = nullptr;
    }

    pa_threaded_mainloop_unlock (mainloop);

    // Stopping joins the loop thread, so it happens only after unlocking; with the lock held the
    // join could not complete.
    pa_threaded_mainloop_stop (mainloop);
    pa_threaded_mainloop_free (mainloop);
    mainloop = nullptr;
}

//==============================================================================
void PulseAudioSystemCapture::connectContext()
{
    // A null context or a refused connect counts as a failure that the recovery timer retries
    // every 500 ms.
    auto* props = makeClientProperties();
    context = pa_context_new_with_proplist (pa_threaded_mainloop_get_api (mainloop), applicationName, props);
    pa_proplist_free (props);

    if (context == nullptr)
    {
        fail (describeError (connectOperation, 0));
        scheduleRecovery();
        return;
    }

    // Reset per context: it decides whether a later loss is reported as a failed connect or a lost
    // connection.
    contextWasReady = false;
    pa_context_set_state_callback (context, onContextState, this);
    pa_context_set_subscribe_callback (context, onServerEvent, this);

    // Never start a daemon of our own: on a PipeWire desktop that would be the wrong server.
    if (pa_context_connect (context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    {
        // The context is kept; recover decides from its state whether to rebuild it.
        fail (describeError (connectOperation, pa_context_errno (context)));
        scheduleRecovery();
    }
}

void PulseAudioSystemCapture::dropContext()
{
    if (context == nullptr)
        return;

    // Callbacks are detached before disconnecting so the disconnect cannot call back into this
    // object with a half-released context.
    pa_context_set_state_callback (context, nullptr, nullptr);
    pa_context_set_subscribe_callback (context, nullptr, nullptr);
    pa_context_disconnect (context);
    pa_context_unref (context);
    context = nullptr;
    contextWasReady = false;
    // A pending server-info query, a stored stream failure and the grace clock belong to the old
    // connection; clearing them lets a new one start fresh.
    serverInfoPending = false;
    streamFailureText.clear();
    sinkMissingSince = 0;
}

void PulseAudioSystemCapture::contextStateChanged()
{
    if (! feedingEngine)
        return;

    const auto s = pa_context_get_state (context);

    if (s == PA_CONTEXT_READY)
    {
        contextWasReady = true;

        // A context that returns after a failure shows Starting again; while already Starting or
        // Running the state is left alone, avoiding a repeated report.
        if (reportedState != State::Starting && reportedState != State::Running)
            report (State::Starting, AudioCaptureEngine::textFor (State::Starting));

        // Server events announce a new default sink, sink events a device coming or going; both
        // lead back to requestDefaultSink through serverEventArrived.
        const auto mask = (pa_subscription_mask_t) (PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK);
        if (auto* op = pa_context_subscribe (context, mask, nullptr, nullptr))
            pa_operation_unref (op);

        requestDefaultSink();
    }
    else if (isLost (s))
    {
        // The context is released by the next recovery, outside its own callback.
        if (stream != nullptr)
        {
            // The stream belongs to the dead context: its callbacks are cut so it cannot report as
            // well, and recover closes it before replacing the context.
            pa_stream_set_state_callback (stream, nullptr, nullptr);
            pa_stream_set_read_callback (stream, nullptr, nullptr);
        }

        // e.g. a server that refuses from the first attempt reads "PulseAudioConnect failed ...",
        // one that dies during capture "PulseAudioConnection failed ...".
        fail (describeError (contextWasReady ? connectionOperation : connectOperation, pa_context_errno (context)));
        scheduleRecovery();
    }
}

//==============================================================================
void PulseAudioSystemCapture::requestDefaultSink()
{
    // serverInfoPending folds a burst of events into one outstanding query; the answer or
    // dropContext clears it.
    if (serverInfoPending || context == nullptr || pa_context_get_state (context) != PA_CONTEXT_READY)
        return;

    // Releasing our reference does not cancel the operation; the answer still comes through
    // onServerInfo.
    if (auto* op = pa_context_get_server_info (context, onServerInfo, this))
    {
        serverInfoPending = true;
        pa_operation_unref (op);
        return;
    }

    fail (describeError (serverInfoOperation, pa_context_errno (context)));
    scheduleRecovery();
}

void PulseAudioSystemCapture::serverInfoArrived (const pa_server_info* info)
{
    serverInfoPending = false;
    // The stored stream failure is taken whatever follows, so it is judged against exactly one
    // server answer.
    const auto streamFailure = std::exchange (streamFailureText, {});

    if (! feedingEngine)
        return;

    if (info == nullptr)
    {
        fail (describeError (serverInfoOperation, pa_context_errno (context)));
        scheduleRecovery();
        return;
    }

    const std::string defaultSink = info->default_sink_name != nullptr ? info->default_sink_name : "";

    if (defaultSink.empty())
    {
        fail (describeMissingDevice (serverInfoOperation));
        scheduleRecovery();
        return;
    }

    // The failed stream's sink is still the default: the device may be gone before the server
    // names a new one, so failUnlessSwitching waits out the grace period before reporting.
    if (streamFailure.isNotEmpty() && defaultSink == failedSink)
    {
        failUnlessSwitching (streamFailure);
        return;
    }

    // Already recording this sink on a live stream: an event that changed nothing relevant keeps
    // the stream as it is.
    if (stream != nullptr && defaultSink == monitoredSink && pa_stream_get_state (stream) != PA_STREAM_FAILED
        && pa_stream_get_state (stream) != PA_STREAM_TERMINATED)
        return;

    // Looks the sink up by name to learn its monitor source, sample format and channel count.
    if (auto* op = pa_context_get_sink_info_by_name (context, defaultSink.c_str(), onSinkInfo, this))
    {
        pa_operation_unref (op);
        return;
    }

    fail (describeError (sinkInfoOperation, pa_context_errno (context)));
    scheduleRecovery();
}

void PulseAudioSystemCapture::sinkInfoArrived (const pa_sink_info* info, int endOfList)
{
    // The list ends with a call whose endOfList is positive and which carries no sink, so it is
    // ignored.
    if (! feedingEngine || endOfList > 0)
        return;

    // PA_ERR_NOENTITY means the named default sink does not exist, expected for a moment during a
    // switch, so it goes through the grace period; other errors fail at once.
    if (endOfList < 0 || info == nullptr)
    {
        // The server still names a default sink that is no longer there.
        if (pa_context_errno (context) == PA_ERR_NOENTITY)
            failUnlessSwitching (describeMissingDevice (serverInfoOperation));
        else
        {
            fail (describeError (sinkInfoOperation, pa_context_errno (context)));
            scheduleRecovery();
        }
        return;
    }

    // Another answer may already have opened this very sink.
    if (stream != nullptr && monitoredSink == info->name && pa_stream_get_state (stream) != PA_STREAM_FAILED)
        return;

    // Two queries can be answered for the same sink; the check above keeps the second from
    // reopening a live stream. The gain is set from the sink's channel count before the stream
    // opens, so the first fragment already uses it.
    const int channels = info->channel_map.channels;
    const float gain = compensationGainFor (channels);
    setCaptureGain (gain);
    logOutputDevice (channels, gain);
    openStream (*info);
}

void PulseAudioSystemCapture::logOutputDevice (int channels, float gain)
{
    // Clearing the flag prints the line once per start; if no device is ever found, fail prints it
    // with 0 channels instead.
    deviceLogPending = false;
    std::fprintf (stderr, "Sondrel output device: %d channels, capture compensation: %.2fx\n", channels, (double) gain);
    std::fflush (stderr);
}

void PulseAudioSystemCapture::serverEventArrived (pa_subscription_event_type_t type)
{
    if (! feedingEngine)
        return;

    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;

    // A new default sink is announced as a server change; a sink coming or going may
    // also change which one is the default.
    const bool serverChanged = facility == PA_SUBSCRIPTION_EVENT_SERVER;
    // A mere property change of a sink is ignored; only a sink added or removed, or any server
    // change, triggers a default-sink query.
    const bool sinkCameOrWent = facility == PA_SUBSCRIPTION_EVENT_SINK && kind != PA_SUBSCRIPTION_EVENT_CHANGE;

    if (serverChanged || sinkCameOrWent)
        requestDefaultSink();
}

//==============================================================================
void PulseAudioSystemCapture::openStream (const pa_sink_info& sink)
{
    // Any previous stream is closed first, so at most one record stream exists.
    closeStream();

    // A new stream after a failure shows Starting until it becomes READY and reports Running.
    if (reportedState == State::Failed)
        report (State::Starting, AudioCaptureEngine::textFor (State::Starting));

    const auto sampleFormat = recordFormatFor (sink.sample_spec);
    pa_channel_map map;
    // Always two channels in the standard stereo map, whatever the sink has.
    pa_channel_map_init_stereo (&map);

    auto* props = makeRecordStreamProperties();
    stream = pa_stream_new_with_proplist (context, recordStreamName, &sampleFormat, &map, props);
    pa_proplist_free (props);

    if (stream == nullptr)
    {
        fail (describeError (recordStreamOperation, pa_context_errno (context)));
        scheduleRecovery();
        return;
    }

    // Lets serverInfoArrived and sinkInfoArrived recognise a stream already open on the default
    // sink.
    monitoredSink = sink.name;
    pa_stream_set_state_callback (stream, onStreamState, this);
    pa_stream_set_read_callback (stream, onStreamReadable, this);

    pa_buffer_attr attributes;
    // (uint32_t) -1 leaves a field to the server; only fragsize is chosen: 20 ms of the requested
    // format, e.g. 960 frames at 48000 Hz, 7680 bytes for stereo float or 3840 for stereo S16.
    attributes.maxlength = (uint32_t) -1;
    attributes.tlength = (uint32_t) -1;
    attributes.prebuf = (uint32_t) -1;
    attributes.minreq = (uint32_t) -1;
    attributes.fragsize =
        (uint32_t) pa_usec_to_bytes (fragmentMilliseconds * microsecondsPerMillisecond, &sampleFormat);

    // Never let the server move us to another source (a microphone, say) when this
    // sink goes away: we follow the default sink ourselves.
    const auto flags = (pa_stream_flags_t) (PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);

    if (pa_stream_connect_record (stream, sink.monitor_source_name, &attributes, flags) < 0)
    {
        fail (describeError (recordStreamOperation, pa_context_errno (context)));
        // A stream that could not connect is closed at once, so recover finds no stream and asks
        // for the default sink again.
        closeStream();
        scheduleRecovery();
    }
}

void PulseAudioSystemCapture::closeStream()
{
    if (stream == nullptr)
        return;

    pa_stream_set_state_callback (stream, nullptr, nullptr);
    pa_stream_set_read_callback (stream, nullptr, nullptr);
    pa_stream_disconnect (stream);
    pa_stream_unref (stream);
    stream = nullptr;
    monitoredSink.clear();
    // With bytesPerFrame 0 readFragments stores nothing until the next stream is READY and sets
    // it.
    bytesPerFrame = 0;
}

void PulseAudioSystemCapture::streamStateChanged()
{
    // Does nothing after stop or once closeStream has cleared the pointer.
    if (! feedingEngine || stream == nullptr)
        return;

    const auto s = pa_stream_get_state (stream);

    if (s == PA_STREAM_READY)
    {
        // The format is read back from the stream rather than taken from the request; one
        // describeSampleFormat cannot describe falls back to a default Format.
        const auto* sampleFormat = pa_stream_get_sample_spec (stream);
        const auto layout = describeSampleFormat (*sampleFormat);
        streamFormat = layout.value_or (CaptureSampleConverter::Format {});
        // e.g. stereo S24LE: 3 × 2 = 6 bytes per frame.
        bytesPerFrame = pa_frame_size (sampleFormat);
        formatReported = false;

        // A READY stream ends any grace period, so the next missing sink starts a fresh clock.
        sinkMissingSince = 0;
        if (reportedState != State::Running)
            report (State::Running, AudioCaptureEngine::textFor (State::Running));
    }
    else if (s == PA_STREAM_FAILED)
    {
        // When the whole connection went, the context reports it.
        if (context == nullptr || pa_context_get_state (context) != PA_CONTEXT_READY)
            return;

        // A device that went away takes its monitor with it; when the server has
        // moved on to another default sink, that is a switch rather than a failure.
        streamFailureText = describeError (recordStreamOperation, pa_context_errno (context));
        // Remembers which sink failed, so serverInfoArrived can tell whether the server still
        // names it as default or has moved on. The failed stream stays, callbacks cut, until
        // openStream or recover closes it; query and timer both run.
        failedSink = monitoredSink;
        pa_stream_set_state_callback (stream, nullptr, nullptr);
        pa_stream_set_read_callback (stream, nullptr, nullptr);
        requestDefaultSink();
        scheduleRecovery();
    }
}

void PulseAudioSystemCapture::readFragments (pa_stream* source) noexcept
{
    const void* data = nullptr;
    size_t numBytes = 0;

    for (;;)
    {
        // A zero-byte peek means nothing more is queued and ends the loop, as does a peek error.
        if (pa_stream_peek (source, &data, &numBytes) < 0 || numBytes == 0)
            return;

        // A hole (data == nullptr) is audio the server never had: nothing to store.
        if (data != nullptr && feedingEngine && bytesPerFrame > 0)
        {
            // Only whole frames count: 7680 bytes of stereo float at 8 bytes per frame make 960.
            const int frames = (int) (numBytes / bytesPerFrame);

            CaptureSampleConverter::Buffers buffers;
            buffers.data[0] = static_cast<const uint8_t*> (data);
            buffers.byteSize[0] = (int) numBytes;
            buffers.count = 1;

            // A fragment the converter cannot take is not delivered, but it is still released
            // below.
            if (CaptureSampleConverter::canConvert (streamFormat, buffers))
            {
                // A stream keeps its format, so once per stream is enough.
                if (! formatReported)
                {
                    reportCaptureFormat (streamFormat.sampleRate, streamFormat.bitsPerChannel, streamFormat.isFloat);
                    formatReported = true;
                }

                // Converts with the current capture gain and delivers each float chunk to the
                // engine in turn.
                CaptureSampleConverter::convertInChunks (streamFormat, buffers, frames, getCaptureGain(),
                                                         [this] (const float* const* channels, int numChannels, int n)
                                                         { deliverAudio (channels, numChannels, n); });
            }
        }

        // Every peeked fragment, holes and skipped ones included, must be dropped, or the next
        // peek would return the same one.
        pa_stream_drop (source);
    }
}

//==============================================================================
void PulseAudioSystemCapture::scheduleRecovery()
{
    // No timer exists before start creates one or after stop frees it, so there is nothing to arm.
    if (recoveryTimer == nullptr)
        return;

    struct timeval when;
    pa_gettimeofday (&when);
    // Arms the single timer 500000 µs from now; a restart before it fires moves the deadline, so a
    // burst of failures yields one recovery.
    pa_timeval_add (&when, (pa_usec_t) recoveryIntervalMilliseconds * microsecondsPerMillisecond);

    auto* api = pa_threaded_mainloop_get_api (mainloop);
    api->time_restart (recoveryTimer, &when);
}

void PulseAudioSystemCapture::recover()
{
    if (! feedingEngine)
        return;

    // A missing or dead context is rebuilt from scratch, its stream closed with it; the new
    // context's READY callback carries capture on from there.
    if (context == nullptr || isLost (pa_context_get_state (context)))
    {
        closeStream();
        dropContext();
        connectContext();
        return;
    }

    // Still connecting: the state callback, not the timer, takes it from here.
    if (pa_context_get_state (context) != PA_CONTEXT_READY)
        return;

    // On a connected context a missing or failed stream is closed and the default sink asked for
    // again; a live stream is left alone.
    if (stream == nullptr || pa_stream_get_state (stream) == PA_STREAM_FAILED)
    {
        closeStream();
        requestDefaultSink();
    }
}

//==============================================================================
void PulseAudioSystemCapture::report (State newState, const juce::String& text)
{
    // Remembered so later callbacks can skip repeating a state already on show.
    reportedState = newState;
    setState (newState, text);
}

void PulseAudioSystemCapture::fail (const juce::String& text)
{
    // Capture failing before any device was found still logs the device line, as 0 channels at
    // 1.0x, and resets the gain.
    if (deviceLogPending)
    {
        setCaptureGain (uncompensatedGain);
        logOutputDevice (0, uncompensatedGain);
    }

    // While capture is down, further failed attempts keep the first cause on show.
    if (feedingEngine && reportedState != State::Failed)
        report (State::Failed, text);
}

void PulseAudioSystemCapture::failUnlessSwitching (const juce::String& text)
{
    // The server names the new default a moment after the old one went; only a sink
    // that stays missing for the grace period is a failure. Retries go on meanwhile.
    const auto now = pa_rtclock_now();
    // The first miss starts the clock; a READY stream or dropContext sets it back to 0. e.g. with
    // retries every 500 ms, misses at 0.5 s and 1.0 s keep waiting and the one at 1.5 s reports
    // Failed.
    if (sinkMissingSince == 0)
        sinkMissingSince = now;

    if (now - sinkMissingSince >= (pa_usec_t) deviceSwitchGraceMilliseconds * microsecondsPerMillisecond)
        fail (text);

    scheduleRecovery();
}

//==============================================================================
void PulseAudioSystemCapture::onContextState (pa_context*, void* self)
{
    // Each static callback was registered with this object as user data and turns it back; all run
    // on the loop thread with its lock held.
    static_cast<PulseAudioSystemCapture*> (self)->contextStateChanged();
}

void PulseAudioSystemCapture::onStreamState (pa_stream*, void* self)
{
    static_cast<PulseAudioSystemCapture*> (self)->streamStateChanged();
}

void PulseAudioSystemCapture::onStreamReadable (pa_stream* source, size_t, void* self)
{
    static_cast<PulseAudioSystemCapture*> (self)->readFragments (source);
}

void PulseAudioSystemCapture::onServerInfo (pa_context*, const pa_server_info* info, void* self)
{
    static_cast<PulseAudioSystemCapture*> (self)->serverInfoArrived (info);
}

void PulseAudioSystemCapture::onSinkInfo (pa_context*, const pa_sink_info* info, int endOfList, void* self)
{
    static_cast<PulseAudioSystemCapture*> (self)->sinkInfoArrived (info, endOfList);
}

void PulseAudioSystemCapture::onServerEvent (pa_context*, pa_subscription_event_type_t type, uint32_t, void* self)
{
    static_cast<PulseAudioSystemCapture*> (self)->serverEventArrived (type);
}

void PulseAudioSystemCapture::onRecoveryTime (pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    static_cast<PulseAudioSystemCapture*> (self)->recover();
}
