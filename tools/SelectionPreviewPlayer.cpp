/*
 * Plays the selection once through the device callback, keeping a resampled copy whenever the
 * device rate differs from the buffer's 48000 Hz. setAudio, setDeviceSampleRate and
 * audioDeviceAboutToStart all run preparePlayback, which builds or drops that copy.
 * getPlaybackAudio chooses between the two buffers only by comparing deviceRate with bufferRate,
 * so the copy must be prepared before the callback runs at a new rate. The callback copies at most
 * one block from position and clears playing at the end.
 */
#include "tools/SelectionPreviewPlayer.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The rate of everything the buffer holds.
    constexpr double bufferRate = RollingAudioBuffer::sampleRate;

    // Four-point Lagrange: about 0.1 s for 60 s of stereo, so a long selection does not
    // hold up the message thread for long (JUCE's windowed sinc takes about 18 s), at a
    // quality that suits a preview.
    using Resampler = juce::LagrangeInterpolator;

    /** The buffer resampled from sourceRate to targetRate, same length in seconds, the
    interpolator's delay removed. Allocates. */
    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& source, double sourceRate, double targetRate)
    {
        // Going from 48000 to 44100 Hz, speedRatio is about 1.0884, so 48000 input samples give
        // llround (48000 / 1.0884) = 44100 output samples.
        const double speedRatio = sourceRate / targetRate; // input samples per output sample
        const int outputLength = std::max (1, (int) std::llround (source.getNumSamples() / speedRatio));
        // The interpolator's latency converted to output samples; scratch holds that many extra
        // values so that dropping the first `delay` still leaves outputLength.
        const int delay = (int) std::lround (Resampler::getBaseLatency() / speedRatio);

        juce::AudioBuffer<float> result (source.getNumChannels(), outputLength);
        std::vector<float> scratch ((size_t) (outputLength + delay));

        for (int channel = 0; channel < source.getNumChannels(); ++channel)
        {
            // A fresh interpolator for each channel, so one channel's history never carries into
            // the next.
            Resampler resampler;
            resampler.process (speedRatio, source.getReadPointer (channel), scratch.data(), (int) scratch.size(),
                               source.getNumSamples(), 0);
            result.copyFrom (channel, 0, scratch.data() + delay, outputLength);
        }

        return result;
    }
} // namespace

void SelectionPreviewPlayer::setAudio (juce::AudioBuffer<float>&& newAudio)
{
    audio = std::move (newAudio);
    // Emptying the copy and resetting its rate makes preparePlayback rebuild it for the new audio
    // rather than keep the old one.
    resampled.setSize (0, 0);
    resampledRate = bufferRate;
    position = 0;
    preparePlayback();
    // Empty audio never starts playing.
    playing = getPlaybackAudio().getNumSamples() > 0;
}

void SelectionPreviewPlayer::setDeviceSampleRate (double newDeviceRate)
{
    if (newDeviceRate <= 0.0 || newDeviceRate == deviceRate)
        return;

    const auto oldLength = getPlaybackAudio().getNumSamples();
    deviceRate = newDeviceRate;
    preparePlayback();

    // Keep the place in the sound, now counted at the new rate.
    const auto newLength = getPlaybackAudio().getNumSamples();
    if (oldLength > 0)
        position = (int) ((int64_t) position.load() * newLength / oldLength);
}

void SelectionPreviewPlayer::preparePlayback()
{
    // At the buffer's own rate the original is played directly, and with no audio there is nothing
    // to resample.
    if (deviceRate == bufferRate || audio.getNumSamples() == 0)
    {
        resampled.setSize (0, 0);
        resampledRate = bufferRate;
        return;
    }

    // Rebuilds only when the copy was made for another rate or another channel count.
    if (resampledRate != deviceRate || resampled.getNumChannels() != audio.getNumChannels())
    {
        resampled = resample (audio, bufferRate, deviceRate);
        resampledRate = deviceRate;
    }
}

const juce::AudioBuffer<float>& SelectionPreviewPlayer::getPlaybackAudio() const noexcept
{
    return deviceRate == bufferRate ? audio : resampled;
}

void SelectionPreviewPlayer::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                               float* const* outputChannelData, int numOutputChannels,
                                                               int numSamples,
                                                               const juce::AudioIODeviceCallbackContext&)
{
    // Every output is cleared first, so idle calls and the part of the final block beyond `count`
    // are silent.
    for (int channel = 0; channel < numOutputChannels; ++channel)
        if (auto* output = outputChannelData[channel])
            juce::FloatVectorOperations::clear (output, numSamples);

    if (! playing.load (std::memory_order_relaxed))
        return;

    const auto& source = getPlaybackAudio();
    const int start = position.load (std::memory_order_relaxed);
    const int remaining = source.getNumSamples() - start;
    if (remaining <= 0)
        return;

    const int count = std::min (numSamples, remaining);

    if (source.getNumChannels() > 0)
        for (int channel = 0; channel < numOutputChannels; ++channel)
            if (auto* output = outputChannelData[channel])
                juce::FloatVectorOperations::copy (
                    output, source.getReadPointer (std::min (channel, source.getNumChannels() - 1), start), count);

    position.store (start + count, std::memory_order_relaxed);
    // Playback stops once the last sample has been copied; the position stays at the end.
    if (start + count >= source.getNumSamples())
        playing.store (false, std::memory_order_relaxed);
}

void SelectionPreviewPlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        setDeviceSampleRate (device->getCurrentSampleRate());
}

void SelectionPreviewPlayer::audioDeviceStopped() { playing = false; }
