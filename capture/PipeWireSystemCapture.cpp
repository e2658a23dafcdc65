/*
 * Captures what other applications play by linking their playback streams' output ports into an
 * input stream of its own, which the server delivers as float stereo at the rolling buffer's rate.
 * start runs a threaded loop and connects. Registry events mirror ports, links, clients, nodes and
 * the default metadata into maps, and each graph change ends in reconcileLinks, which creates and
 * destroys links to match the wanted port pairs. Streams judged to be this process's own are never
 * linked. Failures are reported once and retried from a timer, and the data loop's process
 * callback converts each buffer for the engine while feedingEngine is set.
 */
#include "capture/PipeWireSystemCapture.h"

#include <pipewire/extensions/metadata.h>
#include <spa/param/audio/format-utils.h>
#include <spa/utils/json.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
    using State = AudioCaptureEngine::State;

    // The gain set on every start and printed in both device log lines.
    constexpr float uncompensatedGain = 1.0f;
    constexpr int bytesPerFloat = 4;
    // Stack space for building the single format pod offered to the server.
    constexpr int formatBufferBytes = 1024;
    // Buffer size, terminator included, for each key and value read from the default-sink JSON.
    constexpr int jsonTextLimit = 256;

    // Operation names that open the failure texts.
    constexpr const char* loopOperation = "PipeWireMainLoop";
    constexpr const char* connectOperation = "PipeWireConnect";
    constexpr const char* connectionOperation = "PipeWireConnection";
    constexpr const char* captureStreamOperation = "PipeWireCaptureStream";

    // What the graph and its tools show for us.
    constexpr const char* applicationName = "Orvelle";
    constexpr const char* applicationId = "orvelle";
    constexpr const char* applicationIconName = "app.orvelle.Orvelle";
    constexpr const char* captureStreamName = "System audio capture";
    constexpr const char* captureNodeName = "orvelle-system-capture";

    // Media classes and property values of the graph.
    constexpr const char* playbackStreamClass = "Stream/Output/Audio";
    constexpr const char* outputDeviceClass = "Audio/Sink";
    constexpr const char* defaultMetadataName = "default";
    constexpr const char* defaultSinkKey = "default.audio.sink";
    constexpr const char* outputDirection = "out";

    // Where the PulseAudio service this process plays into keeps its socket and pid file.
    constexpr const char* pulseServerVariable = "PULSE_SERVER";
    constexpr const char* pulseRuntimeVariable = "PULSE_RUNTIME_PATH";
    constexpr const char* userRuntimeVariable = "XDG_RUNTIME_DIR";
    constexpr const char* pulseRuntimeSubfolder = "pulse";
    constexpr const char* unixPrefix = "unix:";
    constexpr const char* pidFileName = "pid";

    // False when either side is null, so a missing registry type never matches.
    bool equals (const char* a, const char* b) noexcept
    {
        return a != nullptr && b != nullptr && std::strcmp (a, b) == 0;
    }

    // A missing dictionary or key gives an empty string, so callers can compare or convert the
    // result without null checks.
    std::string textOf (const spa_dict* props, const char* key)
    {
        const char* value = props != nullptr ? spa_dict_lookup (props, key) : nullptr;
        return value != nullptr ? value : "";
    }

    // pw_init runs once per process however many captures or probes are made; call_once also
    // serialises concurrent first calls.
    void initialisePipeWire()
    {
        static std::once_flag once;
        std::call_once (once, [] { pw_init (nullptr, nullptr); });
    }

    /** The format our stream asks for; the server converts whatever is played into it. */
    const CaptureSampleConverter::Format& capturedFormat() noexcept
    {
        // Built once and returned by reference; both processAudio and streamFormatChanged read it.
        static const CaptureSampleConverter::Format format = []
        {
            CaptureSampleConverter::Format f;
            f.sampleRate = RollingAudioBuffer::sampleRate;
            f.bitsPerChannel = 32;
            f.isFloat = true;
            f.isInterleaved = true;
            f.channels = PipeWireSystemCapture::captureChannels;
            // bytesPerFloat per channel, all channels in one interleaved buffer.
            f.bytesPerFrame = bytesPerFloat * PipeWireSystemCapture::captureChannels;
            return f;
        }();
        return format;
    }

    //==============================================================================
    /** The start-up check: connects, lists the globals once and disconnects. */
    class DaemonProbe
    {
    public:
        // Builds the loop, the context and the core in turn, each only when the previous step
        // succeeded; with no core, carriesAudio answers false. The sequence of the sync request is
        // kept so that the done event can recognise its reply, which comes after the initial list
        // of globals.
        DaemonProbe()
        {
            loop = pw_loop_new (nullptr);
            if (loop != nullptr)
                context = pw_context_new (loop, nullptr, 0);
            if (context != nullptr)
                core = pw_context_connect (context, nullptr, 0);
            if (core == nullptr)
                return;

            pw_core_add_listener (core, &coreListener, &coreEvents(), this);
            registry = pw_core_get_registry (core, PW_VERSION_REGISTRY, 0);
            pw_registry_add_listener (registry, &registryListener, &registryEvents(), this);
            syncSequence = pw_core_sync (core, PW_ID_CORE, 0);
        }

        // Tears down in the reverse order of construction and skips whatever was never created.
        ~DaemonProbe()
        {
            if (registry != nullptr)
            {
                spa_hook_remove (&registryListener);
                pw_proxy_destroy (reinterpret_cast<pw_proxy*> (registry));
            }
            if (core != nullptr)
            {
                spa_hook_remove (&coreListener);
                pw_core_disconnect (core);
            }
            if (context != nullptr)
                pw_context_destroy (context);
            if (loop != nullptr)
                pw_loop_destroy (loop);
        }

        // Iterates the private loop until the sync reply or a core error arrives, or until the
        // deadline passes; each wait is the time left, at least 1 ms. Returns true only when the
        // server answered and at least one output-device node was seen.
        bool carriesAudio (int timeoutMilliseconds)
        {
            if (core == nullptr)
                return false;

            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
            pw_loop_enter (loop);
            while (! answered && std::chrono::steady_clock::now() < deadline)
            {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
                pw_loop_iterate (loop, (int) std::max<int64_t> (1, left.count()));
            }
            pw_loop_leave (loop);
            return answered && outputDevices > 0;
        }

    private:
        static const pw_core_events& coreEvents()
        {
            static const pw_core_events events = []
            {
                pw_core_events e {};
                e.version = PW_VERSION_CORE_EVENTS;
                e.done = [] (void* self, uint32_t id, int seq)
                {
                    auto& probe = *static_cast<DaemonProbe*> (self);
                    // Only the reply to our own sync marks the end of the listing.
                    if (id == PW_ID_CORE && seq == probe.syncSequence)
                        probe.answered = true;
                };
                e.error = [] (void* self, uint32_t id, int, int, const char*)
                {
                    // A core error also ends the wait; the result then rests on the devices
                    // counted so far.
                    if (id == PW_ID_CORE)
                        static_cast<DaemonProbe*> (self)->answered = true;
                };
                return e;
            }();
            return events;
        }

        static const pw_registry_events& registryEvents()
        {
            static const pw_registry_events events = []
            {
                pw_registry_events e {};
                e.version = PW_VERSION_REGISTRY_EVENTS;
                e.global = [] (void* self, uint32_t, uint32_t, const char* type, uint32_t, const spa_dict* props)
                {
                    // Counts only output devices; playback streams play no part in the probe.
                    if (equals (type, PW_TYPE_INTERFACE_Node)
                        && textOf (props, PW_KEY_MEDIA_CLASS) == outputDeviceClass)
                        ++static_cast<DaemonProbe*> (self)->outputDevices;
                };
                return e;
            }();
            return events;
        }

        pw_loop* loop = nullptr;
        pw_context* context = nullptr;
        pw_core* core = nullptr;
        pw_registry* registry = nullptr;
        spa_hook coreListener {};
        spa_hook registryListener {};
        int syncSequence = 0;
        bool answered = false;
        int outputDevices = 0;
    };

} // namespace

