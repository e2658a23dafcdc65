#include "tools/TruePeakNormalizer.h"
#include "tools/HalfBandCascade.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
    using Oversampler = juce::dsp::Oversampling<float>;

    constexpr size_t oversamplingFactorExponent = 4; // 2^4 = 16 times, four half-band stages
    constexpr int oversamplingFactor = 1 << oversamplingFactorExponent;
    static_assert (oversamplingFactor == HalfBandCascade::factor);
    constexpr int blockSize = 4096;
    static_assert (blockSize <= HalfBandCascade::maxInputBlock);
    constexpr int flushLength = 256;
    constexpr float silenceThreshold = 1.0e-8f;
    constexpr float decibelFloor = -100.0f;

    // A segment's oversampler starts this many real input samples before the segment, so
    // that when the segment begins every filter holds only real samples and produces the
    // same values, bit for bit, as one pass over the whole channel (each stage's state is
    // just its last inputs; its arithmetic per sample does not depend on block sizes).
    // Each half-band stage remembers about half its length in its own samples: 119, 51, 47
    // and 39 taps give about 60 + 13 + 6 + 3 = 82 input samples, so a whole block is a
    // wide margin.
    constexpr int warmUpLength = blockSize;

    // Shorter segments would spend too much of their time warming up.
    constexpr int minimumSegmentLength = 1 << 16;

    // More segments than threads, so that threads finishing early take more work.
    constexpr int segmentsPerThread = 4;

    std::unique_ptr<Oversampler> makeOversampler (size_t numChannels)
    {
        auto oversampler = std::make_unique<Oversampler> (numChannels, oversamplingFactorExponent,
                                                          Oversampler::filterHalfBandFIREquiripple,
                                                          true,   // maximum quality
                                                          false); // no integer latency
        oversampler->initProcessing (blockSize);
        oversampler->reset();
        return oversampler;
    }

    /** Largest magnitude seen so far, or the knowledge that a value was not finite. */
    struct PeakFold
    {
        float peak = 0.0f;
        bool finite = true;

        /** Returns false once a non-finite value has been met. Keeps several running
        maxima side by side (the largest value does not depend on the order). */
        bool add (const float* samples, size_t count) noexcept
        {
            constexpr size_t lanes = 8;
            float maxima[lanes];
            int notFinite[lanes] = {};
            std::fill (std::begin (maxima), std::end (maxima), peak);

            const auto fold = [&] (size_t lane, float sample)
            {
                const float magnitude = std::abs (sample);
                notFinite[lane] |= ! (magnitude <= std::numeric_limits<float>::max()); // NaN or infinity
                maxima[lane] = maxima[lane] < magnitude ? magnitude : maxima[lane];
            };

            const size_t whole = count / lanes;
            for (size_t group = 0; group < whole; ++group)
                for (size_t lane = 0; lane < lanes; ++lane)
                    fold (lane, samples[group * lanes + lane]);

            for (size_t lane = 0; lane < count % lanes; ++lane)
                fold (lane, samples[whole * lanes + lane]);

            for (size_t lane = 0; lane < lanes; ++lane)
            {
                peak = std::max (peak, maxima[lane]);
                finite = finite && notFinite[lane] == 0;
            }
            return finite;
        }

        bool add (const juce::dsp::AudioBlock<float>& block) noexcept
        {
            for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
                if (! add (block.getChannelPointer (channel), block.getNumSamples()))
                    return false;
            return true;
        }

        void merge (const PeakFold& other) noexcept
        {
            peak = std::max (peak, other.peak);
            finite = finite && other.finite;
        }
    };

    std::optional<float> gainFromPeak (const PeakFold& fold, float targetDecibels)
    {
        if (! fold.finite || fold.peak < silenceThreshold)
            return std::nullopt;

        const float targetGain = juce::Decibels::decibelsToGain (targetDecibels, decibelFloor);
        return targetGain / fold.peak;
    }

    /** One channel's samples [start, end), measured after warming the filters up on the
    samples before it. */
    struct Segment
    {
        int channel = 0;
        int start = 0;
        int end = 0;
    };

    /** One channel's 16-times upsampler: the fast cascade, or JUCE's oversampler if the
    cascade cannot reproduce it. */
    class ChannelUpsampler
    {
    public:
        ChannelUpsampler() : cascade (HalfBandCascade::create())
        {
            if (cascade == nullptr)
                oversampler = makeOversampler (1);
        }

        void reset() noexcept
        {
            if (cascade != nullptr)
                cascade->reset();
            else
                oversampler->reset();
        }

        /** `count` (at most blockSize) samples in, 16 * count values out. */
        const float* process (const float* input, int count) noexcept
        {
            if (cascade != nullptr)
                return cascade->process (input, count);

            const float* channels[] = { input };
            return oversampler->processSamplesUp (juce::dsp::AudioBlock<const float> (channels, 1, (size_t) count))
                .getChannelPointer (0);
        }

    private:
        std::unique_ptr<HalfBandCascade> cascade;
        std::unique_ptr<Oversampler> oversampler;
    };

    /** Measures one segment (the upsampler is reset first). The oversampled values of the
    warm-up samples are dropped; the last segment of a channel is followed by the
    flush of silence. */
    PeakFold measureSegment (ChannelUpsampler& upsampler, const juce::AudioBuffer<float>& audio, const Segment& segment,
                             const float* silence)
    {
        upsampler.reset();

        const float* samples = audio.getReadPointer (segment.channel);
        PeakFold fold;

        const auto process = [&] (const float* input, int count, int firstKept) -> bool
        {
            const float* output = upsampler.process (input, count);
            const int skipped = std::clamp (firstKept, 0, count) * oversamplingFactor;
            return fold.add (output + skipped, (size_t) (count * oversamplingFactor - skipped));
        };

        for (int position = std::max (0, segment.start - warmUpLength); position < segment.end; position += blockSize)
        {
            const int count = std::min (blockSize, segment.end - position);
            if (! process (samples + position, count, segment.start - position))
                return fold;
        }

        if (segment.end == audio.getNumSamples())
            if (! process (silence, flushLength, 0))
                return fold;

        fold.add (samples + segment.start, (size_t) (segment.end - segment.start));
        return fold;
    }

    std::vector<Segment> makeSegments (int numChannels, int numSamples, int threads)
    {
        const int wanted = (threads * segmentsPerThread + numChannels - 1) / numChannels;
        const int perChannel = std::max (1, std::min (wanted, numSamples / minimumSegmentLength));

        std::vector<Segment> segments;
        segments.reserve ((size_t) (perChannel * numChannels));

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < perChannel; ++i)
                segments.push_back ({ channel, (int) ((int64_t) numSamples * i / perChannel),
                                      (int) ((int64_t) numSamples * (i + 1) / perChannel) });
        return segments;
    }
} // namespace

