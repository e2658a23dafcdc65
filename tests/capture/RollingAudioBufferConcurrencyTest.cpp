#include "capture/AudioCaptureEngine.h"
#include "capture/RollingAudioBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    constexpr int chunkFrames = 1024;
    constexpr int durationSeconds = 30;

    /** The ramp value of an absolute frame: exact in float for frames below 2^24, and the
    ramp restarts there so every value stays exact. */
    inline float rampValue (int64_t frame) noexcept { return (float) (frame % (1 << 24)); }

    /** Checks that a copy of [start, end) is a contiguous piece of the ramp. The copy
    does not say where it begins (frames may roll out while it runs), so the first
    sample names the piece: its value is either its own frame or, where the producer
    overwrote the oldest frames during the copy, a frame whole ring lengths later (a
    reader descheduled mid-copy may be lapped more than once), and only one of these
    fits inside the requested range. Every other sample of both channels must then be
    its own frame or one of those newer ones. */
    ::testing::AssertionResult isContiguousRamp (const juce::AudioBuffer<float>& copy, int64_t start, int64_t end,
                                                 int capacity)
    {
        const int count = copy.getNumSamples();
        if (count == 0)
            return ::testing::AssertionSuccess();

        const auto firstValue = (int64_t) copy.getSample (0, 0);
        auto fits = [&] (int64_t first) { return first >= start && first + count <= end; };
        int64_t firstFrame = firstValue;
        while (! fits (firstFrame) && firstFrame - capacity >= start)
            firstFrame -= capacity;
        if (! fits (firstFrame))
            return ::testing::AssertionFailure()
                << "copy of " << start << ".." << end << " (" << count << " frames) begins with " << firstValue;

        for (int channel = 0; channel < 2; ++channel)
        {
            const float sign = channel == 0 ? 1.0f : -1.0f;

            for (int i = 0; i < count; ++i)
            {
                const int64_t frame = firstFrame + i;
                const float value = copy.getSample (channel, i);

                const auto stored = (int64_t) (sign * value);
                if (stored < frame || (stored - frame) % capacity != 0 || value != sign * rampValue (stored))
                    return ::testing::AssertionFailure() << "channel " << channel << " frame " << frame << " holds "
                                                         << value << ", expected " << sign * rampValue (frame);
            }
        }
        return ::testing::AssertionSuccess();
    }
    constexpr int peakColumns = 580;

    /** Checks a view of the ramp: a column may only show blocks of its own range (those
    that rolled out in the meantime are left out), never a newer block that took over
    one of their slots, and never a torn pair. With the ramp, a column over blocks
    first..last has its maximum between the first frame of `first` and the last frame
    of `last`, and its minimum is the negative of a value in the same range. */
    ::testing::AssertionResult peaksComeFromTheirOwnBlocks (const std::vector<RollingAudioBuffer::WaveformPeak>& peaks,
                                                            int64_t start, int span)
    {
        constexpr int block = RollingAudioBuffer::framesPerPeakBlock;
        const auto columns = (int64_t) peaks.size();

        for (int64_t k = 0; k < columns; ++k)
        {
            const auto& p = peaks[(size_t) k];
            if (! p.hasData)
                continue;

            const int64_t from = std::max<int64_t> (0, start + k * span / columns);
            const int64_t to = start + (k + 1) * span / columns;
            const float lowest = rampValue (from / block * block);
            const float highest = rampValue ((to - 1) / block * block + block - 1);

            if (p.maximum < lowest || p.maximum > highest || -p.minimum < lowest || -p.minimum > highest)
                return ::testing::AssertionFailure() << "column " << k << " of frames " << from << ".." << to
                                                     << " shows " << p.minimum << ".." << p.maximum;
        }
        return ::testing::AssertionSuccess();
    }
} // namespace

