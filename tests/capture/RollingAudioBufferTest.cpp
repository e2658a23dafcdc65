/*
 * Unit tests for RollingAudioBuffer, a two-channel ring addressed by absolute frame numbers. They
 * cover the capacity chosen for each requested duration, how copies clip to the frames still held,
 * how input channels map onto the two stored channels, and the waveform columns built from
 * fixed-size peak blocks. PeakModel recomputes those columns from every block ever written and
 * tracks which blocks the ring still holds. A randomized test then compares the buffer against the
 * model over many views.
 */
#include "capture/RollingAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // This is the capacity of a 60-second buffer in the DurationsAndSizes table: 60 × 48000
    // frames.
    constexpr int minuteFrames = 2'880'000;

    /** Writes frames whose left value is the absolute frame number scaled down and whose
    right value is its negative, so every stored frame says where it came from. */
    void writeRamp (RollingAudioBuffer& buffer, int64_t firstFrame, int numFrames)
    {
        std::vector<float> left ((size_t) numFrames), right ((size_t) numFrames);
        for (int i = 0; i < numFrames; ++i)
        {
            // The values are exact in float only up to 2^24 frames; every test here stays below
            // that, since minuteFrames + 100 is far under 16,777,216.
            left[(size_t) i] = (float) (firstFrame + i);
            right[(size_t) i] = -(float) (firstFrame + i);
        }
        const float* channels[] = { left.data(), right.data() };
        buffer.write (channels, 2, numFrames);
    }

    void writeConstant (RollingAudioBuffer& buffer, float left, float right, int numFrames)
    {
        std::vector<float> l ((size_t) numFrames, left), r ((size_t) numFrames, right);
        const float* channels[] = { l.data(), r.data() };
        buffer.write (channels, 2, numFrames);
    }
} // namespace

TEST (RollingAudioBuffer, DurationsAndSizes)
{
    struct Case
    {
        int requested;
        int capacity;
    };
    // The capacity is 48000 frames per requested second for 30, 60 and 180. The unsupported 45, 0
    // and -5 all fall back to the 60-second capacity.
    const Case cases[] = { { 30, 1'440'000 }, { 60, 2'880'000 }, { 180, 8'640'000 },
                           { 45, 2'880'000 }, { 0, 2'880'000 },  { -5, 2'880'000 } };

    for (const auto& c : cases)
    {
        RollingAudioBuffer buffer (c.requested);
        EXPECT_EQ (buffer.getCapacityFrames(), c.capacity) << "requested " << c.requested;
        EXPECT_EQ (buffer.getTotalFramesWritten(), 0);
    }
}

TEST (RollingAudioBuffer, FreshBufferHoldsNothing)
{
    RollingAudioBuffer buffer (60);
    const auto copy = buffer.copyAbsoluteRange (0, 1000);
    EXPECT_EQ (copy.getNumChannels(), 2);
    EXPECT_EQ (copy.getNumSamples(), 0);

    std::vector<RollingAudioBuffer::WaveformPeak> peaks;
    buffer.getWaveformPeaks (peaks, 16, 0, 48000);
    ASSERT_EQ (peaks.size(), 16u);
    for (const auto& p : peaks)
    {
        // An empty column is the inverted pair, minimum 1 and maximum -1, which the peak code
        // starts every column from before folding in any block.
        EXPECT_EQ (p.minimum, 1.0f);
        EXPECT_EQ (p.maximum, -1.0f);
        EXPECT_FALSE (p.hasData);
    }
}

TEST (RollingAudioBuffer, InvalidWritesChangeNothing)
{
    RollingAudioBuffer buffer (60);
    const float sample = 0.5f;
    const float* channels[] = { &sample };

    // The calls cover, in order, a null channel array, zero channels, zero frames and a negative
    // channel count; none of them may advance the total.
    buffer.write (nullptr, 1, 1);
    buffer.write (channels, 0, 1);
    buffer.write (channels, 1, 0);
    buffer.write (channels, -1, 1);
    EXPECT_EQ (buffer.getTotalFramesWritten(), 0);
}

