#include "tools/PreviewOutput.h"

#include "capture/RollingAudioBuffer.h"

namespace
{
    constexpr int outputChannels = 2;

    std::atomic<int> aliveDevices { 0 };
    std::atomic<int> devicesDestroyedOffMessageThread { 0 };

    bool onMessageThread()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager != nullptr && messageManager->isThisTheMessageThread();
    }
} // namespace

/** What the device thread works on; shared with the jobs that are posted to it. */
struct PreviewOutput::Device
{
    SelectionPreviewPlayer player;
    juce::AudioDeviceManager manager;
    std::atomic<bool> available { false };
    std::atomic<bool> open { false };
    std::atomic<int> pending { 0 };

    Device() { ++aliveDevices; }

    ~Device()
    {
        if (! onMessageThread())
            ++devicesDestroyedOffMessageThread;
        --aliveDevices;
    }

    // Device thread only, from here on.

    /** Opens the default output at the buffer's rate (so previews play without resampling
        where the device allows it). */
    void openDefault()
    {
        juce::AudioDeviceManager::AudioDeviceSetup preferred;
        preferred.sampleRate = RollingAudioBuffer::sampleRate;
        const auto error = manager.initialise (0, outputChannels, nullptr, true, {}, &preferred);
        available = error.isEmpty() && manager.getCurrentAudioDevice() != nullptr;
    }

    void probe()
    {
        openDefault();
        close(); // known to work (or not); reopened in the same state for each preview
    }

    void play (juce::AudioBuffer<float>&& audio)
    {
        // Detached first: the audio thread must not be inside the player while its buffer changes.
        manager.removeAudioCallback (&player);
        player.setAudio (std::move (audio));
        reopen();
        manager.addAudioCallback (&player);
        open = manager.getCurrentAudioDevice() != nullptr;
    }

    /** Closed while idle, lost with the sound server, or never opened: each preview asks for
        the device again (the server may be back). */
    void reopen()
    {
        if (auto* current = manager.getCurrentAudioDevice();
            current != nullptr && current->isOpen() && current->isPlaying())
            return;

        manager.closeAudioDevice();
        if (available)
            manager.restartLastAudioDevice();

        if (manager.getCurrentAudioDevice() == nullptr)
            openDefault();

        available = manager.getCurrentAudioDevice() != nullptr;
    }

    void close()
    {
        manager.removeAudioCallback (&player);
        player.audioDeviceStopped();
        manager.closeAudioDevice();
        open = false;
    }
};

PreviewOutput::PreviewOutput() : device (std::make_shared<Device>()) {}

PreviewOutput::~PreviewOutput()
{
    onUnavailable = nullptr; // the owner is going away
    close();
    deviceThread.finish();
}

void PreviewOutput::probe()
{
    post (
        [] (Device& target)
        {
            target.probe();
            return true;
        });
}

void PreviewOutput::play (juce::AudioBuffer<float>&& audio)
{
    idleTicks = 0;
    auto shared = std::make_shared<juce::AudioBuffer<float>> (std::move (audio));
    post (
        [shared] (Device& target)
        {
            target.play (std::move (*shared));
            return true;
        });
}

void PreviewOutput::tick()
{
    if (! device->open || device->player.isPlaying() || isBusy())
    {
        idleTicks = 0;
        return;
    }

    if (++idleTicks < idleTicksBeforeClose)
        return;

    idleTicks = 0;
    close();
}

void PreviewOutput::close()
{
    idleTicks = 0;
    post (
        [] (Device& target)
        {
            target.close();
            return false;
        });
}

void PreviewOutput::post (std::function<bool (Device&)> work)
{
    ++device->pending;
    auto shared = device;
    const bool queued = deviceThread.post (
        [this, shared, work = std::move (work)] (const std::atomic<bool>&) mutable -> BackgroundWork::Completion
        {
            const bool failed = work (*shared) && ! shared->available;
            releaseOnMessageThread (std::move (shared));

            // Runs on the message thread while this object is alive: the destructor's
            // finish() runs any completion the message loop has not delivered yet. The
            // request counts as pending until then, so the owner sees its outcome first.
            // (A job left behind by finish() never gets here: its completion never runs.)
            return [this, failed]
            {
                --device->pending;
                if (failed)
                    reportUnavailable();
            };
        });

    if (! queued)
        --device->pending; // quitting, or no thread: nothing will happen
}

void PreviewOutput::releaseOnMessageThread (std::shared_ptr<Device> reference)
{
    // (Posting fails only while the message loop is going away; the reference then goes here.)
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([keep = std::move (reference)] {});
}

int PreviewOutput::devicesAlive() noexcept { return aliveDevices; }
int PreviewOutput::devicesDestroyedOffTheMessageThread() noexcept { return devicesDestroyedOffMessageThread; }

void PreviewOutput::reportUnavailable()
{
    if (onUnavailable != nullptr)
        onUnavailable();
}

bool PreviewOutput::isAvailable() const noexcept { return device->available; }
bool PreviewOutput::isDeviceOpen() const noexcept { return device->open; }
bool PreviewOutput::isPlaying() const noexcept { return device->player.isPlaying(); }
bool PreviewOutput::isBusy() const noexcept { return device->pending > 0; }
