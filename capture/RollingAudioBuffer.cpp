#include "capture/RollingAudioBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
    constexpr int acceptedDurations[] = { 30, 60, 180 };
    constexpr float largestFinite = std::numeric_limits<float>::max();

    struct Extremes
    {
        float minimum = largestFinite;
        float maximum = -largestFinite;
    };

    /** Folds samples into the extremes; a NaN sample leaves them unchanged. */
    inline void foldExtremes (Extremes& e, const float* data, int count) noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        if (count >= 8)
        {
            // min(x, acc) returns acc when x is NaN, which is the rule we want.
            auto lo0 = _mm_set1_ps (e.minimum), lo1 = lo0;
            auto hi0 = _mm_set1_ps (e.maximum), hi1 = hi0;

            for (; i + 8 <= count; i += 8)
            {
                const auto a = _mm_loadu_ps (data + i);
                const auto b = _mm_loadu_ps (data + i + 4);
                lo0 = _mm_min_ps (a, lo0);
                lo1 = _mm_min_ps (b, lo1);
                hi0 = _mm_max_ps (a, hi0);
                hi1 = _mm_max_ps (b, hi1);
            }

            alignas (16) float lo[4], hi[4];
            _mm_store_ps (lo, _mm_min_ps (lo0, lo1));
            _mm_store_ps (hi, _mm_max_ps (hi0, hi1));
            e.minimum = std::min ({ lo[0], lo[1], lo[2], lo[3] });
            e.maximum = std::max ({ hi[0], hi[1], hi[2], hi[3] });
        }