TEST (RollingAudioBufferConcurrency, ReadersSeeContiguousAudioWhileTheProducerRuns)
{
    RollingAudioBuffer buffer (durationSeconds);
    const int capacity = buffer.getCapacityFrames();
    const int64_t framesToWrite = (int64_t) capacity * 3 + 12345;
    std::atomic<bool> producerDone { false };
    std::atomic<int> failures { 0 };

    std::thread producer (
        [&]
        {
            std::vector<float> left (chunkFrames), right (chunkFrames);
            for (int64_t frame = 0; frame < framesToWrite; frame += chunkFrames)
            {
                for (int i = 0; i < chunkFrames; ++i)
                {
                    left[(size_t) i] = rampValue (frame + i);
                    right[(size_t) i] = -left[(size_t) i];
                }
                const float* channels[] = { left.data(), right.data() };
                buffer.write (channels, 2, chunkFrames);
            }
            producerDone = true;
        });

    auto reader = [&] (int seed)
    {
        juce::Random random (seed);
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;

        while (! producerDone)
        {
            const int64_t total = buffer.getTotalFramesWritten();
            // Most reads go to the two edges: the oldest, where the producer overwrites,
            // and the newest, which it is publishing (short reads, so they reach the
            // newest frames while the next chunk is being written).
            const int edge = random.nextInt (3);
            const int length = 1 + random.nextInt (edge == 1 ? 64 : 48000);
            const int64_t start = edge == 0 ? std::max<int64_t> (0, total - capacity)
                : edge == 1                 ? total - length / 2
                                            : total - random.nextInt (capacity);
            const auto copy = buffer.copyAbsoluteRange (start, start + length);
            const auto verdict = isContiguousRamp (copy, start, start + length, capacity);
            if (! verdict)
            {
                ADD_FAILURE() << verdict.message();
                ++failures;
                return;
            }

            const int64_t viewTotal = buffer.getTotalFramesWritten();
            buffer.getWaveformPeaks (peaks, peakColumns, viewTotal - capacity, viewTotal);
            const auto peakVerdict = peaksComeFromTheirOwnBlocks (peaks, viewTotal - capacity, capacity);
            if (! peakVerdict)
            {
                ADD_FAILURE() << peakVerdict.message();
                ++failures;
                return;
            }
        }
    };

    std::thread first (reader, 1), second (reader, 2);
    producer.join();
    first.join();
    second.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (buffer.getTotalFramesWritten(), (framesToWrite + chunkFrames - 1) / chunkFrames * chunkFrames);
}

TEST (RollingAudioBufferConcurrency, PauseSwitchAndReadsRaceWithTheCaptureThread)
{
    struct Silent final : AudioCaptureEngine::Implementation
    {
        using Implementation::Implementation;
        void start() override {}
        void stop() override {}
    };

    AudioCaptureEngine engine ([] (AudioCaptureEngine& e) { return std::make_unique<Silent> (e); });
    std::atomic<bool> done { false };

    std::thread capture (
        [&]
        {
            std::vector<float> samples (chunkFrames, 0.5f);
            const float* channels[] = { samples.data(), samples.data() };
            for (int i = 0; i < 3000; ++i)
                engine.receiveAudio (channels, 2, chunkFrames);
            done = true;
        });

    std::vector<RollingAudioBuffer::WaveformPeak> peaks;
    int64_t lastTotal = 0;
    while (! done)
    {
        engine.setPaused (! engine.isPaused());
        const auto total = engine.getTotalFramesWritten();
        EXPECT_GE (total, lastTotal);
        lastTotal = total;
        engine.getWaveformPeaks (peaks, 100, total - 48000, total);
        (void) engine.getAudioRange (total - 4800, total);
        (void) engine.hasReceivedAudio();
    }
    capture.join();
    EXPECT_EQ (engine.getTotalFramesWritten() % chunkFrames, 0);
}

TEST (RollingAudioBufferConcurrency, MappingThePagesBesideTheProducerChangesNoSample)
{
    // The engine maps a new ring's pages on the message thread while the first audio
    // is already arriving: whatever lands meanwhile, and everything before, must stay.
    RollingAudioBuffer buffer (durationSeconds);
    const int capacity = buffer.getCapacityFrames();
    const int64_t framesToWrite = (int64_t) capacity + capacity / 2 + 777;
    std::atomic<bool> producerStarted { false };

    std::thread producer (
        [&]
        {
            std::vector<float> left (chunkFrames), right (chunkFrames);
            for (int64_t frame = 0; frame < framesToWrite; frame += chunkFrames)
            {
                for (int i = 0; i < chunkFrames; ++i)
                {
                    left[(size_t) i] = rampValue (frame + i);
                    right[(size_t) i] = -left[(size_t) i];
                }
                const float* channels[] = { left.data(), right.data() };
                buffer.write (channels, 2, chunkFrames);
                producerStarted = true;
            }
        });

    while (! producerStarted)
        std::this_thread::yield();
    buffer.mapAllPages();
    buffer.mapAllPages(); // a second time finds everything mapped
    producer.join();

    const auto total = buffer.getTotalFramesWritten();
    const auto copy = buffer.copyAbsoluteRange (total - capacity, total);
    ASSERT_EQ (copy.getNumSamples(), capacity);
    EXPECT_TRUE (isContiguousRamp (copy, total - capacity, total, capacity));
    EXPECT_EQ ((int64_t) copy.getSample (0, 0), total - capacity);
}
