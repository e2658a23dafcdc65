// The loudness line of the waveform view's selection: measured in the background once the
// selection settles, shown in the readout before the length, kept for that selection.

#include "support/ViewTestSupport.h"
#include "tools/SelectionLoudness.h"
#include "view/ReplayWaveformComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr int64_t capacity = 2880000;
    constexpr int64_t tenSeconds = 480000;

    struct LoudnessReadout : public ::testing::Test
    {
        BackgroundWork work;
        std::unique_ptr<AudioCaptureEngine> engine = viewtest::makeEngine();
        std::unique_ptr<ReplayWaveformComponent> view;

        void SetUp() override
        {
            // A 1 kHz tone at -23 dBFS whose level drops by 20 dB halfway through the minute.
            viewtest::feed (*engine, capacity,
                            [] (int64_t frame, int)
                            {
                                const double level = frame < capacity / 2 ? 0.0707946 : 0.00707946;
                                return (float) (level
                                                * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0
                                                            * (double) frame / 48000.0));
                            });
            view = std::make_unique<ReplayWaveformComponent> (*engine, work);
            view->setSize (1000, 100);
        }

        void TearDown() override
        {
            view.reset();
            work.finish();
        }

        void select (int64_t start, int64_t end)
        {
            view->selection.setRange (start, end);
            view->selection.active = true;
            view->refreshFromCapture();
        }

        bool measured() const { return view->getSelectionDescription().contains ("LUFS"); }

        juce::String expectedLine (int64_t start, int64_t end) const
        {
            return SelectionLoudness::describe (SelectionLoudness::measure (engine->getAudioRange (start, end)));
        }
    };
} // namespace

TEST_F (LoudnessReadout, TheLineComesBeforeTheLengthOnceMeasured)
{
    select (tenSeconds, 2 * tenSeconds);
    EXPECT_EQ (view->getSelectionDescription(), "10.00s - 20.00s   10.00s") << "not measured yet";

    ASSERT_TRUE (viewtest::pumpUntil ([this] { return measured(); }));
    EXPECT_EQ (view->getSelectionDescription(),
               "10.00s - 20.00s   " + expectedLine (tenSeconds, 2 * tenSeconds) + "   10.00s");
    EXPECT_TRUE (view->getSelectionDescription().contains ("-23.0 LUFS  -23.0 dBTP"))
        << view->getSelectionDescription();
}

TEST_F (LoudnessReadout, EachSelectionGetsItsOwnLineAndAKeptOneIsNotMeasuredAgain)
{
    select (tenSeconds, 2 * tenSeconds);
    ASSERT_TRUE (viewtest::pumpUntil ([this] { return measured(); }));

    // The same selection again: nothing to measure (its line stays through every refresh,
    // and the view's own work queue never sees a measurement).
    view->refreshFromCapture();
    EXPECT_TRUE (measured());
    EXPECT_EQ (work.activeJobs(), 0);

    // The quieter second half: the old line is not shown for it, its own comes.
    select (4 * tenSeconds, 5 * tenSeconds);
    EXPECT_FALSE (measured()) << view->getSelectionDescription();
    ASSERT_TRUE (viewtest::pumpUntil ([this] { return measured(); }));
    EXPECT_TRUE (view->getSelectionDescription().contains ("-43.0 LUFS")) << view->getSelectionDescription();

    // Under one gating block the line says so.
    select (tenSeconds, tenSeconds + 4800);
    ASSERT_TRUE (viewtest::pumpUntil ([this] { return measured(); }));
    EXPECT_TRUE (view->getSelectionDescription().contains (SelectionLoudness::tooShortText))
        << view->getSelectionDescription();
}