std::optional<float> TruePeakNormalizer::gainForTarget (const juce::AudioBuffer<float>& audio, float targetDecibels)
{
    return gainForTarget (audio, targetDecibels, (int) std::thread::hardware_concurrency());
}

std::optional<float> TruePeakNormalizer::gainForTarget (const juce::AudioBuffer<float>& audio, float targetDecibels,
                                                        int maxThreads)
{
    if (audio.getNumChannels() == 0 || audio.getNumSamples() == 0)
        return std::nullopt;

    const auto segments = makeSegments (audio.getNumChannels(), audio.getNumSamples(), std::max (1, maxThreads));
    const bool worthThreads = audio.getNumSamples() >= minimumSegmentLength;
    const int threadCount = worthThreads ? std::max (1, std::min (maxThreads, (int) segments.size())) : 1;
    const std::vector<float> silence ((size_t) flushLength, 0.0f);

    std::atomic<size_t> nextSegment { 0 };
    std::atomic<bool> stop { false };
    std::vector<PeakFold> folds ((size_t) threadCount);
    std::vector<std::exception_ptr> failures ((size_t) threadCount);

    const auto work = [&] (int worker)
    {
        try
        {
            ChannelUpsampler upsampler;
            auto& fold = folds[(size_t) worker];

            for (size_t index = nextSegment++; index < segments.size() && ! stop.load(); index = nextSegment++)
            {
                fold.merge (measureSegment (upsampler, audio, segments[index], silence.data()));
                if (! fold.finite)
                    stop = true;
            }
        }
        catch (...) // std::bad_alloc: handed to the caller as from a single pass
        {
            failures[(size_t) worker] = std::current_exception();
            stop = true;
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve ((size_t) threadCount - 1);

    for (int worker = 1; worker < threadCount; ++worker)
    {
        try
        {
            helpers.emplace_back (work, worker);
        }
        catch (const std::system_error&)
        {
            break; // the threads already running and this one share the segments
        }
    }

    work (0);

    for (auto& helper : helpers)
        helper.join();

    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception (failure);

    PeakFold total;
    for (const auto& fold : folds)
        total.merge (fold);

    return gainFromPeak (total, targetDecibels);
}

std::optional<float> TruePeakNormalizer::gainForTargetSinglePass (const juce::AudioBuffer<float>& audio,
                                                                  float targetDecibels)
{
    const int numChannels = audio.getNumChannels();
    const int numSamples = audio.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return std::nullopt;

    auto oversampler = makeOversampler ((size_t) numChannels);
    PeakFold fold;

    for (int position = 0; position < numSamples; position += blockSize)
    {
        const int count = std::min (blockSize, numSamples - position);
        const auto block = juce::dsp::AudioBlock<const float> (audio).getSubBlock ((size_t) position, (size_t) count);
        if (! fold.add (oversampler->processSamplesUp (block)))
            return std::nullopt;
    }

    juce::AudioBuffer<float> silence (numChannels, flushLength);
    silence.clear();
    if (! fold.add (oversampler->processSamplesUp (juce::dsp::AudioBlock<const float> (silence))))
        return std::nullopt;

    for (int channel = 0; channel < numChannels; ++channel)
        if (! fold.add (audio.getReadPointer (channel), (size_t) numSamples))
            return std::nullopt;

    return gainFromPeak (fold, targetDecibels);
}
