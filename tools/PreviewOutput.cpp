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
    if (available && deviceManager.getCurrentAudioDevice() == nullptr)
        deviceManager.restartLastAudioDevice();
    idleTicks = 0;
    deviceManager.addAudioCallback (&player);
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
