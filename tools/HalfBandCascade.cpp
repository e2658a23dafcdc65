#include "tools/HalfBandCascade.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstring>

namespace
{
    constexpr int numStages = 4;
    constexpr int tile = 32; // outputs computed side by side (enough independent sums to keep the adder busy)

    // The design parameters juce::dsp::Oversampling uses for its up-sampling stages at
    // maximum quality, in the same float arithmetic.
    float transitionWidth (int stage) { return 0.10f * (stage == 0 ? 0.5f : 1.0f); }
    float stopbandDecibels (int stage) { return -90.0f + 10.0f * (float) stage; }
} // namespace

/**
    One 2x half-band stage. With N = 4m + 3 taps h and v the doubled inputs, JUCE's
    stage produces for input t

        y[2t]     = 0 + (v[t - (N-1)/2] + v[t]) h[0] + (v[t - (N-1)/2 + 1] + v[t - 1]) h[2] + ...
                      ... + (v[t - (N-1)/2 + m] + v[t - m]) h[2m]
        y[2t + 1] = v[t - m] h[(N-1)/2]

    which is what process() computes, for `tile` values of t at once.
*/
class HalfBandCascade::Stage
{
public:
    explicit Stage (const std::vector<float>& coefficients)
    {
        const int n = (int) coefficients.size();
        history = (n - 1) / 2;
        centreDelay = (n - 3) / 4;
        for (int k = 0; k < history; k += 2)
            evenTaps.push_back (coefficients[(size_t) k]);
        centreTap = coefficients[(size_t) history];
        window.assign ((size_t) (history + maxInputBlock * factor / 2 + tile), 0.0f);
    }

    static bool hasExpectedShape (const std::vector<float>& coefficients)
    {
        return coefficients.size() >= 3 && coefficients.size() % 4 == 3;
    }

    void reset() noexcept { std::fill (window.begin(), window.end(), 0.0f); }

    /** `count` inputs to 2 * count outputs. */
    void process (const float* input, int count, float* output) noexcept
    {
        float* w = window.data();
        for (int t = 0; t < count; ++t)
            w[history + t] = 2 * input[t];
        std::fill (w + history + count, w + history + count + tile, 0.0f);

        const int numTaps = (int) evenTaps.size();
        for (int first = 0; first < count; first += tile)
        {
            float sums[tile];
            for (int j = 0; j < tile; ++j)
                sums[j] = 0.0f;

            for (int i = 0; i < numTaps; ++i)
            {
                const float tap = evenTaps[(size_t) i];
                const float* older = w + first + i;
                const float* newer = w + first + history - i;
                for (int j = 0; j < tile; ++j)
                    sums[j] += (older[j] + newer[j]) * tap;
            }

            const float* centre = w + first + history - centreDelay;
            const int valid = std::min (tile, count - first);
            for (int j = 0; j < valid; ++j)
            {
                output[2 * (first + j)] = sums[j];
                output[2 * (first + j) + 1] = centre[j] * centreTap;
            }
        }

        std::memmove (w, w + count, sizeof (float) * (size_t) history);
    }

private:
    std::vector<float> evenTaps;
    float centreTap = 0.0f;
    int history = 0;
    int centreDelay = 0;
    std::vector<float> window; // `history` older inputs, then the current ones
};

HalfBandCascade::HalfBandCascade() = default;
HalfBandCascade::~HalfBandCascade() = default;

std::unique_ptr<HalfBandCascade> HalfBandCascade::create()
{
    std::unique_ptr<HalfBandCascade> cascade (new HalfBandCascade());

    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto design = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (
            transitionWidth (stage), stopbandDecibels (stage));
        const auto* raw = design->getRawCoefficients();
        const std::vector<float> coefficients (raw, raw + design->getFilterOrder() + 1);

        if (! Stage::hasExpectedShape (coefficients))
            return nullptr;

        cascade->stages.push_back (std::make_unique<Stage> (coefficients));
    }

    cascade->ping.resize ((size_t) (maxInputBlock * factor));
    cascade->pong.resize ((size_t) (maxInputBlock * factor));
    return cascade;
}

void HalfBandCascade::reset() noexcept
{
    for (auto& stage : stages)
        stage->reset();
}

const float* HalfBandCascade::process (const float* input, int count) noexcept
{
    const float* source = input;
    float* targets[] = { ping.data(), pong.data() };

    for (size_t s = 0; s < stages.size(); ++s)
    {
        float* target = targets[s % 2];
        stages[s]->process (source, count, target);
        source = target;
        count *= 2;
    }

    return source;
}
