#include "tools/PreviewOutput.h"

#include "capture/RollingAudioBuffer.h"

namespace
{
    constexpr int outputChannels = 2;
}

PreviewOutput::~PreviewOutput() { close(); }

bool PreviewOutput::open()
{
    juce::AudioDeviceManager::AudioDeviceSetup preferred;
    preferred.sampleRate = RollingAudioBuffer::sampleRate;

    const auto error = deviceManager.initialise (0, outputChannels, nullptr, true, {}, &preferred);
    available = error.isEmpty() && deviceManager.getCurrentAudioDevice() != nullptr;

    // Known to work (or not); reopened in the same state for each preview.
    deviceManager.closeAudioDevice();
    return available;
}

void PreviewOutput::play (juce::AudioBuffer<float>&& audio)
{
    // Detached first: the audio thread must not be inside the player while its buffer changes.
    deviceManager.removeAudioCallback (&player);
    player.setAudio (std::move (audio));
    reopenDevice();
    idleTicks = 0;
    deviceManager.addAudioCallback (&player);
}

void PreviewOutput::reopenDevice()
{
    // Closed while idle, lost with the sound server, or never opened at start: each
    // preview asks for the device again (the server may be back).
    if (auto* device = deviceManager.getCurrentAudioDevice();
        device != nullptr && device->isOpen() && device->isPlaying())
        return;

    deviceManager.closeAudioDevice();
    if (available)
        deviceManager.restartLastAudioDevice();

    if (deviceManager.getCurrentAudioDevice() == nullptr)
    {
        juce::AudioDeviceManager::AudioDeviceSetup preferred;
        preferred.sampleRate = RollingAudioBuffer::sampleRate;
        deviceManager.initialise (0, outputChannels, nullptr, true, {}, &preferred);
    }

    available = deviceManager.getCurrentAudioDevice() != nullptr;
}

void PreviewOutput::tick()
{
    if (deviceManager.getCurrentAudioDevice() == nullptr || player.isPlaying())
    {
        idleTicks = 0;
        return;
    }

    if (++idleTicks < idleTicksBeforeClose)
        return;

    deviceManager.removeAudioCallback (&player);
    deviceManager.closeAudioDevice();
    idleTicks = 0;
}

void PreviewOutput::close()
{
    deviceManager.removeAudioCallback (&player);
    player.audioDeviceStopped();
    deviceManager.closeAudioDevice();
    idleTicks = 0;
}