#endif
        for (; i < count; ++i)
        {
            const float x = data[i];
            if (x < e.minimum)
                e.minimum = x;
            if (x > e.maximum)
                e.maximum = x;
        }
    }

    // Sample cells hold two consecutive frames of one channel each (even frame in the low
    // half), so writes and reads move 64 bits per relaxed atomic access.
    using Cell = RollingAudioBuffer::SampleCell;
    static_assert (std::atomic<Cell>::is_always_lock_free, "sample cells must be lock-free");

    inline Cell pack (const float* pair) noexcept
    {
        Cell cell;
        std::memcpy (&cell, pair, sizeof (cell));
        return cell;
    }

    inline Cell withHalf (Cell cell, int half, float value) noexcept
    {
        float pair[2];
        std::memcpy (pair, &cell, sizeof (pair));
        pair[half] = value;
        return pack (pair);
    }

    /** Producer: stores `count` samples at ring index `index` of one channel's cells. The
    producer is the only writer, so a half cell is completed by load-modify-store. */
    inline void storeRun (std::atomic<Cell>* cells, int index, const float* source, int count) noexcept
    {
        if (count <= 0)
            return;

        if ((index & 1) != 0)
        {
            auto& cell = cells[index / 2];
            cell.store (withHalf (cell.load (std::memory_order_relaxed), 1, *source), std::memory_order_relaxed);
            ++index, ++source, --count;
        }

        std::atomic<Cell>* destination = cells + index / 2;
        const int pairs = count / 2;
        for (int i = 0; i < pairs; ++i)
            destination[i].store (pack (source + 2 * i), std::memory_order_relaxed);

        if ((count & 1) != 0)
        {
            auto& cell = destination[pairs];
            cell.store (withHalf (cell.load (std::memory_order_relaxed), 0, source[count - 1]),
                        std::memory_order_relaxed);
        }
    }

    /** Reader: loads `count` samples from ring index `index` of one channel's cells. */
    inline void loadRun (float* destination, const std::atomic<Cell>* cells, int index, int count) noexcept
    {
        if (count <= 0)
            return;

        if ((index & 1) != 0)
        {
            const Cell cell = cells[index / 2].load (std::memory_order_relaxed);
            float pair[2];
            std::memcpy (pair, &cell, sizeof (pair));
            *destination++ = pair[1];
            ++index, --count;
        }

        const std::atomic<Cell>* source = cells + index / 2;
        const int pairs = count / 2;
        for (int i = 0; i < pairs; ++i)
        {
            const Cell cell = source[i].load (std::memory_order_relaxed);
            std::memcpy (destination + 2 * i, &cell, sizeof (cell));
        }

        if ((count & 1) != 0)
        {
            const Cell cell = source[pairs].load (std::memory_order_relaxed);
            float pair[2];
            std::memcpy (pair, &cell, sizeof (pair));
            destination[count - 1] = pair[0];
        }
    }

    /** A block's extremes as one 64-bit cell: the minimum in the low half and the negated
    maximum in the high half, so one load gives a consistent pair and one packed
    minimum folds both into a column. */
    inline RollingAudioBuffer::SampleCell packExtremes (float minimum, float maximum) noexcept
    {
        const float pair[2] = { minimum, -maximum };
        return pack (pair);
    }

    inline void unpackExtremes (RollingAudioBuffer::SampleCell cell, float& minimum, float& maximum) noexcept
    {
        float pair[2];
        std::memcpy (pair, &cell, sizeof (pair));
        minimum = pair[0];
        maximum = -pair[1];
    }

    /** Producer: lowers the stored minimum and raises the stored maximum where the run demands. */
    void widenExtremes (std::atomic<RollingAudioBuffer::SampleCell>& cell, float minimum, float maximum) noexcept
    {
        auto current = cell.load (std::memory_order_relaxed);
        for (;;)
        {
            float storedMinimum, storedMaximum;
            unpackExtremes (current, storedMinimum, storedMaximum);
            if (storedMinimum <= minimum && storedMaximum >= maximum)
                return;

            const auto widened = packExtremes (std::min (storedMinimum, minimum), std::max (storedMaximum, maximum));
            if (cell.compare_exchange_weak (current, widened, std::memory_order_release, std::memory_order_relaxed))
                return;
        }
    }
    /** Folds packed block extremes into one column: lane 0 holds the minimum, lane 1 the
    negated maximum, so one packed minimum per block does both. Two blocks at a time
    fill all four lanes. */
    class ColumnAccumulator
    {
    public:
#if defined(__SSE2__)
        void fold (RollingAudioBuffer::SampleCell cell) noexcept
        {
            folded = _mm_min_ps (folded, _mm_castsi128_ps (_mm_set_epi64x ((long long) neutralCell, (long long) cell)));
        }

        void fold (RollingAudioBuffer::SampleCell first, RollingAudioBuffer::SampleCell second) noexcept
        {
            folded = _mm_min_ps (folded, _mm_castsi128_ps (_mm_set_epi64x ((long long) second, (long long) first)));
        }

        float minimum() const noexcept { return _mm_cvtss_f32 (lanes()); }
        float maximum() const noexcept
        {
            const auto both = lanes();
            return -_mm_cvtss_f32 (_mm_shuffle_ps (both, both, _MM_SHUFFLE (1, 1, 1, 1)));
        }

    private:
        static constexpr RollingAudioBuffer::SampleCell neutralCell = 0x3f8000003f800000ull; // { 1.0f, 1.0f }

        __m128 lanes() const noexcept { return _mm_min_ps (folded, _mm_movehl_ps (folded, folded)); }

        __m128 folded = _mm_set1_ps (1.0f);
#else
        void fold (RollingAudioBuffer::SampleCell cell) noexcept
        {
            float low, high;
            unpackExtremes (cell, low, high);
            lowest = std::min (lowest, low);
            highest = std::max (highest, high);
        }

        void fold (RollingAudioBuffer::SampleCell first, RollingAudioBuffer::SampleCell second) noexcept
        {
            fold (first);
            fold (second);
        }

        float minimum() const noexcept { return lowest; }
        float maximum() const noexcept { return highest; }

    private:
        float lowest = 1.0f, highest = -1.0f;
#endif
    };

    /** Reader: folds `count` consecutive extremes cells. Acquire loads, so index checks
    made after them see at least the slot states these values came from. A minimum
    may take a value twice, so an odd count ends on a pair overlapping the last one:
    columns of 2n and 2n + 1 blocks then run the same number of loop passes, which
    keeps the loop's exit predictable from column to column. */
    inline void foldCells (ColumnAccumulator& column, const std::atomic<RollingAudioBuffer::SampleCell>* cells,
                           int64_t count) noexcept
    {
        if (count < 2)
        {
            if (count == 1)
                column.fold (cells[0].load (std::memory_order_acquire));
            return;
        }

        for (int64_t i = 0; i + 2 <= count; i += 2)
            column.fold (cells[i].load (std::memory_order_acquire), cells[i + 1].load (std::memory_order_acquire));
        column.fold (cells[count - 2].load (std::memory_order_acquire),
                     cells[count - 1].load (std::memory_order_acquire));
    }

    /** `count` zero cells from the system allocator: a ring this large comes as fresh
    zero pages that nobody has touched yet (all-zero bits are a zero atomic cell). */
    std::atomic<RollingAudioBuffer::SampleCell>* allocateZeroCells (size_t count)
    {
        void* memory = std::calloc (count, sizeof (std::atomic<RollingAudioBuffer::SampleCell>));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<std::atomic<RollingAudioBuffer::SampleCell>*> (memory);
    }
} // namespace

