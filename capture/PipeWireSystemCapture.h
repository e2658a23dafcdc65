#pragma once

#include "capture/AudioCaptureEngine.h"
#include "capture/CaptureSampleConverter.h"

#include <pipewire/pipewire.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <utility>

struct pw_metadata;

/**
    System audio capture straight from the PipeWire graph. One capture stream of our own
    (48000 Hz, two float channels, left alone by the session manager) whose input ports we
    link ourselves, through the registry and the link factory, to the output ports of every
    audio playback stream ("Stream/Output/Audio") except this process's own: so whatever the
    computer plays, on any output device, is recorded, and our own preview is not. A stream
    is taken once it plays somewhere (once it has a link to something other than us), so
    listening never sets going a stream that nobody hears. PipeWire sums the links into our
    ports; a mono stream feeds both channels.

    Our own streams are known by who connected them, not by what they say of themselves
    (any client may give our process id as its own). A stream is ours when the process the
    server saw open its client's connection (the client's "pipewire.sec.pid", which the
    server sets and no client can change) is this one; or when it says it is ours and came
    through the PulseAudio service this process plays into: our preview, played through
    ALSA's PulseAudio plugin, reaches the graph through that service, which passes on only
    what its own clients say of themselves. The service's process id is in the pid file
    beside its socket.

    Threads: start and stop run on the message thread. The graph bookkeeping (registry,
    links, state, recovery) runs on the PipeWire thread loop ("orvelle-graph") under its
    lock. The audio arrives on the context's realtime data thread, renamed "orvelle-capture":
    it is the one serial capture thread, and it neither locks nor allocates. Stop detaches
    the engine by a blocking call on that thread, so no chunk is delivered once stop has
    returned.

    A daemon that goes away is reported as Failed; capture comes back by itself (Starting,
    then Running) once the daemon answers again.
*/
class PipeWireSystemCapture final : public AudioCaptureEngine::Implementation
{
public:
    /** Name of the thread that delivers the audio (as shown by the operating system). */
    static constexpr const char* captureThreadName = "orvelle-capture";
    /** Name of the thread that keeps the graph's bookkeeping. */
    static constexpr const char* graphThreadName = "orvelle-graph";
    static constexpr int captureChannels = 2;
    /** Pause between attempts to get capture back after a failure. */
    static constexpr int recoveryIntervalMilliseconds = 500;
    /** How long the start-up check waits for the daemon's answer. */
    static constexpr int probeTimeoutMilliseconds = 1000;

    /** Which of our two channels an output port feeds. */
    enum ChannelMask : int
    {
        feedsNothing = 0,
        feedsLeft = 1,
        feedsRight = 2,
        feedsBoth = feedsLeft | feedsRight
    };

    /** Message thread. Opens nothing. */
    explicit PipeWireSystemCapture (AudioCaptureEngine& engine);

    /** Message thread. Stops as stop() does. */
    ~PipeWireSystemCapture() override;

    /** Message thread. Sets Starting, then connects; the graph is watched on the graph thread. */
    void start() override;

    /** Message thread; idempotent. Detaches the engine on the capture thread, unlinks, closes
        the stream and the connection and joins both threads. */
    void stop() override;

    /** Any thread; blocks for at most probeTimeoutMilliseconds. True when a PipeWire daemon
        answers and carries audio (it has an audio output device, as a desktop's PipeWire
        does once it plays sound; one that only serves screen sharing has none). */
    static bool isDaemonAvailable();

    /** Any thread. "<operation> failed [PipeWire <code>]: <text>", or
        "<operation> failed without an error code." when code is 0. Allocates. */
    static juce::String describeError (const juce::String& operation, int errorCode);

    /** Any thread; reads the environment and allocates. The pid file of the PulseAudio service
        this process plays into (beside the socket libpulse connects to: the first local server
        in PULSE_SERVER, else "native" in the PulseAudio runtime folder); empty when that
        service is not a local one. */
    static std::string pulseServicePidFile();

    /** Any thread; reads a small file and allocates. The process id a PulseAudio pid file
        names, or 0 when it names none. */
    static pid_t processIdInPidFile (const std::string& path);