//==============================================================================
PipeWireSystemCapture::PipeWireSystemCapture (AudioCaptureEngine& engine) : Implementation (engine)
{
    // PipeWire is initialised before any loop or context is made.
    initialisePipeWire();
}

// stop returns at once when no loop exists, so destroying a capture that never started does
// nothing more.
PipeWireSystemCapture::~PipeWireSystemCapture() { stop(); }

bool PipeWireSystemCapture::isDaemonAvailable()
{
    initialisePipeWire();
    // A separate connection on its own loop, independent of any running capture.
    DaemonProbe probe;
    return probe.carriesAudio (probeTimeoutMilliseconds);
}

std::string PipeWireSystemCapture::pulseServicePidFile()
{
    // The pid file sits in the socket's directory: /a/b/native gives /a/b/pid.
    const auto besideSocket = [] (const std::string& socket)
    { return socket.substr (0, socket.find_last_of ('/') + 1) + pidFileName; };

    // As libpulse reads PULSE_SERVER: a list of servers, each perhaps after a "{machine}".
    if (const char* servers = std::getenv (pulseServerVariable); servers != nullptr && *servers != 0)
    {
        std::istringstream list (servers);
        std::string server;
        // Each whitespace-separated entry is tried in order, and the first one that names an
        // absolute socket path is used.
        while (list >> server)
        {
            // Strips a leading {machine} part and then a unix: prefix, so {id}unix:/a/native
            // becomes /a/native.
            if (server.front() == '{' && server.find ('}') != std::string::npos)
                server.erase (0, server.find ('}') + 1);
            if (server.rfind (unixPrefix, 0) == 0)
                server.erase (0, std::strlen (unixPrefix));
            if (! server.empty() && server.front() == '/')
                return besideSocket (server);
        }
        // When PULSE_SERVER is set but names no local socket, there is no pid file and the
        // variables below are not consulted.
        return {};
    }

    if (const char* runtime = std::getenv (pulseRuntimeVariable); runtime != nullptr && *runtime != 0)
        return std::string (runtime) + "/" + pidFileName;
    if (const char* runtime = std::getenv (userRuntimeVariable); runtime != nullptr && *runtime != 0)
        return std::string (runtime) + "/" + pulseRuntimeSubfolder + "/" + pidFileName;
    return {};
}

pid_t PipeWireSystemCapture::processIdInPidFile (const std::string& path)
{
    std::ifstream file (path);
    long value = 0;
    // Unreadable files, non-numbers and non-positive values give 0, which judgeOwnership never
    // matches against a client.
    if (! (file >> value) || value <= 0)
        return 0;
    return (pid_t) value;
}