void RollingAudioBuffer::FreeCells::operator() (std::atomic<SampleCell>* cells) const noexcept { std::free (cells); }

RollingAudioBuffer::RollingAudioBuffer (int durationSeconds) { setDurationSeconds (durationSeconds); }

void RollingAudioBuffer::setDurationSeconds (int seconds)
{
    const bool accepted = std::find (std::begin (acceptedDurations), std::end (acceptedDurations), seconds)
        != std::end (acceptedDurations);
    const int duration = accepted ? seconds : defaultDurationSeconds;

    const int newCapacity = duration * sampleRate;
    const int newBlockCount = newCapacity / framesPerPeakBlock + (newCapacity % framesPerPeakBlock != 0 ? 1 : 0);

    const size_t cellsPerChannel = ((size_t) newCapacity + 1) / 2;
    std::unique_ptr<std::atomic<SampleCell>[], FreeCells> newSamples (allocateZeroCells (cellsPerChannel * 2));
    auto newExtremes = std::make_unique<std::atomic<SampleCell>[]> ((size_t) newBlockCount);
    auto newIndex = std::make_unique<std::atomic<int64_t>[]> ((size_t) newBlockCount);

    for (int i = 0; i < newBlockCount; ++i)
    {
        newExtremes[(size_t) i].store (packExtremes (0.0f, 0.0f), std::memory_order_relaxed);
        newIndex[(size_t) i].store (-1, std::memory_order_relaxed);
    }

    samples = std::move (newSamples);
    blockExtremes = std::move (newExtremes);
    blockIndex = std::move (newIndex);
    capacityFrames = newCapacity;
    cellsPerChannelCount = cellsPerChannel;
    blockCount = newBlockCount;
    writePosition = 0;
    totalFramesWritten.store (0, std::memory_order_release);
}

void RollingAudioBuffer::mapAllPages() const noexcept
{
#if defined(MADV_POPULATE_WRITE)
    const auto pageSize = (uintptr_t) sysconf (_SC_PAGESIZE);
    const auto begin = reinterpret_cast<uintptr_t> (samples.get());
    const auto end = begin + cellsPerChannelCount * 2 * sizeof (SampleCell);
    const auto firstWholePage = (begin + pageSize - 1) & ~(pageSize - 1);

    // Fills in page tables as a write would, without writing: safe beside the producer.
    // A system without it (EINVAL) maps the pages as they are first written instead.
    if (end > firstWholePage)
        madvise (reinterpret_cast<void*> (firstWholePage), end - firstWholePage, MADV_POPULATE_WRITE);
#endif
}

