#pragma once

#include "capture/RollingAudioBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

/**
    Plays a copy of the selected audio (48000 frames per second) once through an
    audio device. No stop, pause or seek: playback runs to the end of the buffer, and
    setAudio restarts it with new audio.

    The owner detaches the player from the device (removeAudioCallback) before
    setAudio and attaches it again afterwards, so the audio thread is never inside the
    player while its buffer is replaced. When the device runs at a rate other than
    48000 Hz the player plays a copy resampled to the device rate, prepared on the
    message thread (in setAudio, setDeviceSampleRate or audioDeviceAboutToStart); the
    audio callback itself never allocates, locks or logs.
*/
class SelectionPreviewPlayer final : public juce::AudioIODeviceCallback
{
public:
    SelectionPreviewPlayer() = default;
    ~SelectionPreviewPlayer() override = default;

    /** Message thread, while detached. Takes the buffer (the previous one is
        released), restarts from its first sample; plays when it is not empty.
        When the device rate is not 48000 Hz, allocates and resamples (about 0.1 s for
        60 s of stereo). */
    void setAudio (juce::AudioBuffer<float>&& newAudio);

    /** Message thread, while detached. Tells the player the device's rate (normally
        learnt in audioDeviceAboutToStart); re-prepares the playback copy if needed. */
    void setDeviceSampleRate (double newDeviceRate);

    /** Audio thread. Copies the next block to the outputs; silence when idle. */
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    /** Called while the device is not running the callback (message thread): learns
        the device rate and prepares the playback copy for it (allocates). Playing is
        kept; so is the place in the sound (the position is rescaled if the rate
        changed). */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;

    /** Ends playback; a later restart does not resume it. */
    void audioDeviceStopped() override;

    /** Any thread. */
    bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
    int getPosition() const noexcept { return position.load (std::memory_order_relaxed); }
    double getDeviceSampleRate() const noexcept { return deviceRate; }

    /** The audio as it is played (resampled to the device rate when needed). */
    const juce::AudioBuffer<float>& getPlaybackAudio() const noexcept;

private:
    void preparePlayback();

    juce::AudioBuffer<float> audio;
    juce::AudioBuffer<float> resampled;
    double deviceRate = RollingAudioBuffer::sampleRate;
    double resampledRate = RollingAudioBuffer::sampleRate;
    // Atomic only so that the accessors above may be read while the device runs; the
    // buffers are handed over by the owner's detach and re-attach.
    std::atomic<int> position { 0 };
    std::atomic<bool> playing { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectionPreviewPlayer)
};