juce::String PipeWireSystemCapture::describeError (const juce::String& operation, int errorCode)
{
    if (errorCode == 0)
        return operation + " failed without an error code.";

    // errorCode is a positive errno value; callers negate the negative results that PipeWire
    // returns.
    return operation + " failed [PipeWire " + juce::String (errorCode)
        + "]: " + juce::String::fromUTF8 (std::strerror (errorCode));
}

// Maps a port's channel position to a bit mask over our two inputs. MONO feeds both; an unknown
// position feeds none, so it is never linked.
PipeWireSystemCapture::ChannelMask PipeWireSystemCapture::channelsFedBy (const std::string& position) noexcept
{
    if (position == "FL")
        return feedsLeft;
    if (position == "FR")
        return feedsRight;
    if (position == "MONO")
        return feedsBoth;
    return feedsNothing;
}

//==============================================================================
void PipeWireSystemCapture::start()
{
    // A second start first tears down the first one completely.
    stop();

    report (State::Starting, AudioCaptureEngine::textFor (State::Starting));
    setCaptureGain (uncompensatedGain);

    loop = pw_thread_loop_new (graphThreadName, nullptr);
    if (loop != nullptr)
        context = pw_context_new (pw_thread_loop_get_loop (loop), nullptr, 0);

    // errno is read at once, before the clean-up calls below can overwrite it.
    if (context == nullptr || pw_thread_loop_start (loop) < 0)
    {
        const int error = errno;
        if (context != nullptr)
            pw_context_destroy (context);
        if (loop != nullptr)
            pw_thread_loop_destroy (loop);
        context = nullptr;
        loop = nullptr;
        report (State::Failed, describeError (loopOperation, error));
        return;
    }

    // The lock is held while the state is reset and the core connected, so no callback on the
    // already running loop thread sees half-set state.
    pw_thread_loop_lock (loop);
    wantsCapture = true;
    deviceLogPending = true;
    loggedDevice = {};
    connectionWasUp = false;
    // Our process id and the pulse pid file path are fixed for this run; the service's pid itself
    // is read on demand in judgeOwnership.
    ownProcessId = getpid();
    pulsePidFile = pulseServicePidFile();
    pulseServiceProcessId = 0;
    captureThreadNamed = false;
    // The recovery timer lives on the graph loop; scheduleRecovery arms it.
    recoveryTimer = pw_loop_add_timer (pw_thread_loop_get_loop (loop), onRecoveryTime, this);
    connectCore();
    pw_thread_loop_unlock (loop);
}

void PipeWireSystemCapture::stop()
{
    if (loop == nullptr)
        return;

    pw_thread_loop_lock (loop);
    // wantsCapture goes false first, so callbacks fired during tear-down return early or want no
    // links instead of reporting or relinking.
    wantsCapture = false;
    // Blocks until the data loop has stopped feeding the engine, before the stream is destroyed.
    detachEngine();
    closeStream();
    dropCore();

    if (recoveryTimer != nullptr)
    {
        pw_loop_destroy_source (pw_thread_loop_get_loop (loop), recoveryTimer);
        recoveryTimer = nullptr;
    }

    pw_thread_loop_unlock (loop);

    // The loop thread is stopped outside the lock; only after that are the context and the loop
    // destroyed.
    pw_thread_loop_stop (loop);
    pw_context_destroy (context);
    pw_thread_loop_destroy (loop);
    context = nullptr;
    loop = nullptr;
}

