// The mark store and the saved-span store: frame bookkeeping on the rolling buffer.

#include "capture/MarkStore.h"
#include "capture/RollingAudioBuffer.h"
#include "capture/SavedRegionStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Frames per second of the rolling buffer, so rate frames stand for one second of audio.
    constexpr int rate = RollingAudioBuffer::sampleRate;

    /** Appends `frames` frames of `value` to the buffer. */
    void append (RollingAudioBuffer& buffer, int frames, float value)
    {
        // The same sample vector serves as both channels, so the left and right channels stay
        // identical.
        std::vector<float> samples ((size_t) frames, value);
        const float* channels[] = { samples.data(), samples.data() };
        buffer.write (channels, 2, frames);
    }
}

// A mark taken at getTotalFramesWritten() names the first frame not yet written: after 48 000 + 4
// 800 frames at 48 kHz, frame markFrame - 1 is the last 0.5 sample and markFrame is the first
// silent one.
TEST (MarkStore, AMarkDroppedAtTheFrameCountStaysOnTheAudioItMarksAsTheBufferMovesOn)
{
    RollingAudioBuffer buffer (RollingAudioBuffer::defaultDurationSeconds);
    MarkStore marks;

    append (buffer, rate, 0.0f);
    append (buffer, rate / 10, 0.5f); // the marked sound ends here
    // The mark keeps the absolute frame it was given; 1000 is its wall-clock value in milliseconds
    // and plays no part here.
    const auto& mark = marks.add (buffer.getTotalFramesWritten(), 1000, "end of sound");
    const int64_t markFrame = mark.frame;
    append (buffer, 5 * rate, 0.0f);

    ASSERT_EQ (marks.all().size(), 1u);
    EXPECT_EQ (marks.all()[0].frame, markFrame);
    // copyAbsoluteRange works on absolute frame numbers, so markFrame - 2 .. markFrame + 2 gives
    // four frames whose index 1 is markFrame - 1 and index 2 is markFrame.
    const auto around = buffer.copyAbsoluteRange (markFrame - 2, markFrame + 2);
    ASSERT_EQ (around.getNumSamples(), 4);
    EXPECT_EQ (around.getSample (0, 1), 0.5f) << "the frame before the mark is the sound's last";
    EXPECT_EQ (around.getSample (0, 2), 0.0f) << "the frame at the mark is the first after it";
}

// oldest() is the first frame the buffer still holds: total written minus capacity, and never
// below 0 while the buffer is filling.
TEST (MarkStore, MarksLeaveWithTheirAudioAfterTheBufferLength)
{
    RollingAudioBuffer buffer (RollingAudioBuffer::defaultDurationSeconds);
    MarkStore marks;
    const auto oldest = [&buffer]
    { return std::max<int64_t> (0, buffer.getTotalFramesWritten() - buffer.getCapacityFrames()); };

    append (buffer, rate, 0.0f);
    marks.add (buffer.getTotalFramesWritten(), 1, "first");
    append (buffer, 10 * rate, 0.0f);
    marks.add (buffer.getTotalFramesWritten(), 2, "second");

    // After these 50 seconds, 61 seconds have been written; the next single frame is what moves
    // the oldest held frame past the first mark.
    for (int second = 0; second < 50; ++second)
        append (buffer, rate, 0.0f);
    EXPECT_FALSE (marks.forgetBefore (oldest())) << "60 s after the first mark it is still held";
    EXPECT_EQ (marks.all().size(), 2u);

    append (buffer, 1, 0.0f);
    // forgetBefore reports whether it dropped anything, and drops only marks whose frame the
    // buffer no longer holds.
    EXPECT_TRUE (marks.forgetBefore (oldest()));
    ASSERT_EQ (marks.all().size(), 1u);
    EXPECT_EQ (marks.all()[0].label, "second");

    // Ten more seconds move the oldest held frame past the second mark at 11 seconds, so the store
    // ends empty and newest() has no value.
    append (buffer, 10 * rate, 0.0f);
    marks.forgetBefore (oldest());
    EXPECT_TRUE (marks.all().empty());
    EXPECT_FALSE (marks.newest().has_value());
}