TEST (RollingAudioBuffer, ChannelMapping)
{
    // Mono fills both channels; a third channel is ignored.
    const float a[] = { 0.1f, 0.2f, 0.3f };
    const float b[] = { -0.1f, -0.2f, -0.3f };
    const float c[] = { 9.0f, 9.0f, 9.0f };

    struct Case
    {
        int channels;
        const float* expectedRight;
    };
    // With one channel, the right side repeats the left (a); with two or three, it is b, and c is
    // dropped.
    const Case cases[] = { { 1, a }, { 2, b }, { 3, b } };

    for (const auto& testCase : cases)
    {
        RollingAudioBuffer buffer (30);
        const float* channels[] = { a, b, c };
        buffer.write (channels, testCase.channels, 3);

        const auto copy = buffer.copyAbsoluteRange (0, 3);
        ASSERT_EQ (copy.getNumSamples(), 3);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (copy.getSample (0, i), a[i]);
            EXPECT_EQ (copy.getSample (1, i), testCase.expectedRight[i]) << testCase.channels << " channels";
        }

        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        buffer.getWaveformPeaks (peaks, 1, 0, 256);
        // c holds 9.0, so any leak of the third channel would push the maximum far above 1.
        EXPECT_LT (peaks[0].maximum, 1.0f) << "a third channel must not reach the peaks";
    }
}

TEST (RollingAudioBuffer, CopyClipsToWhatIsHeld)
{
    RollingAudioBuffer buffer (60);
    writeRamp (buffer, 0, minuteFrames + 100);
    ASSERT_EQ (buffer.getTotalFramesWritten(), minuteFrames + 100);

    struct Case
    {
        int64_t start, end;
        int expectedCount;
        int64_t expectedFirstFrame;
    };
    // After minuteFrames + 100 frames the ring holds frames 100 up to minuteFrames + 100. For
    // example, 0..150 keeps only 100..149: 50 frames starting at frame 100.
    const Case cases[] = {
        { 0, 50, 0, -1 },                                        // rolled out entirely
        { 0, 150, 50, 100 },                                     // surviving tail starts at the oldest frame
        { minuteFrames, minuteFrames + 500, 100, minuteFrames }, // end beyond total
        { minuteFrames + 200, minuteFrames + 300, 0, -1 },       // start beyond total
        { 5000, 4000, 0, -1 },                                   // reversed
        { 100, minuteFrames + 100, minuteFrames, 100 },          // the whole ring, wrapping
    };

    for (const auto& c : cases)
    {
        const auto copy = buffer.copyAbsoluteRange (c.start, c.end);
        EXPECT_EQ (copy.getNumChannels(), 2);
        ASSERT_EQ (copy.getNumSamples(), c.expectedCount) << c.start << ".." << c.end;
        if (c.expectedCount == 0)
            continue;
        // Because of the ramp, the first sample names the absolute frame the copy starts from.
        EXPECT_EQ (copy.getSample (0, 0), (float) c.expectedFirstFrame);
        EXPECT_EQ (copy.getSample (1, 0), -(float) c.expectedFirstFrame);
        const int last = c.expectedCount - 1;
        EXPECT_EQ (copy.getSample (0, last), (float) (c.expectedFirstFrame + last));
    }
}

TEST (RollingAudioBuffer, WriteLongerThanCapacityKeepsTheNewest)
{
    RollingAudioBuffer buffer (30);
    const int capacity = buffer.getCapacityFrames();
    const int frames = capacity * 2 + 777;
    writeRamp (buffer, 0, frames);

    const auto copy = buffer.copyAbsoluteRange (0, frames);
    ASSERT_EQ (copy.getNumSamples(), capacity);
    // With frames = 2·capacity + 777, only the last capacity frames survive, so the copy starts at
    // frame capacity + 777.
    EXPECT_EQ (copy.getSample (0, 0), (float) (frames - capacity));
    EXPECT_EQ (copy.getSample (0, capacity - 1), (float) (frames - 1));
}

TEST (RollingAudioBuffer, PeakBlocksExtendAcrossWrites)
{
    RollingAudioBuffer buffer (60);
    writeConstant (buffer, 0.2f, 0.1f, 100);  // block 0 begins
    // Blocks are 256 frames. Block 0 mixes both writes, giving min -0.3 and max 0.6 over both
    // channels. Block 1 (frames 256..299) holds only the second write's -0.3 and 0.6.
    writeConstant (buffer, -0.3f, 0.6f, 200); // extends block 0 (156 frames), begins block 1 (44 frames)

    std::vector<RollingAudioBuffer::WaveformPeak> peaks;
    // Two columns over 0..512 give one block each.
    buffer.getWaveformPeaks (peaks, 2, 0, 512);
    ASSERT_TRUE (peaks[0].hasData);
    EXPECT_FLOAT_EQ (peaks[0].minimum, -0.3f);
    EXPECT_FLOAT_EQ (peaks[0].maximum, 0.6f);
    ASSERT_TRUE (peaks[1].hasData);
    EXPECT_FLOAT_EQ (peaks[1].minimum, -0.3f);
    EXPECT_FLOAT_EQ (peaks[1].maximum, 0.6f);

    // Only block 0's first write: a fresh view of frames 0..99 alone is not possible
    // (columns cover whole blocks), but block 1 must not contain the first write.
    RollingAudioBuffer second (60);
    writeConstant (second, 0.9f, 0.9f, 256);
    writeConstant (second, 0.1f, 0.1f, 10);
    second.getWaveformPeaks (peaks, 2, 0, 512);
    // Block 1 holds only the 0.1 frames and block 0 only 0.9, so neither level may bleed into the
    // other block's peak.
    EXPECT_FLOAT_EQ (peaks[1].maximum, 0.1f);
    EXPECT_FLOAT_EQ (peaks[0].minimum, 0.9f);
}