//==============================================================================
void PipeWireSystemCapture::connectCore()
{
    // These properties identify this client in the graph.
    auto* props = pw_properties_new (PW_KEY_APP_NAME, applicationName, PW_KEY_APP_ID, applicationId,
                                     PW_KEY_APP_ICON_NAME, applicationIconName, nullptr);
    core = pw_context_connect (context, props, 0);

    // A failed connect is reported and retried by the timer; core stays null, so recover takes the
    // reconnect path.
    if (core == nullptr)
    {
        fail (describeError (connectOperation, errno));
        scheduleRecovery();
        return;
    }

    connectionWasUp = true;
    // A reconnect after a failure shows Starting again until the stream reaches STREAMING.
    if (reportedState == State::Failed)
        report (State::Starting, AudioCaptureEngine::textFor (State::Starting));

    // The event tables are static, one per kind and shared by every instance; the instance travels
    // as user data.
    static const pw_core_events coreEvents = []
    {
        pw_core_events e {};
        e.version = PW_VERSION_CORE_EVENTS;
        e.error = onCoreError;
        return e;
    }();

    static const pw_registry_events registryEvents = []
    {
        pw_registry_events e {};
        e.version = PW_VERSION_REGISTRY_EVENTS;
        e.global = onGlobal;
        e.global_remove = onGlobalRemove;
        return e;
    }();

    pw_core_add_listener (core, &coreListener, &coreEvents, this);
    registry = pw_core_get_registry (core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener (registry, &registryListener, &registryEvents, this);
    // The stream opens at once; its ports get linked when registry events describe them.
    openStream();
}

void PipeWireSystemCapture::dropCore()
{
    if (core == nullptr)
        return;

    // Links are destroyed before the nodes whose ports they join. Each listener is removed before
    // its proxy is destroyed.
    for (auto& [ports, link] : links)
        if (link.proxy != nullptr)
        {
            spa_hook_remove (&link.listener);
            pw_proxy_destroy (link.proxy);
        }
    links.clear();

    for (auto& [id, node] : nodes)
        if (node.proxy != nullptr)
        {
            spa_hook_remove (&node.listener);
            pw_proxy_destroy (node.proxy);
        }
    nodes.clear();
    // Ports, graph links and client pids hold no proxy and are simply cleared.
    ports.clear();
    graphLinks.clear();
    clientProcessIds.clear();

    if (metadata != nullptr)
    {
        spa_hook_remove (&metadataListener);
        pw_proxy_destroy (reinterpret_cast<pw_proxy*> (metadata));
        metadata = nullptr;
    }
    metadataId = SPA_ID_INVALID;
    defaultSinkName.clear();

    spa_hook_remove (&registryListener);
    pw_proxy_destroy (reinterpret_cast<pw_proxy*> (registry));
    registry = nullptr;

    spa_hook_remove (&coreListener);
    pw_core_disconnect (core);
    core = nullptr;
}

void PipeWireSystemCapture::coreError (uint32_t id, int res)
{
    // Errors about one of our links or bindings concern that object only.
    if (id != PW_ID_CORE || ! wantsCapture)
        return;

    // Only a broken pipe, a lost connection, leads to a reconnect; other core errors are ignored.
    // The operation name tells whether the connection had been up or never came up.
    if (res == -EPIPE)
    {
        fail (describeError (connectionWasUp ? connectionOperation : connectOperation, -res));
        // Cleared so that recover rebuilds the connection rather than only reopening the stream.
        connectionWasUp = false;
        scheduleRecovery();
    }
}

//==============================================================================
void PipeWireSystemCapture::openStream()
{
    static const pw_stream_events streamEvents = []
    {
        pw_stream_events e {};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = onStreamState;
        e.param_changed = onStreamParam;
        e.process = onProcess;
        return e;
    }();

    auto* props = pw_properties_new (
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Production",
        PW_KEY_MEDIA_NAME, captureStreamName, PW_KEY_NODE_NAME, captureNodeName, PW_KEY_APP_NAME, applicationName,
        PW_KEY_APP_ICON_NAME, applicationIconName,
        // The session manager leaves this stream alone: we link it.
        PW_KEY_NODE_AUTOCONNECT, "false", PW_KEY_NODE_DONT_RECONNECT, "true", PW_KEY_STREAM_DONT_REMIX, "true",
        // Runs with a driver even while nothing plays, so the rolling
        // minute keeps time through silence.
        PW_KEY_NODE_ALWAYS_PROCESS, "true", PW_KEY_NODE_WANT_DRIVER, "true", nullptr);

    // The node name set above is the one that reconcileLinks later reads back as our node.
    stream = pw_stream_new (core, captureStreamName, props);
    if (stream == nullptr)
    {
        fail (describeError (captureStreamOperation, errno));
        scheduleRecovery();
        return;
    }

    pw_stream_add_listener (stream, &streamListener, &streamEvents, this);

    // The single EnumFormat offered: F32 at the rolling buffer's rate, with FL and FR positions.
    uint8_t formatBuffer[formatBufferBytes];
    spa_pod_builder builder;
    spa_pod_builder_init (&builder, formatBuffer, sizeof (formatBuffer));
    spa_audio_info_raw wanted {};
    wanted.format = SPA_AUDIO_FORMAT_F32;
    wanted.rate = (uint32_t) RollingAudioBuffer::sampleRate;
    wanted.channels = captureChannels;
    wanted.position[0] = SPA_AUDIO_CHANNEL_FL;
    wanted.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[] = { spa_format_audio_raw_build (&builder, SPA_PARAM_EnumFormat, &wanted) };

    // Set before connecting so that the first process callback already feeds the engine;
    // detachEngine clears it.
    feedingEngine.store (true, std::memory_order_release);
    // MAP_BUFFERS gives mapped data pointers in the process callback, RT_PROCESS runs that
    // callback on the data loop, and DONT_RECONNECT leaves reconnection to the recovery timer.
    const auto flags =
        (pw_stream_flags) (PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS | PW_STREAM_FLAG_DONT_RECONNECT);
    // With autoconnect off, the stream waits for the links that reconcileLinks makes.
    const int result = pw_stream_connect (stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1);

    if (result < 0)
    {
        // pw_stream_connect returns a negative errno, hence -result.
        fail (describeError (captureStreamOperation, -result));
        scheduleRecovery();
    }
}

void PipeWireSystemCapture::closeStream()
{
    if (stream == nullptr)
        return;

    spa_hook_remove (&streamListener);
    pw_stream_destroy (stream);
    stream = nullptr;
    // With no stream, reconcileLinks wants nothing and destroys every link we made.
    reconcileLinks();
}

void PipeWireSystemCapture::detachEngine()
{
    // A blocking invoke: onDetach runs on the data loop between process calls, and this returns
    // only after it has run, so no delivery to the engine is in progress afterwards.
    auto* dataLoop = pw_data_loop_get_loop (pw_context_get_data_loop (context));
    pw_loop_invoke (dataLoop, onDetach, 0, nullptr, 0, true, this);
}

int PipeWireSystemCapture::onDetach (spa_loop*, bool, uint32_t, const void*, size_t, void* self)
{
    static_cast<PipeWireSystemCapture*> (self)->feedingEngine.store (false, std::memory_order_release);
    return 0;
}

void PipeWireSystemCapture::streamStateChanged (pw_stream_state newState, const char* error)
{
    if (! wantsCapture)
        return;

    if (newState == PW_STREAM_STATE_STREAMING)
    {
        // Running is reported only on a change, so repeated STREAMING states do not notify again.
        if (reportedState != State::Running)
            report (State::Running, AudioCaptureEngine::textFor (State::Running));
    }
    else if (newState == PW_STREAM_STATE_PAUSED)
    {
        // Our node has its ports now (or again): link what plays.
        reconcileLinks();
    }
    else if (newState == PW_STREAM_STATE_ERROR)
    {
        // A lost connection is reported by the core; this is the stream alone.
        if (! connectionWasUp)
            return;
        juce::ignoreUnused (error);
        // A stream-only failure is reported with EIO as its code, and the timer then reopens the
        // stream.
        fail (describeError (captureStreamOperation, EIO));
        scheduleRecovery();
    }
}

void PipeWireSystemCapture::streamFormatChanged (const spa_pod* param)
{
    if (param == nullptr)
        return;

    // Only raw audio formats are considered; anything else leaves the reported format as it was.
    uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse (param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_audio
        || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return;

    // Only the negotiated rate is taken from the parsed info.
    spa_audio_info_raw info {};
    if (spa_format_audio_raw_parse (param, &info) < 0)
        return;

    // The server converts into what we asked for: float samples at the buffer's rate.
    reportCaptureFormat ((double) info.rate, capturedFormat().bitsPerChannel, capturedFormat().isFloat);
}

void PipeWireSystemCapture::processAudio() noexcept
{
    // The data thread is not ours to create, so it is named on the first process call it runs.
    if (! captureThreadNamed)
    {
        pthread_setname_np (pthread_self(), captureThreadName);
        captureThreadNamed = true;
    }

    // When no buffer is free there is nothing to do this cycle.
    pw_buffer* buffer = pw_stream_dequeue_buffer (stream);
    if (buffer == nullptr)
        return;

    const spa_data& data = buffer->buffer->datas[0];

    // Audio reaches the engine only while feedingEngine is set; the buffer is queued back either
    // way, so the stream keeps running.
    if (data.data != nullptr && data.chunk != nullptr && feedingEngine.load (std::memory_order_acquire))
    {
        // Offset and size are clamped into maxsize: offset 5000 with maxsize 4096 becomes 4096,
        // and the size becomes 0.
        const uint32_t offset = std::min (data.chunk->offset, data.maxsize);
        const uint32_t size = std::min (data.chunk->size, data.maxsize - offset);
        const auto& format = capturedFormat();

        CaptureSampleConverter::Buffers buffers;
        buffers.data[0] = static_cast<const uint8_t*> (data.data) + offset;
        buffers.byteSize[0] = (int) size;
        buffers.count = 1;

        // Integer division keeps whole frames only, so a partial trailing frame is dropped.
        CaptureSampleConverter::convertInChunks (format, buffers, (int) size / format.bytesPerFrame, getCaptureGain(),
                                                 [this] (const float* const* channels, int numChannels, int n)
                                                 { deliverAudio (channels, numChannels, n); });
    }

    pw_stream_queue_buffer (stream, buffer);
}

//==============================================================================
void PipeWireSystemCapture::globalAdded (uint32_t id, const char* type, const spa_dict* props)
{
    if (! wantsCapture)
        return;

    if (equals (type, PW_TYPE_INTERFACE_Port))
    {
        PortRecord port;
        port.nodeId = (uint32_t) std::atoi (textOf (props, PW_KEY_NODE_ID).c_str());
        port.isOutput = textOf (props, PW_KEY_PORT_DIRECTION) == outputDirection;
        port.channel = textOf (props, PW_KEY_AUDIO_CHANNEL);
        // Monitor ports are never recorded, so they are never linked.
        if (textOf (props, PW_KEY_PORT_MONITOR) == "true")
            return;
        // Recorded even before its node is known; reconcileLinks checks the node when it pairs
        // ports.
        ports[id] = port;
        reconcileLinks();
        return;
    }

    if (equals (type, PW_TYPE_INTERFACE_Link))
    {
        GraphLink link;
        link.outputNode = (uint32_t) std::atoi (textOf (props, PW_KEY_LINK_OUTPUT_NODE).c_str());
        link.inputNode = (uint32_t) std::atoi (textOf (props, PW_KEY_LINK_INPUT_NODE).c_str());
        // Graph links, ours included, tell which streams are being played.
        graphLinks[id] = link;
        reconcileLinks();
        return;
    }

    if (equals (type, PW_TYPE_INTERFACE_Client))
    {
        // A client's pid can arrive after its nodes' info, so that client's nodes whose info is
        // already known are judged again.
        clientProcessIds[id] = (pid_t) std::atoi (textOf (props, PW_KEY_SEC_PID).c_str());
        for (auto& [nodeId, node] : nodes)
            if (node.clientId == id && node.infoKnown)
                judgeOwnership (node);
        reconcileLinks();
        return;
    }

    if (equals (type, PW_TYPE_INTERFACE_Node))
    {
        const auto mediaClass = textOf (props, PW_KEY_MEDIA_CLASS);
        const bool isPlaybackStream = mediaClass == playbackStreamClass;
        const bool isOutputDevice = mediaClass == outputDeviceClass;
        // Only playback streams and output devices are tracked; ports of other nodes stay in ports
        // but never match a node.
        if (! isPlaybackStream && ! isOutputDevice)
            return;

        // The process id and channel count are only in the node's own properties.
        auto& node = nodes[id];
        node.owner = this;
        node.id = id;
        node.isPlaybackStream = isPlaybackStream;
        node.isOutputDevice = isOutputDevice;
        node.name = textOf (props, PW_KEY_NODE_NAME);
        // The node is bound to get its info with full properties; the listener's data is the
        // record itself, so onNodeInfo reaches it directly.
        node.proxy =
            static_cast<pw_proxy*> (pw_registry_bind (registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));

        static const pw_node_events nodeEvents = []
        {
            pw_node_events e {};
            e.version = PW_VERSION_NODE_EVENTS;
            e.info = onNodeInfo;
            return e;
        }();

        if (node.proxy != nullptr)
            pw_proxy_add_object_listener (node.proxy, &node.listener, &nodeEvents, &node);
        return;
    }

    // Only the first metadata object named default is bound; it carries the default sink.
    if (equals (type, PW_TYPE_INTERFACE_Metadata) && metadata == nullptr
        && textOf (props, PW_KEY_METADATA_NAME) == defaultMetadataName)
    {
        static const pw_metadata_events metadataEvents = []
        {
            pw_metadata_events e {};
            e.version = PW_VERSION_METADATA_EVENTS;
            e.property = onMetadataProperty;
            return e;
        }();

        metadata = static_cast<pw_metadata*> (
            pw_registry_bind (registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
        if (metadata != nullptr)
        {
            metadataId = id;
            pw_metadata_add_listener (metadata, &metadataListener, &metadataEvents, this);
        }
    }
}

void PipeWireSystemCapture::globalRemoved (uint32_t id)
{
    // A removed node's listener and proxy go with it. The id is then dropped from every other map,
    // since global ids are shared across kinds.
    if (const auto node = nodes.find (id); node != nodes.end())
    {
        if (node->second.proxy != nullptr)
        {
            spa_hook_remove (&node->second.listener);
            pw_proxy_destroy (node->second.proxy);
        }
        nodes.erase (node);
    }

    ports.erase (id);
    graphLinks.erase (id);
    clientProcessIds.erase (id);

    // Losing the default metadata leaves defaultSinkName as it was.
    if (id == metadataId && metadata != nullptr)
    {
        spa_hook_remove (&metadataListener);
        pw_proxy_destroy (reinterpret_cast<pw_proxy*> (metadata));
        metadata = nullptr;
        metadataId = SPA_ID_INVALID;
    }

    reconcileLinks();
}

void PipeWireSystemCapture::nodeInfoArrived (NodeRecord& node, const pw_node_info* info)
{
    // Only info that carries properties is used; updates to other fields alone are ignored.
    if (info == nullptr || (info->change_mask & PW_NODE_CHANGE_MASK_PROPS) == 0)
        return;

    node.infoKnown = true;
    const auto clientId = textOf (info->props, PW_KEY_CLIENT_ID);
    // No client id gives SPA_ID_INVALID, which judgeOwnership treats as not ours while the client
    // is unseen.
    node.clientId = clientId.empty() ? SPA_ID_INVALID : (uint32_t) std::atoi (clientId.c_str());
    node.claimedProcessId = (pid_t) std::atoi (textOf (info->props, PW_KEY_APP_PROCESS_ID).c_str());
    judgeOwnership (node);
    node.channels = std::atoi (textOf (info->props, PW_KEY_AUDIO_CHANNELS).c_str());

    // Stream info can change whether the stream is linked; device info only affects the device
    // log.
    if (node.isPlaybackStream)
        reconcileLinks();
    else
        logOutputDevice();
}

void PipeWireSystemCapture::judgeOwnership (NodeRecord& node)
{
    const auto client = clientProcessIds.find (node.clientId);

    // A client hidden from us cannot be checked: its stream is judged by what it says.
    if (client == clientProcessIds.end())
    {
        node.isOurs = node.clientId != SPA_ID_INVALID && node.claimedProcessId == ownProcessId;
        return;
    }

    const pid_t connectedBy = client->second;
    // When we connected the node ourselves, or it does not claim our pid, the connecting pid alone
    // decides.
    if (connectedBy == ownProcessId || node.claimedProcessId != ownProcessId)
    {
        node.isOurs = connectedBy == ownProcessId;
        return;
    }

    // It says it is ours, but another process connected it: ours only when that process is
    // the PulseAudio service our own playback goes through (read again for a new service).
    if (connectedBy != pulseServiceProcessId && ! pulsePidFile.empty())
        pulseServiceProcessId = processIdInPidFile (pulsePidFile);
    node.isOurs = connectedBy != 0 && connectedBy == pulseServiceProcessId;
}

void PipeWireSystemCapture::defaultSinkChanged (const char* value)
{
    // Cleared first, so an absent, malformed or nameless value leaves no default sink.
    defaultSinkName.clear();

    // The value is a small JSON object: { "name": "<node name>" }.
    if (value != nullptr)
    {
        spa_json outer, object;
        spa_json_init (&outer, value, std::strlen (value));
        if (spa_json_enter_object (&outer, &object) > 0)
        {
            char key[jsonTextLimit];
            // Walks the key and value pairs. Under any key other than name, the value is skipped
            // with spa_json_next; the loop ends at the first name or at the end of the object.
            while (spa_json_get_string (&object, key, sizeof (key)) > 0)
            {
                char text[jsonTextLimit];
                if (std::strcmp (key, "name") == 0 && spa_json_get_string (&object, text, sizeof (text)) > 0)
                {
                    defaultSinkName = text;
                    break;
                }

                const char* skipped = nullptr;
                if (spa_json_next (&object, &skipped) <= 0)
                    break;
            }
        }
    }

    logOutputDevice();
}

void PipeWireSystemCapture::logOutputDevice()
{
    for (const auto& [id, node] : nodes)
    {
        // Only the output device whose node name matches the default sink, and whose info has
        // arrived, is logged.
        if (! node.isOutputDevice || ! node.infoKnown || node.name != defaultSinkName || defaultSinkName.empty())
            continue;

        // The streams are taken before any mixing for the device, so their level needs
        // no compensation whatever the device's channel count.
        const auto device = std::make_pair (node.name, node.channels);
        // The same name and channel count are logged once; a change to either logs again.
        if (device == loggedDevice)
            return;

        loggedDevice = device;
        // Once a device is logged, a later failure no longer prints the zero-channel line.
        deviceLogPending = false;
        std::fprintf (stderr, "Sondrel output device: %d channels, capture compensation: %.2fx\n", node.channels,
                      (double) uncompensatedGain);
        std::fflush (stderr);
        return;
    }
}

//==============================================================================
void PipeWireSystemCapture::reconcileLinks()
{
    // Without a stream there is no node of ours, so every existing link becomes unwanted.
    const uint32_t ourNode = stream != nullptr ? pw_stream_get_node_id (stream) : SPA_ID_INVALID;
    std::set<std::pair<uint32_t, uint32_t>> wanted;

    // A stream is played when it is linked to something other than us (a device, as a
    // rule): we listen from then on, and never set a stream going that nobody hears.
    std::set<uint32_t> playedNodes;
    for (const auto& [id, link] : graphLinks)
        if (link.inputNode != ourNode)
            playedNodes.insert (link.outputNode);

    if (ourNode != SPA_ID_INVALID && wantsCapture)
    {
        for (const auto& [inputId, input] : ports)
        {
            if (input.nodeId != ourNode || input.isOutput)
                continue;
            // Each of our input ports is paired with every output port whose channel mask overlaps
            // it: FL feeds our left input and MONO feeds both, so a mono stream lands on left and
            // right.
            const int ourChannel = channelsFedBy (input.channel);

            for (const auto& [outputId, output] : ports)
            {
                if (! output.isOutput || (channelsFedBy (output.channel) & ourChannel) == 0)
                    continue;
                const auto node = nodes.find (output.nodeId);
                // The source must be a played playback stream, with known info, that is not our
                // own; ports of streams still missing info are skipped until it arrives.
                if (node != nodes.end() && node->second.isPlaybackStream && node->second.infoKnown
                    && ! node->second.isOurs && playedNodes.count (output.nodeId) > 0)
                    wanted.insert ({ outputId, inputId });
            }
        }
    }

    // Unwanted pairs are gathered first, because destroyLink erases from links, which is being
    // iterated here.
    std::vector<std::pair<uint32_t, uint32_t>> unwanted;
    for (const auto& [pair, link] : links)
        if (wanted.count (pair) == 0)
            unwanted.push_back (pair);
    for (const auto& pair : unwanted)
        destroyLink (pair);

    // Existing records are never created again, including those whose proxy linkGone dropped.
    for (const auto& pair : wanted)
        if (links.count (pair) == 0)
            createLink (pair.first, pair.second);
}

void PipeWireSystemCapture::createLink (uint32_t outputPort, uint32_t inputPort)
{
    static const pw_proxy_events linkEvents = []
    {
        pw_proxy_events e {};
        e.version = PW_VERSION_PROXY_EVENTS;
        e.removed = onLinkRemoved;
        // An error on a link proxy is handled like its removal.
        e.error = [] (void* link, int, int, const char*) { onLinkRemoved (link); };
        return e;
    }();

    // Both port ids come from the ports map through reconcileLinks, so their node ids are
    // recorded.
    const auto outputNode = std::to_string (ports[outputPort].nodeId);
    const auto inputNode = std::to_string (ports[inputPort].nodeId);
    const auto output = std::to_string (outputPort);
    const auto input = std::to_string (inputPort);

    auto* props =
        pw_properties_new (PW_KEY_LINK_OUTPUT_NODE, outputNode.c_str(), PW_KEY_LINK_OUTPUT_PORT, output.c_str(),
                           PW_KEY_LINK_INPUT_NODE, inputNode.c_str(), PW_KEY_LINK_INPUT_PORT, input.c_str(),
                           // Our links go with our connection.
                           PW_KEY_OBJECT_LINGER, "false", nullptr);

    // The record, keyed by the port pair, exists even when proxy creation fails, so the same pair
    // is not requested again.
    auto& link = links[{ outputPort, inputPort }];
    link.owner = this;
    link.ports = { outputPort, inputPort };
    link.proxy = static_cast<pw_proxy*> (
        pw_core_create_object (core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
    // Only the dictionary was handed to the request, so the properties are freed right after it.
    pw_properties_free (props);

    if (link.proxy != nullptr)
        pw_proxy_add_listener (link.proxy, &link.listener, &linkEvents, &link);
}

void PipeWireSystemCapture::destroyLink (std::pair<uint32_t, uint32_t> pair)
{
    const auto found = links.find (pair);
    if (found == links.end())
        return;

    // A record without a proxy, left by linkGone, is erased without any request to the server.
    if (found->second.proxy != nullptr)
    {
        spa_hook_remove (&found->second.listener);
        pw_proxy_destroy (found->second.proxy);
    }
    links.erase (found);
}

void PipeWireSystemCapture::linkGone (LinkRecord& link)
{
    // The record stays (without its proxy) while both ports do, so a link the server
    // refused is not asked for again and again; it goes with its ports.
    if (link.proxy != nullptr)
    {
        spa_hook_remove (&link.listener);
        pw_proxy_destroy (link.proxy);
        // A null proxy marks a refused or removed link: reconcileLinks neither recreates it nor
        // destroys it through the server.
        link.proxy = nullptr;
    }
}

//==============================================================================
void PipeWireSystemCapture::scheduleRecovery()
{
    // Before start creates the timer, or after stop destroys it, there is nothing to arm.
    if (recoveryTimer == nullptr)
        return;

    timespec when {};
    // One-shot and relative, with no interval, so each failure arms it afresh; e.g. 2500 ms gives
    // 2 s and 500000000 ns.
    when.tv_sec = recoveryIntervalMilliseconds / 1000;
    when.tv_nsec = (long) (recoveryIntervalMilliseconds % 1000) * 1000000L;
    pw_loop_update_timer (pw_thread_loop_get_loop (loop), recoveryTimer, &when, nullptr, false);
}

void PipeWireSystemCapture::recover()
{
    if (! wantsCapture)
        return;

    // No core, or a lost connection: everything is rebuilt from the connection up.
    if (core == nullptr || ! connectionWasUp)
    {
        closeStream();
        dropCore();
        connectCore();
        return;
    }

    // The connection is fine but the stream is missing or failed, so only the stream is reopened.
    if (stream == nullptr || pw_stream_get_state (stream, nullptr) == PW_STREAM_STATE_ERROR)
    {
        closeStream();
        openStream();
    }
}

//==============================================================================
void PipeWireSystemCapture::report (State newState, const juce::String& text)
{
    // reportedState mirrors what was last shown, and the callers use it to report Running,
    // Starting and Failed only on a change.
    reportedState = newState;
    setState (newState, text);
}

void PipeWireSystemCapture::fail (const juce::String& text)
{
    // A failure before any device was logged still prints one device line, with 0 channels.
    if (deviceLogPending)
    {
        deviceLogPending = false;
        std::fprintf (stderr, "Sondrel output device: %d channels, capture compensation: %.2fx\n", 0,
                      (double) uncompensatedGain);
        std::fflush (stderr);
    }

    // While capture is down, further failed attempts keep the first cause on show.
    if (wantsCapture && reportedState != State::Failed)
        report (State::Failed, text);
}

//==============================================================================
void PipeWireSystemCapture::onCoreError (void* self, uint32_t id, int, int res, const char*)
{
    static_cast<PipeWireSystemCapture*> (self)->coreError (id, res);
}

void PipeWireSystemCapture::onGlobal (void* self, uint32_t id, uint32_t, const char* type, uint32_t,
                                      const spa_dict* props)
{
    static_cast<PipeWireSystemCapture*> (self)->globalAdded (id, type, props);
}

void PipeWireSystemCapture::onGlobalRemove (void* self, uint32_t id)
{
    static_cast<PipeWireSystemCapture*> (self)->globalRemoved (id);
}

void PipeWireSystemCapture::onNodeInfo (void* node, const pw_node_info* info)
{
    auto& record = *static_cast<NodeRecord*> (node);
    record.owner->nodeInfoArrived (record, info);
}

int PipeWireSystemCapture::onMetadataProperty (void* self, uint32_t subject, const char* key, const char*,
                                               const char* value)
{
    // A null key passes on a null value, which clears the default sink name.
    if (subject == PW_ID_CORE && (key == nullptr || std::strcmp (key, defaultSinkKey) == 0))
        static_cast<PipeWireSystemCapture*> (self)->defaultSinkChanged (key == nullptr ? nullptr : value);
    return 0;
}

void PipeWireSystemCapture::onLinkRemoved (void* link)
{
    auto& record = *static_cast<LinkRecord*> (link);
    record.owner->linkGone (record);
}

void PipeWireSystemCapture::onStreamState (void* self, pw_stream_state, pw_stream_state newState, const char* error)
{
    static_cast<PipeWireSystemCapture*> (self)->streamStateChanged (newState, error);
}

void PipeWireSystemCapture::onStreamParam (void* self, uint32_t id, const spa_pod* param)
{
    // Only the negotiated format matters here; other params are ignored.
    if (id == SPA_PARAM_Format)
        static_cast<PipeWireSystemCapture*> (self)->streamFormatChanged (param);
}

void PipeWireSystemCapture::onProcess (void* self) { static_cast<PipeWireSystemCapture*> (self)->processAudio(); }

// Runs on the graph loop thread when the armed timer fires.
void PipeWireSystemCapture::onRecoveryTime (void* self, uint64_t)
{
    static_cast<PipeWireSystemCapture*> (self)->recover();
}