// Marks are added out of frame order: the store keeps them sorted by frame, and two marks on the
// same frame keep the order in which they were added.
TEST (MarkStore, KeepsFrameOrderAndAnswersRangesWithOffsetsAndLabels)
{
    MarkStore marks;
    marks.add (3000, 30, "c");
    marks.add (1000, 10, "a");
    marks.add (2000, 20, {});
    marks.add (2000, 21, "b"); // same frame: after the earlier one

    // newest() is the mark with the highest frame, "c" at 3000, not the one added last.
    ASSERT_EQ (marks.newest()->label, "c");

    struct Case
    {
        int64_t start, end;
        std::vector<int64_t> offsets;
        juce::StringArray labels;
    };
    // marksIn gives offsets from `start`, includes `start` and excludes `end`: with 1001..2001,
    // both marks at 2000 have offset 999, and an empty range gives nothing.
    const Case cases[] = {
        { 0, 10000, { 1000, 2000, 2000, 3000 }, { "a", "", "b", "c" } },
        { 1000, 3000, { 0, 1000, 1000 }, { "a", "", "b" } }, // start inclusive, end exclusive
        { 1001, 2001, { 999, 999 }, { "", "b" } },
        { 3001, 5000, {}, {} },
        { 2000, 2000, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + ".." + juce::String (c.end));
        const auto inside = marks.marksIn (c.start, c.end);
        ASSERT_EQ (inside.size(), c.offsets.size());
        for (size_t i = 0; i < inside.size(); ++i)
        {
            EXPECT_EQ (inside[i].offsetFrames, c.offsets[i]);
            EXPECT_EQ (inside[i].label, c.labels[(int) i]);
        }
    }
    // A marksIn result also carries the wall-clock value given to add: the mark at frame 1000 was
    // added with 10.
    EXPECT_EQ (marks.marksIn (0, 1001)[0].wallClockMs, 10);
}

// Adding maximumMarks + 1 marks at frames 0, 1, 2 and so on drops the oldest one, so the store is
// back at its limit and begins at frame 1.
TEST (MarkStore, ForgetsTheOldestBeyondItsCapacity)
{
    MarkStore marks;
    for (size_t i = 0; i <= MarkStore::maximumMarks; ++i)
        marks.add ((int64_t) i, 0, {});
    EXPECT_EQ (marks.all().size(), MarkStore::maximumMarks);
    EXPECT_EQ (marks.all().front().frame, 1);
}

// Spans are half-open [start, end): touching spans merge, so 150..300 joins both 100..200 and
// 300..400, and an empty span is ignored. forgetBefore drops a span that ends at the oldest frame
// and cuts one that extends past it. For forget steps, b is not used.
TEST (SavedRegionStore, MergesOverlapsCutsAtTheOldestFrameAndForgetsWhatLeft)
{
    struct Step
    {
        enum Kind
        {
            add,
            forget
        } kind;
        int64_t a, b;
        std::vector<SavedRegionStore::Span> expected;
    };
    const Step steps[] = {
        { Step::add, 100, 200, { { 100, 200 } } },
        { Step::add, 300, 400, { { 100, 200 }, { 300, 400 } } },
        { Step::add, 50, 60, { { 50, 60 }, { 100, 200 }, { 300, 400 } } },
        { Step::add, 150, 300, { { 50, 60 }, { 100, 400 } } }, // bridges two, touching the second
        { Step::add, 500, 500, { { 50, 60 }, { 100, 400 } } }, // empty: ignored
        { Step::add, 200, 250, { { 50, 60 }, { 100, 400 } } }, // saved twice: still one span
        { Step::forget, 60, 0, { { 100, 400 } } },             // ended at the oldest frame: gone
        { Step::forget, 250, 0, { { 250, 400 } } },            // cut at the oldest frame
        { Step::forget, 400, 0, {} },
    };
    SavedRegionStore store;
    int index = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE ("step " + std::to_string (index++));
        if (step.kind == Step::add)
            store.add (step.a, step.b);
        else
            store.forgetBefore (step.a);
        // The whole list is compared after each step, so the order of spans and the result of each
        // merge are both checked.
        EXPECT_EQ (store.all(), step.expected);
    }
    // When nothing is left, forgetBefore returns false because nothing changed.
    EXPECT_FALSE (store.forgetBefore (1000)) << "nothing left to forget";
}