TEST (RollingAudioBuffer, ColumnsStartFromUnitRangeAndIgnoreNaN)
{
    struct Case
    {
        float value;
        float expectedMin;
        float expectedMax;
    };
    // Each column starts from minimum 1.0 and maximum -1.0. For a constant 1.5, min(1.0, 1.5)
    // keeps 1.0 and max(-1.0, 1.5) gives 1.5.
    const Case cases[] = {
        { 1.5f, 1.0f, 1.5f },    // all above +1: minimum stays at the column's 1.0
        { -1.5f, -1.5f, -1.0f }, // all below -1: maximum stays at -1.0
        { 0.25f, 0.25f, 0.25f },
    };

    for (const auto& c : cases)
    {
        RollingAudioBuffer buffer (30);
        writeConstant (buffer, c.value, c.value, 512);
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        buffer.getWaveformPeaks (peaks, 1, 0, 512);
        EXPECT_FLOAT_EQ (peaks[0].minimum, c.expectedMin) << c.value;
        EXPECT_FLOAT_EQ (peaks[0].maximum, c.expectedMax) << c.value;
    }

    RollingAudioBuffer buffer (30);
    std::vector<float> samples (300, 0.5f);
    // One NaN lands in block 0 and one in block 1 (frames 256..299). Skipping them leaves block 1
    // at a plain 0.5 for both extremes.
    samples[7] = std::numeric_limits<float>::quiet_NaN();
    samples[260] = std::numeric_limits<float>::quiet_NaN();
    samples[3] = -0.25f;
    const float* channels[] = { samples.data() };
    buffer.write (channels, 1, 300);
    std::vector<RollingAudioBuffer::WaveformPeak> peaks;
    buffer.getWaveformPeaks (peaks, 2, 0, 512);
    EXPECT_FLOAT_EQ (peaks[0].minimum, -0.25f);
    EXPECT_FLOAT_EQ (peaks[0].maximum, 0.5f);
    EXPECT_FLOAT_EQ (peaks[1].minimum, 0.5f);
}

TEST (RollingAudioBuffer, ColumnCountsAndNarrowColumns)
{
    RollingAudioBuffer buffer (30);
    writeConstant (buffer, 0.5f, -0.5f, 10);

    std::vector<RollingAudioBuffer::WaveformPeak> peaks;
    for (int requested : { 0, -3 })
    {
        // A zero or negative column count still yields one column.
        buffer.getWaveformPeaks (peaks, requested, 0, 10);
        EXPECT_EQ (peaks.size(), 1u);
    }

    // 1000 columns over 10 frames: most columns are empty, the rest share block 0.
    buffer.getWaveformPeaks (peaks, 1000, 0, 10);
    ASSERT_EQ (peaks.size(), 1000u);
    int withData = 0;
    for (const auto& p : peaks)
    {
        if (! p.hasData)
            continue;
        ++withData;
        EXPECT_FLOAT_EQ (p.minimum, -0.5f);
        EXPECT_FLOAT_EQ (p.maximum, 0.5f);
    }
    // Column k covers [k·10/1000, (k+1)·10/1000) by integer division, which is non-empty only for
    // k = 99, 199, … 999: ten columns.
    EXPECT_EQ (withData, 10);
}