void RollingAudioBuffer::write (const float* const* channels, int numChannels, int numFrames) noexcept
{
    if (channels == nullptr || numChannels <= 0 || numFrames <= 0)
        return;

    const int64_t firstFrame = totalFramesWritten.load (std::memory_order_relaxed);
    const float* left = channels[0];
    const float* right = channels[std::min (numChannels, 2) - 1];

    if (left == nullptr || right == nullptr)
        return;

    // Block by block, so each block's extremes are folded while its samples are
    // still on their way to memory. A block never straddles the ring's end (the
    // capacity is a whole number of blocks), but a run stops there all the same.
    int position = writePosition;
    int64_t frame = firstFrame;
    int done = 0;

    while (done < numFrames)
    {
        const int toBlockEnd = framesPerPeakBlock - (int) (frame % framesPerPeakBlock);
        const int run = std::min ({ toBlockEnd, capacityFrames - position, numFrames - done });
        storeRun (samples.get(), position, left + done, run);
        storeRun (samples.get() + cellsPerChannelCount, position, right + done, run);
        updatePeakBlock (frame / framesPerPeakBlock, left + done, right + done, run);

        position += run;
        if (position == capacityFrames)
            position = 0;
        frame += run;
        done += run;
    }

    writePosition = position;
    totalFramesWritten.fetch_add (numFrames, std::memory_order_release);
}

void RollingAudioBuffer::updatePeakBlock (int64_t block, const float* left, const float* right, int run) noexcept
{
    Extremes extremes;
    foldExtremes (extremes, left, run);
    foldExtremes (extremes, right, run);

    const auto slot = (size_t) (block % blockCount);

    if (blockIndex[slot].load (std::memory_order_relaxed) == block)
    {
        widenExtremes (blockExtremes[slot], extremes.minimum, extremes.maximum);
    }
    else
    {
        // Extremes are stored with release (as the widening above does), so a reader
        // that loads them and then finds the slot's index unchanged knows they are
        // the block it asked for.
        blockIndex[slot].store (-1, std::memory_order_relaxed);
        blockExtremes[slot].store (packExtremes (extremes.minimum, extremes.maximum), std::memory_order_release);
        blockIndex[slot].store (block, std::memory_order_release);
    }
}

juce::AudioBuffer<float> RollingAudioBuffer::copyAbsoluteRange (int64_t startFrame, int64_t endFrame) const
{
    const int64_t total = totalFramesWritten.load (std::memory_order_acquire);
    const int64_t oldest = std::max<int64_t> (0, total - capacityFrames);
    const int64_t start = std::clamp (startFrame, oldest, total);
    const int64_t count = endFrame < start ? 0 : std::min (endFrame, total) - start;

    juce::AudioBuffer<float> result (2, (int) count);
    if (count == 0)
        return result;

    const int index = (int) (start % capacityFrames);
    const int firstRun = (int) std::min<int64_t> (capacityFrames - index, count);
    const int secondRun = (int) count - firstRun;

    for (int channel = 0; channel < 2; ++channel)
    {
        const std::atomic<SampleCell>* ring = samples.get() + (size_t) channel * cellsPerChannelCount;
        float* destination = result.getWritePointer (channel);
        loadRun (destination, ring, index, firstRun);
        loadRun (destination + firstRun, ring, 0, secondRun);
    }

    return result;
}

