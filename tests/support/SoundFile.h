#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** A sound file as read back by libsndfile, an independent reader. */
struct SoundFile
{
    bool opened = false;
    juce::String error;
    int majorFormat = 0; // SF_FORMAT_WAV, SF_FORMAT_WAVEX, ...
    int subtype = 0;     // SF_FORMAT_PCM_24, ...
    int sampleRate = 0;
    int channels = 0;
    juce::int64 frames = 0;
    juce::AudioBuffer<float> audio; // samples scaled to [-1, 1)

    /** Reads the whole file. */
    static SoundFile read (const juce::File& file);
};