TEST (RollingAudioBuffer, OverwrittenBlocksNoLongerDescribeOldAudio)
{
    RollingAudioBuffer buffer (30);
    const int capacity = buffer.getCapacityFrames();
    writeConstant (buffer, 0.9f, 0.9f, capacity);
    // The capacity is a whole number of 256-frame blocks (1,440,000 / 256 = 5625), so the 1000 new
    // frames reuse the slots of blocks 0..3.
    writeConstant (buffer, 0.1f, 0.1f, 1000); // takes over the slots of blocks 0..3

    std::vector<RollingAudioBuffer::WaveformPeak> peaks;
    // Blocks 0..3 of the old audio rolled out; the column starting at the oldest frame
    // must not show the new audio's level as if it were old.
    buffer.getWaveformPeaks (peaks, 1, 0, 1024);
    // The oldest held frame is now 1000, so the column reduces to frames 1000..1023 of block 3.
    // Block 3's slot now holds block 5628, so the column must come out empty.
    EXPECT_FALSE (peaks[0].hasData);

    buffer.getWaveformPeaks (peaks, 1, capacity, capacity + 1000);
    ASSERT_TRUE (peaks[0].hasData);
    EXPECT_FLOAT_EQ (peaks[0].maximum, 0.1f);
}

TEST (RollingAudioBuffer, OddLengthsAndOffsetsRoundTrip)
{
    // Writes of odd lengths land at odd ring positions; reads start anywhere.
    RollingAudioBuffer buffer (30);
    const int capacity = buffer.getCapacityFrames();
    int64_t written = 0;
    // The lengths sum to capacity + 1047, so the ring wraps and the oldest 1047 frames roll out.
    for (int length : { 1, 3, 2, 1023, 7, 1, capacity - 5, 11, 4 })
    {
        writeRamp (buffer, written, length);
        written += length;
    }

    const int64_t oldest = written - capacity;
    for (int64_t start : { oldest, oldest + 1, oldest + 2, written - 9, written - 1 })
        for (int length : { 1, 2, 5, 8 })
        {
            const auto copy = buffer.copyAbsoluteRange (start, start + length);
            // Reads that reach past the newest frame are clipped to written - start frames.
            const int expected = (int) std::min<int64_t> (length, written - start);
            ASSERT_EQ (copy.getNumSamples(), expected) << start << "+" << length;
            for (int i = 0; i < expected; ++i)
            {
                EXPECT_EQ (copy.getSample (0, i), (float) (start + i));
                EXPECT_EQ (copy.getSample (1, i), -(float) (start + i));
            }
        }
}

namespace
{
    /** What a quiet buffer must answer, kept the plain way: every block's extremes as
    written, and which blocks the ring still holds. */
    class PeakModel
    {
    public:
        // blockCount is how many peak blocks the ring has slots for; block b shares its slot with
        // block b + blockCount.
        explicit PeakModel (int capacityFrames) : blockCount (capacityFrames / RollingAudioBuffer::framesPerPeakBlock)
        {
        }

        void add (const float* left, const float* right, int numFrames)
        {
            for (int i = 0; i < numFrames; ++i, ++total)
            {
                const auto block = (size_t) (total / RollingAudioBuffer::framesPerPeakBlock);
                // Frames arrive in order, so a new block always appears exactly at the end of the
                // vectors; its first frame seeds the extremes.
                if (block == minima.size())
                {
                    minima.push_back (std::min (left[i], right[i]));
                    maxima.push_back (std::max (left[i], right[i]));
                }
                minima[block] = std::min ({ minima[block], left[i], right[i] });
                maxima[block] = std::max ({ maxima[block], left[i], right[i] });
            }
        }

        /** The column rule written out with divisions, one block at a time. */
        std::vector<RollingAudioBuffer::WaveformPeak> columns (int numColumns, int64_t startFrame, int64_t endFrame,
                                                               int capacityFrames) const
        {
            // This mirrors the buffer: a zero or negative count still gives one column, and an
            // empty or reversed range is widened to one frame.
            const int count = std::max (1, numColumns);
            const int64_t oldest = total - capacityFrames;
            const int64_t span = std::max (endFrame, startFrame + 1) - startFrame;
            const int64_t newestBlock = (total - 1) / RollingAudioBuffer::framesPerPeakBlock;
            std::vector<RollingAudioBuffer::WaveformPeak> result ((size_t) count);

            for (int k = 0; k < count; ++k)
            {
                // Column boundaries come from integer division of k·span, so every frame of the
                // span falls in exactly one column.
                int64_t from = startFrame + (k * span) / count;
                const int64_t to = std::min (startFrame + ((k + 1) * span) / count, total);
                // A column is clipped to frames the ring still holds and never starts below frame
                // 0.
                from = std::max<int64_t> (std::max (from, oldest), 0);
                auto& column = result[(size_t) k];
                if (from >= to)
                    continue;

                for (int64_t b = from / RollingAudioBuffer::framesPerPeakBlock;
                     b <= (to - 1) / RollingAudioBuffer::framesPerPeakBlock; ++b)
                {
                    // Block b has been overwritten once newestBlock reaches b + blockCount. For
                    // example, with newestBlock 5628 and blockCount 5625, blocks 0..3 are skipped.
                    if (b <= newestBlock - blockCount)
                        continue; // its slot holds a newer block by now
                    column.minimum = std::min (column.minimum, minima[(size_t) b]);
                    column.maximum = std::max (column.maximum, maxima[(size_t) b]);
                    column.hasData = true;
                }
            }
            return result;
        }