void RollingAudioBuffer::getWaveformPeaks (std::vector<WaveformPeak>& out, int numColumns, int64_t startFrame,
                                           int64_t endFrame) const
{
    const int columns = std::max (1, numColumns);
    out.resize ((size_t) columns);

    const int64_t total = totalFramesWritten.load (std::memory_order_acquire);
    const int64_t oldest = total - capacityFrames;
    const int64_t span = std::max (endFrame, startFrame + 1) - startFrame;

    // Column k covers [startFrame + k * span / columns, startFrame + (k + 1) * span / columns).
    // The boundaries advance by a whole step plus a carried remainder, so the loop needs
    // no division per column.
    const int64_t step = span / columns;
    const int64_t stepRemainder = span % columns;
    int64_t boundary = startFrame;
    int64_t boundaryRemainder = 0;

    // Columns only move forward, so a block's slot is its number minus the first block
    // number of the ring lap it falls in, tracked as the columns advance.
    const int64_t slots = blockCount;
    int64_t lapStart = -1;
    const std::atomic<int64_t>* const indices = blockIndex.get();
    const std::atomic<SampleCell>* const extremes = blockExtremes.get();
    WaveformPeak* const columnOut = out.data();

    for (int k = 0; k < columns; ++k)
    {
        const int64_t from = std::max<int64_t> (std::max (boundary, oldest), 0);
        boundary += step;
        boundaryRemainder += stepRemainder;
        const int64_t carry = boundaryRemainder >= columns ? 1 : 0;
        boundary += carry;
        boundaryRemainder -= carry * columns;
        const int64_t to = std::min (boundary, total);

        if (from >= to)
        {
            columnOut[k] = WaveformPeak {};
            continue;
        }

        // Both are non-negative here, so the divisions are plain shifts.
        const auto firstBlock = (int64_t) ((uint64_t) from / framesPerPeakBlock);
        const auto lastBlock = (int64_t) ((uint64_t) (to - 1) / framesPerPeakBlock);

        if (firstBlock - lapStart >= slots || lapStart < 0)
            lapStart = firstBlock - firstBlock % slots;

        const int64_t firstSlot = firstBlock - lapStart;
        const int64_t count = lastBlock - firstBlock + 1;

        // The producer replaces slots in block order, so while the first block is still
        // held, every later block up to one that was already held is too: check the last
        // block before reading and the first one after, and the blocks between need no
        // check of their own.
        if (count >= 2 && firstSlot + count <= slots
            && indices[firstSlot + count - 1].load (std::memory_order_acquire) == lastBlock)
        {
            ColumnAccumulator column;
            foldCells (column, extremes + firstSlot, count);

            if (indices[firstSlot].load (std::memory_order_acquire) == firstBlock)
            {
                columnOut[k] = WaveformPeak { column.minimum(), column.maximum(), true };
                continue;
            }
        }

        columnOut[k] = summariseHeldBlocks (firstBlock, firstSlot, count);
    }
}

RollingAudioBuffer::WaveformPeak RollingAudioBuffer::summariseHeldBlocks (int64_t firstBlock, int64_t firstSlot,
                                                                          int64_t count) const noexcept
{
    const int64_t slots = blockCount;
    const std::atomic<int64_t>* const indices = blockIndex.get();
    const std::atomic<SampleCell>* const extremes = blockExtremes.get();

    // The column runs off the end of the ring into its start: the same first-and-last
    // check as for a column in one piece.
    const int64_t firstRun = std::min (count, slots - firstSlot);
    if (firstRun < count && count <= slots
        && indices[count - firstRun - 1].load (std::memory_order_acquire) == firstBlock + count - 1)
    {
        ColumnAccumulator column;
        foldCells (column, extremes + firstSlot, firstRun);
        foldCells (column, extremes, count - firstRun);

        if (indices[firstSlot].load (std::memory_order_acquire) == firstBlock)
            return { column.minimum(), column.maximum(), true };
    }

    // A block rolled out or is being replaced: only slots that still hold the block
    // asked for count, before and after their extremes are read (the producer may take
    // a slot over between the check and the read; the second check sees that).
    ColumnAccumulator column;
    bool any = false;
    int64_t slot = firstSlot;

    for (int64_t block = firstBlock; block < firstBlock + count; ++block)
    {
        if (indices[slot].load (std::memory_order_acquire) == block)
        {
            const auto cell = extremes[slot].load (std::memory_order_acquire);
            if (indices[slot].load (std::memory_order_acquire) == block)
            {
                column.fold (cell);
                any = true;
            }
        }
        slot = slot + 1 == slots ? 0 : slot + 1;
    }

    return { column.minimum(), column.maximum(), any };
}
