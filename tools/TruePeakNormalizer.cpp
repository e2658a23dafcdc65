#include "tools/TruePeakNormalizer.h"

std::optional<float> TruePeakNormalizer::gainForTarget (const juce::AudioBuffer<float>& audio, float targetDecibels)
{
    return gainForTarget (audio, targetDecibels, 1);
}

std::optional<float> TruePeakNormalizer::gainForTarget (const juce::AudioBuffer<float>& audio, float targetDecibels, int)
{
    return gainForTargetSinglePass (audio, targetDecibels);
}

std::optional<float> TruePeakNormalizer::gainForTargetSinglePass (const juce::AudioBuffer<float>&, float)
{
    return std::nullopt;
}