        // The total counts every frame added, so total - 1 is the newest frame.
        int64_t total = 0;

    private:
        int64_t blockCount;
        std::vector<float> minima, maxima;
    };
} // namespace

TEST (RollingAudioBuffer, ColumnsMatchTheBlockByBlockRule)
{
    // Random writes past two full rings, then random views: wide and narrow columns,
    // ranges reaching before the oldest frame and past the newest, columns that run
    // off the end of the ring into its start, and the totals either side of a block edge.
    std::mt19937 random (20261217);
    for (const int seconds : { 30, 60 })
    {
        RollingAudioBuffer buffer (seconds);
        const int capacity = buffer.getCapacityFrames();
        PeakModel model (capacity);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        std::vector<float> left, right;
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;

        // The stops land mid-block, exactly on a block edge (capacity + 256·9), one frame short of
        // an edge (2·capacity + 255), and past two full rings.
        const int64_t stops[] = { 700, capacity / 2 + 3, capacity + 256 * 9, 2LL * capacity + 255,
                                  2LL * capacity + 256 * 40 };
        for (const int64_t stop : stops)
        {
            while (model.total < stop)
            {
                // Each write is 1 to 3000 frames long, cut short so that it ends exactly at the
                // stop.
                const int length = (int) std::min<int64_t> (1 + (int) (random() % 3000), stop - model.total);
                left.resize ((size_t) length);
                right.resize ((size_t) length);
                // Noise over a rising ramp: a newer block standing in for an old one
                // raises the column's maximum, a missing block changes its extremes.
                for (int i = 0; i < length; ++i)
                {
                    const float ramp = (float) (model.total + i) / (5.0f * (float) capacity);
                    left[(size_t) i] = ramp + 0.25f * sample (random);
                    right[(size_t) i] = -ramp + 0.25f * sample (random);
                }
                const float* channels[] = { left.data(), right.data() };
                buffer.write (channels, 2, length);
                model.add (left.data(), right.data(), length);
            }

            const int64_t total = model.total;
            struct View
            {
                int columns;
                int64_t start;
                int64_t end;
            };
            // The fixed views cover the whole ring, one column, a range 5000 frames past both
            // ends, frame 0 onward, more columns than a second of frames, and a narrow window that
            // ends before the newest frame.
            std::vector<View> views = { { 1160, total - capacity, total },
                                        { 1, total - capacity, total },
                                        { 580, total - capacity - 5000, total + 5000 },
                                        { 3, 0, total },
                                        { 7000, total - 48000, total },
                                        { 1160, total - 1000, total - 10 } };
            for (int i = 0; i < 200; ++i)
            {
                // Random starts run from 2000 before the oldest frame to 2000 past the total;
                // lengths reach down to -100, so some ranges are reversed.
                const int64_t start = total - capacity - 2000 + (int64_t) (random() % (uint32_t) (capacity + 4000));
                const int64_t length = (int64_t) (random() % (uint32_t) (capacity + capacity / 2)) - 100;
                const int columnChoices[] = { 1, 2, 5, 97, 580, 1160, 2500 };
                views.push_back ({ columnChoices[random() % 7], start, start + length });
            }

            for (const auto& view : views)
            {
                buffer.getWaveformPeaks (peaks, view.columns, view.start, view.end);
                const auto expected = model.columns (view.columns, view.start, view.end, capacity);
                ASSERT_EQ (peaks.size(), expected.size());
                for (size_t k = 0; k < expected.size(); ++k)
                {
                    ASSERT_EQ (peaks[k].hasData, expected[k].hasData)
                        << seconds << " s, total " << total << ", view " << view.columns << " x [" << view.start << ", "
                        << view.end << "), column " << k;
                    // Exact equality holds because both sides take the min and max of the same
                    // stored floats, with no arithmetic on them.
                    ASSERT_EQ (peaks[k].minimum, expected[k].minimum) << "column " << k;
                    ASSERT_EQ (peaks[k].maximum, expected[k].maximum) << "column " << k;
                }
            }
        }
    }
}