    /** Any thread. Which of our channels a playback port of this position ("FL", "MONO", ...)
        feeds: the front pair by side, mono into both; other positions (centre, surround, LFE)
        are copies the server derived from the front pair for a bigger output device, or
        content our two channels have no place for. */
    static ChannelMask channelsFedBy (const std::string& position) noexcept;

private:
    struct NodeRecord
    {
        pw_proxy* proxy = nullptr;
        spa_hook listener {};
        PipeWireSystemCapture* owner = nullptr;
        uint32_t id = 0;
        bool isPlaybackStream = false;
        bool isOutputDevice = false;
        bool infoKnown = false;
        bool isOurs = false;
        uint32_t clientId = SPA_ID_INVALID;
        pid_t claimedProcessId = 0; // what the stream says of itself
        std::string name;
        int channels = 0;
    };

    struct PortRecord
    {
        uint32_t nodeId = 0;
        bool isOutput = false;
        std::string channel;
    };

    /** A link of the graph, ours or anyone's. */
    struct GraphLink
    {
        uint32_t outputNode = 0;
        uint32_t inputNode = 0;
    };

    /** A link we made. */
    struct LinkRecord
    {
        pw_proxy* proxy = nullptr;
        spa_hook listener {};
        PipeWireSystemCapture* owner = nullptr;
        std::pair<uint32_t, uint32_t> ports; // output port, our input port
    };

    // All of the following run on the graph thread with the thread loop lock held.
    void connectCore();
    void dropCore();
    void openStream();
    void closeStream();
    void detachEngine();
    void scheduleRecovery();
    void recover();
    void report (AudioCaptureEngine::State newState, const juce::String& text);
    void fail (const juce::String& text);
    void logOutputDevice();

    void globalAdded (uint32_t id, const char* type, const spa_dict* props);
    void globalRemoved (uint32_t id);
    void nodeInfoArrived (NodeRecord& node, const pw_node_info* info);
    void judgeOwnership (NodeRecord& node); // may read the PulseAudio pid file
    void defaultSinkChanged (const char* value);
    void linkGone (LinkRecord& link);
    void reconcileLinks();
    void createLink (uint32_t outputPort, uint32_t inputPort);
    void destroyLink (std::pair<uint32_t, uint32_t> ports);
    void coreError (uint32_t id, int res);
    void streamStateChanged (pw_stream_state newState, const char* error);
    void streamFormatChanged (const spa_pod* param);

    // Capture thread.
    void processAudio() noexcept;

    static void onCoreError (void* self, uint32_t id, int seq, int res, const char* message);
    static void onGlobal (void* self, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                          const spa_dict* props);
    static void onGlobalRemove (void* self, uint32_t id);
    static void onNodeInfo (void* node, const pw_node_info* info);
    static int onMetadataProperty (void* self, uint32_t subject, const char* key, const char* type, const char* value);
    static void onLinkRemoved (void* link);
    static void onStreamState (void* self, pw_stream_state oldState, pw_stream_state newState, const char* error);
    static void onStreamParam (void* self, uint32_t id, const spa_pod* param);
    static void onProcess (void* self);
    static void onRecoveryTime (void* self, uint64_t expirations);
    static int onDetach (spa_loop*, bool async, uint32_t seq, const void* data, size_t size, void* self);

    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;

    // Guarded by the thread loop lock.
    pw_core* core = nullptr;
    spa_hook coreListener {};
    pw_registry* registry = nullptr;
    spa_hook registryListener {};
    pw_stream* stream = nullptr;
    spa_hook streamListener {};
    pw_metadata* metadata = nullptr;
    spa_hook metadataListener {};
    uint32_t metadataId = SPA_ID_INVALID;
    spa_source* recoveryTimer = nullptr;
    bool wantsCapture = false;
    bool connectionWasUp = false;
    bool deviceLogPending = false;
    pid_t ownProcessId = 0;
    std::string pulsePidFile;
    pid_t pulseServiceProcessId = 0;            // as last read from pulsePidFile
    std::map<uint32_t, pid_t> clientProcessIds; // the server-set process id of each client
    std::string defaultSinkName;
    std::pair<std::string, int> loggedDevice;
    std::map<uint32_t, NodeRecord> nodes;
    std::map<uint32_t, PortRecord> ports;
    std::map<uint32_t, GraphLink> graphLinks;
    std::map<std::pair<uint32_t, uint32_t>, LinkRecord> links;
    AudioCaptureEngine::State reportedState = AudioCaptureEngine::State::Stopped;

    // Capture thread; written elsewhere only before the stream exists or through a blocking
    // call on the capture thread.
    std::atomic<bool> feedingEngine { false };
    bool captureThreadNamed = false;
    CaptureSampleConverter::Format streamFormat;

    JUCE_DECLARE_NON_COPYABLE (PipeWireSystemCapture)
};
