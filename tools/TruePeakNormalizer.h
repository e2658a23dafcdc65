#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/**
    The gain that brings audio to a target true-peak level. The true peak is the
    largest magnitude of the 16-times oversampled signal (four half-band equiripple FIR
    stages, JUCE's oversampler at maximum quality) or of the input samples, whichever
    is larger.

    Stateless: any thread, several calls at once. Allocates (filters, work buffers) and,
    for long audio, runs parts of the work on extra threads that it joins before
    returning. Memory stays bounded: each thread works through 4096 input samples at
    a time.
*/
class TruePeakNormalizer
{
public:
    /** Linear gain = target gain / true peak; none for empty, silent (peak < 1e-8) or
        non-finite audio. A target of -100 dB or lower gives 0 for audible audio.

        The result is exactly that of gainForTargetSinglePass, computed faster: each
        channel of long audio is cut into segments measured on up to
        hardware_concurrency threads, each segment's filters first fed with real samples
        from before it, and the oversampling is done by HalfBandCascade, which gives the
        same values as JUCE's oversampler. Any thread; allocates; blocks until its
        helper threads are done. */
    static std::optional<float> gainForTarget (const juce::AudioBuffer<float>& audio, float targetDecibels);

    /** The same with at most `maxThreads` threads (including the caller's). */
    static std::optional<float> gainForTarget (const juce::AudioBuffer<float>& audio, float targetDecibels,
                                               int maxThreads);

    /** The reference computation: one juce::dsp::Oversampling<float> for all channels,
        one pass over the audio in blocks of 4096 samples, then a 256-sample flush of
        silence, then the input samples. Any thread; allocates; single-threaded. */
    static std::optional<float> gainForTargetSinglePass (const juce::AudioBuffer<float>& audio, float targetDecibels);

    TruePeakNormalizer() = delete;
};
