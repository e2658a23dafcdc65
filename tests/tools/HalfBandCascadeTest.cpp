/*
 * Feeds one random stream, block by block, through HalfBandCascade and through a one-channel
 * juce::dsp::Oversampling with four half-band equiripple FIR stages. Both outputs must be equal
 * byte for byte, across a reset as well.
 */
#include "tools/HalfBandCascade.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cstring>

TEST (HalfBandCascade, ReproducesJuceOversamplerBitForBit)
{
    auto cascade = HalfBandCascade::create();
    ASSERT_NE (cascade, nullptr) << "JUCE's filter design changed shape";

    juce::dsp::Oversampling<float> juceOversampler (1, 4, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                    true, false);
    juceOversampler.initProcessing (HalfBandCascade::maxInputBlock);
    juceOversampler.reset();

    // Blocks of uneven sizes over one stream, then a reset and more.
    juce::Random random (11);
    std::vector<float> input (HalfBandCascade::maxInputBlock);
    int compared = 0;

    // A count of -1 resets both sides instead of processing. The other counts add up to 15462
    // samples, which the final check bounds.
    for (const int count : { 1, 17, 4096, 100, 3, 4096, 2048, 1, -1, 5, 4096, 999 })
    {
        if (count < 0)
        {
            cascade->reset();
            juceOversampler.reset();
            continue;
        }

        // About one sample in ten is scaled down to around 1e-30, so very small values are
        // compared too.
        for (int i = 0; i < count; ++i)
            input[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * (random.nextInt (10) == 0 ? 1.0e-30f : 1.0f);

        const float* ours = cascade->process (input.data(), count);
        const float* channels[] = { input.data() };
        const auto theirs =
            juceOversampler.processSamplesUp (juce::dsp::AudioBlock<const float> (channels, 1, (size_t) count));

        ASSERT_EQ (theirs.getNumSamples(), (size_t) (count * HalfBandCascade::factor));
        ASSERT_EQ (std::memcmp (ours, theirs.getChannelPointer (0), sizeof (float) * theirs.getNumSamples()), 0)
            << "block of " << count;
        compared += count;
    }

    EXPECT_GT (compared, 15000);
}
