#include "tools/SelectionPreviewPlayer.h"

void SelectionPreviewPlayer::setAudio (juce::AudioBuffer<float>&& newAudio)
{
    audio = std::move (newAudio);
    position = 0;
    playing = audio.getNumSamples() > 0;
}

void SelectionPreviewPlayer::setDeviceSampleRate (double newDeviceRate) { deviceRate = newDeviceRate; }

void SelectionPreviewPlayer::audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                                               const juce::AudioIODeviceCallbackContext&)
{
}

void SelectionPreviewPlayer::audioDeviceAboutToStart (juce::AudioIODevice*) {}
void SelectionPreviewPlayer::audioDeviceStopped() { playing = false; }
const juce::AudioBuffer<float>& SelectionPreviewPlayer::getPlaybackAudio() const noexcept { return audio; }
void SelectionPreviewPlayer::preparePlayback() {}
