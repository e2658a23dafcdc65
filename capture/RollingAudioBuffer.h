#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/**
    The last minute (by default) of two-channel audio at 48 kHz, addressed by absolute
    frame numbers, with a min/max summary for every 256 frames.

    One producer thread calls write(); any number of readers may call the const
    functions at the same time. Neither side takes a lock. Sample cells (64-bit, two
    consecutive frames of one channel each) and block summaries are atomics, so
    concurrent reads are well-defined; the producer publishes new frames with a release
    add on totalFramesWritten, and readers never look past the total they read. A reader
    copying frames at the oldest edge while the producer overwrites them may receive the
    newer audio for those frames. Waveform columns only ever show blocks of their own
    range: a slot taken over by a newer block while a column reads it is left out.
*/
class RollingAudioBuffer
{
public:
    static constexpr int sampleRate = 48000;
    static constexpr int framesPerPeakBlock = 256;
    static constexpr int defaultDurationSeconds = 60;

    using SampleCell = uint64_t;

    /** One waveform column; an empty column is {1.0, -1.0, false}. */
    struct WaveformPeak
    {
        float minimum = 1.0f;
        float maximum = -1.0f;
        bool hasData = false;
    };

    /** Allocates the ring (message thread, before any producer runs). The sample ring is
        taken zero-filled from the system without touching it, so a buffer is made at once
        rather than in the tens of milliseconds that clearing a minute of audio takes; its
        pages are mapped by mapAllPages(), or else one by one as the producer reaches them. */
    explicit RollingAudioBuffer (int durationSeconds);

    /** Any thread, also while the producer writes and readers read: has the system map
        every page of the sample ring now, so the producer never waits for a fresh page.
        Changes no sample. As slow as clearing the ring the first time, quick after that;
        where the system cannot do it, pages are mapped as they are first written. */
    void mapAllPages() const noexcept;

    /** 30, 60 or 180 seconds; anything else gives 60. Allocates and clears everything.
        Only while nobody else uses the buffer. */
    void setDurationSeconds (int seconds);

    /** Producer thread only. Appends numFrames frames: channel 0 and channel
        min(numChannels, 2) - 1. Lock-free, allocation-free, O(numFrames). */
    void write (const float* const* channels, int numChannels, int numFrames) noexcept;

    /** Any thread. A new two-channel buffer holding the stored frames of
        [startFrame, endFrame), clipped to what is held. Allocates the result. */
    juce::AudioBuffer<float> copyAbsoluteRange (int64_t startFrame, int64_t endFrame) const;

    /** Any thread. One summary per column over [startFrame, endFrame), built from the
        peak blocks. Resizes `out` (allocates only when it grows); otherwise lock-free
        and allocation-free. */
    void getWaveformPeaks (std::vector<WaveformPeak>& out, int numColumns, int64_t startFrame, int64_t endFrame) const;

    int64_t getTotalFramesWritten() const noexcept { return totalFramesWritten.load (std::memory_order_acquire); }
    int getCapacityFrames() const noexcept { return capacityFrames; }

private:
    /** Producer thread. Folds a run of frames of one block into that block's slot. */
    void updatePeakBlock (int64_t block, const float* left, const float* right, int run) noexcept;

    /** Any thread. One column over `count` consecutive blocks from `firstBlock` (whose
        slot is `firstSlot`), checking every slot. Lock-free, allocation-free. */
    WaveformPeak summariseHeldBlocks (int64_t firstBlock, int64_t firstSlot, int64_t count) const noexcept;

    struct FreeCells
    {
        void operator() (std::atomic<SampleCell>* cells) const noexcept;
    };

    std::unique_ptr<std::atomic<SampleCell>[], FreeCells> samples;
    // Each block's minimum and maximum travel together in one cell (see the source).
    std::unique_ptr<std::atomic<SampleCell>[]> blockExtremes;
    std::unique_ptr<std::atomic<int64_t>[]> blockIndex;
    int capacityFrames = 1;
    size_t cellsPerChannelCount = 1;
    int blockCount = 1;
    int writePosition = 0;
    std::atomic<int64_t> totalFramesWritten { 0 };

    JUCE_DECLARE_NON_COPYABLE (RollingAudioBuffer)
};
