#pragma once

#include "capture/AudioCaptureEngine.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

/**
    What a written WAV file says about its audio besides the samples: when its first
    sample was captured (a Broadcast WAV "bext" chunk: originator "Orvelle", the local
    date and time, and the time of day in samples since midnight) and the marks inside it
    (a "cue " chunk with a LIST/adtl "labl" label for each).

    A plain value: copy it to any thread.
*/
struct ExportMetadata
{
    static const char* const originator; // "Orvelle"

    /** A mark inside the file: its frame counted from the file's first frame. */
    struct CuePoint
    {
        int64_t frameOffset = 0;
        juce::String label;
    };

    /** The wall-clock time of the file's first sample (microseconds since the epoch);
        empty when nothing captured tells it (no bext chunk is written then). */
    std::optional<int64_t> firstSampleWallMicroseconds;
    std::vector<CuePoint> cuePoints;

    /** The metadata of the captured audio that starts at `firstFrame` (its wall-clock
        time from the capture side), without cue points. Any thread; lock-free, no
        allocation. */
    static ExportMetadata forCapturedAudio (const AudioCaptureEngine& engine, int64_t firstFrame) noexcept;

    /** The frame the stored audio of [startFrame, endFrame) begins at now: its start, or
        the oldest frame still held once its beginning has rolled out. Any thread. */
    static int64_t firstStoredFrame (const AudioCaptureEngine& engine, int64_t startFrame) noexcept;

    /** The keys JUCE's WAV writer turns into these chunks, for a file of `numFrames`
        frames: cue points outside it are left out. Any thread; allocates. */
    juce::StringPairArray toWavMetadata (int64_t numFrames) const;

    /** Seconds since local midnight and the local date and time texts of a wall-clock
        time, as the bext chunk has them. Any thread; allocates the texts. */
    struct LocalTime
    {
        juce::String date; // "YYYY-MM-DD"
        juce::String time; // "HH:MM:SS"
        int64_t samplesSinceMidnight = 0;
    };
    static LocalTime localTimeOf (int64_t wallMicroseconds);
};
