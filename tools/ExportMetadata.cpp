/*
 * Turns an ExportMetadata into the key-value pairs JUCE's WAV writer reads for bext and cue
 * chunks. The capture time comes from the engine and is split into the local date, time and
 * samples since midnight. Cue points outside the file are dropped, and the rest are numbered
 * without gaps.
 */
#include "tools/ExportMetadata.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ctime>

const char* const ExportMetadata::originator = "Orvelle";

namespace
{
    constexpr int64_t microsecondsPerSecond = 1000000;
    constexpr int64_t secondsPerMinute = 60;
    constexpr int64_t secondsPerHour = 3600;
    constexpr int yearOrigin = 1900; // struct tm counts years from 1900
    constexpr int firstCueIdentifier = 1;

    /** Whole seconds and the microseconds past them, rounding towards the past. */
    int64_t floorSeconds (int64_t wallMicroseconds)
    {
        // Division truncates towards zero, so a negative time with a remainder needs one more
        // second taken off: -1500000 gives -1 with remainder -500000, hence -2 seconds and 500000
        // microseconds past.
        const auto seconds = wallMicroseconds / microsecondsPerSecond;
        return wallMicroseconds % microsecondsPerSecond < 0 ? seconds - 1 : seconds;
    }
} // namespace

ExportMetadata ExportMetadata::forCapturedAudio (const AudioCaptureEngine& engine, int64_t firstFrame) noexcept
{
    ExportMetadata metadata;
    metadata.firstSampleWallMicroseconds = engine.getWallClockMicrosecondsAt (firstFrame);
    return metadata;
}

int64_t ExportMetadata::firstStoredFrame (const AudioCaptureEngine& engine, int64_t startFrame) noexcept
{
    // This is negative until the buffer has filled once, hence the clamp at zero: with 100 frames
    // written, the result is the start frame or 0, whichever is larger.
    const auto oldest = engine.getTotalFramesWritten() - engine.getCapacityFrames();
    return juce::jmax (startFrame, oldest, (int64_t) 0);
}

ExportMetadata::LocalTime ExportMetadata::localTimeOf (int64_t wallMicroseconds)
{
    const auto seconds = floorSeconds (wallMicroseconds);
    const auto pastSecond = wallMicroseconds - seconds * microsecondsPerSecond;

    const auto whole = (std::time_t) seconds;
    std::tm local {};
    // localtime_r writes into the local struct, so this can run on any thread.
    localtime_r (&whole, &local);

    LocalTime result;
    result.date =
        juce::String::formatted ("%04d-%02d-%02d", local.tm_year + yearOrigin, local.tm_mon + 1, local.tm_mday);
    result.time = juce::String::formatted ("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);

    // With a sample rate of 48000, 12:00:01.5 gives 43201 * 48000 + 500000 * 48000 / 1000000 =
    // 2073672000. Multiplying before dividing keeps the part of a second.
    const int64_t secondsOfDay = local.tm_hour * secondsPerHour + local.tm_min * secondsPerMinute + local.tm_sec;
    result.samplesSinceMidnight = secondsOfDay * RollingAudioBuffer::sampleRate
        + pastSecond * RollingAudioBuffer::sampleRate / microsecondsPerSecond;
    return result;
}

juce::StringPairArray ExportMetadata::toWavMetadata (int64_t numFrames) const
{
    juce::StringPairArray values;

    if (firstSampleWallMicroseconds.has_value())
    {
        const auto local = localTimeOf (*firstSampleWallMicroseconds);
        values.set (juce::WavAudioFormat::bwavOriginator, originator);
        values.set (juce::WavAudioFormat::bwavOriginationDate, local.date);
        values.set (juce::WavAudioFormat::bwavOriginationTime, local.time);
        values.set (juce::WavAudioFormat::bwavTimeReference, juce::String (local.samplesSinceMidnight));
    }

    int count = 0;
    for (const auto& cue : cuePoints)
    {
        // A skipped cue does not advance count, so the kept ones stay numbered 0, 1, 2 and so on.
        if (cue.frameOffset < 0 || cue.frameOffset >= numFrames)
            continue;

        // Keys count from 0 while identifiers count from 1; the cue and its label share the same
        // identifier.
        const auto identifier = juce::String (count + firstCueIdentifier);
        const auto point = "Cue" + juce::String (count);
        values.set (point + "Identifier", identifier);
        values.set (point + "Offset", juce::String (cue.frameOffset));

        const auto label = "CueLabel" + juce::String (count);
        values.set (label + "Identifier", identifier);
        values.set (label + "Text", cue.label);
        ++count;
    }

    // With no cue kept, no count keys are written at all.
    if (count > 0)
    {
        values.set ("NumCuePoints", juce::String (count));
        values.set ("NumCueLabels", juce::String (count));
    }

    return values;
}
