#include "view/SelectionLoudnessLine.h"
#include "tools/SelectionLoudness.h"

#include <atomic>
#include <optional>

/** What the jobs share with the line: the wanted range's number (read on the workers) and,
    on the message thread, the range asked for, its text and the owner while it exists. */
struct SelectionLoudnessLine::Shared
{
    std::atomic<uint64_t> wanted { 0 };
    std::optional<Range> range;
    juce::String text;
    SelectionLoudnessLine* owner = nullptr;
};

SelectionLoudnessLine::SelectionLoudnessLine() : shared (std::make_shared<Shared>()) { shared->owner = this; }

SelectionLoudnessLine::~SelectionLoudnessLine()
{
    shared->owner = nullptr;
    shared->wanted.fetch_add (1); // a job not yet reading gives up
}

void SelectionLoudnessLine::request (const Range& range, AudioReader readAudio)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (shared->range.has_value() && *shared->range == range)
        return;

    shared->range = range;
    shared->text.clear();
    const auto number = shared->wanted.fetch_add (1) + 1;

    auto job = [state = shared, number, readAudio] (const std::atomic<bool>& stop) -> BackgroundWork::Completion
    {
        if (stop.load() || state->wanted.load() != number)
            return {};

        const auto text = SelectionLoudness::describe (SelectionLoudness::measure (readAudio()));
        return [state, number, text]
        {
            if (state->wanted.load() != number)
                return;

            state->text = text;
            if (state->owner != nullptr && state->owner->onMeasured)
                state->owner->onMeasured();
        };
    };

    if (! work.post (std::move (job)))
        shared->range.reset(); // asked again on the next change
}

juce::String SelectionLoudnessLine::textFor (const Range& range) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return shared->range.has_value() && *shared->range == range ? shared->text : juce::String();
}
