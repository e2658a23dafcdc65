#pragma once

#include <memory>
#include <vector>

/**
    The 16-times upsampler of juce::dsp::Oversampling<float> with factor exponent 4,
    half-band equiripple FIR stages, maximum quality and no integer latency, for one
    channel, computed faster and bit for bit the same.

    JUCE's stage keeps its filter state in a buffer that it moves by one sample after
    every input sample and computes one output at a time. Here each stage keeps its
    recent inputs in a plain array and computes many outputs side by side; every
    output is still the same sum of the same products taken in the same order, so the
    values are identical (no operation is reordered or fused).

    One object per thread; reset() before a new stream. Allocates only when created.
*/
class HalfBandCascade
{
public:
    static constexpr int factor = 16;
    static constexpr int maxInputBlock = 4096;

    /** None if JUCE's filter design does not have the shape this computation relies
        on (an odd half-band length of 4m + 3 taps); callers then use JUCE's oversampler. */
    static std::unique_ptr<HalfBandCascade> create();

    ~HalfBandCascade();

    /** Forgets all earlier input, as JUCE's reset() does. */
    void reset() noexcept;

    /** Upsamples `count` samples (at most maxInputBlock); returns factor * count values,
        valid until the next call. No allocation. */
    const float* process (const float* input, int count) noexcept;

private:
    class Stage;

    HalfBandCascade();

    std::vector<std::unique_ptr<Stage>> stages;
    std::vector<float> ping, pong;
};
