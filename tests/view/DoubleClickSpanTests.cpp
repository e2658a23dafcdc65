// Which span a double-click between marks selects.

#include "view/DoubleClickSpan.h"

#include <gtest/gtest.h>

TEST (DoubleClickSpan, ChoosesTheSpanBetweenTheMarksAroundTheClickWhileAMarkIsInView)
{
    using Span = DoubleClickSpan::Span;
    // Builds one mark per frame with the other two fields zero and empty; only the frame varies
    // between cases.
    const auto marksAt = [] (std::vector<int64_t> frames)
    {
        std::vector<MarkStore::Mark> marks;
        for (auto frame : frames)
            marks.push_back ({ frame, 0, {} });
        return marks;
    };

    // The buffer holds [1000, 10000); the plot shows [4000, 10000] unless a case says otherwise.
    struct Case
    {
        const char* what;
        std::vector<int64_t> marks;
        int64_t click;
        int64_t windowStart;
        std::optional<Span> expected;
    };
    // The last argument is oldest stored frame, newest frame, view start, view end. A span needs
    // some mark inside the view. A missing mark on either side of the click is replaced by that
    // end of the buffer, and a mark before the oldest stored frame is ignored.
    const Case cases[] = {
        { "between two marks", { 5000, 7000 }, 6000, 4000, Span { 5000, 7000 } },
        { "after the last mark: up to the newest frame", { 5000, 7000 }, 8000, 4000, Span { 7000, 10000 } },
        { "before the first mark: from the oldest frame", { 5000, 7000 }, 4500, 4000, Span { 1000, 5000 } },
        { "on a mark: the span it starts", { 5000, 7000 }, 5000, 4000, Span { 5000, 7000 } },
        { "the first mark off screen still bounds", { 3000, 7000 }, 4500, 4000, Span { 3000, 7000 } },
        { "no mark in view: the sound under the pointer", { 2000 }, 6000, 4000, std::nullopt },
        { "no marks at all", {}, 6000, 4000, std::nullopt },
        { "a mark that has left the buffer counts for nothing", { 500 }, 6000, 0, std::nullopt },
        { "outside the stored audio", { 5000 }, 10000, 4000, std::nullopt },
        { "three marks, the middle span", { 5000, 6000, 9000 }, 6500, 4000, Span { 6000, 9000 } },
    };
    // Each case gets a fresh mark list from marksAt, so no case depends on another.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto span =
            DoubleClickSpan::betweenMarks (marksAt (c.marks), c.click, { 1000, 10000, c.windowStart, 10000 });
        // Comparing optionals checks both whether a span was chosen and its start and end.
        EXPECT_EQ (span, c.expected);
    }
}
