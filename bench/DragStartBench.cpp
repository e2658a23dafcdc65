// How long a drag-out takes to reach the drop target, and how long the message thread is held
// while it starts, for 10, 30 and 60 s selections:
//   press-to-enter   from the press on the selection (mouseDown, then the first mouseDrag that
//                    starts the drag) to the XdndEnter arriving at a drop target under the pointer
//   drag-event       how long the mouseDrag call that starts the drag kept the message thread
// A waveform view with the program's own XDND source and a scripted drop target sit on a
// private X server; the pointer rests over the target, so the drag's first message goes to it
// at once, and the drop (no button is held) follows on the drag's next tick. Each size is
// dragged several times; the medians are printed.
//
//   DragStartBench
// ORVELLE_BENCH_DRAGS sets the number of drags per size.

#include "support/MessagePump.h"
#include "support/ViewTestSupport.h"
#include "support/XdndTestTarget.h"
#include "support/XvfbServer.h"
#include "tools/AudioFileExporter.h"
#include "view/ReplayWaveformComponent.h"
#include "view/XdndFileDragSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int framesPerSecond = 48000;
    constexpr int bufferedSeconds = 60;
    constexpr int defaultDrags = 9;
    constexpr int dragEndTimeoutMs = 10000;
    constexpr int enterTimeoutMs = 5000;
    constexpr int settleMs = 300;
    constexpr int pressY = 50;
    constexpr int dragDistance = 10;
    const int selectionSeconds[] = { 10, 30, 60 };
    const juce::Rectangle<int> targetArea { 700, 400, 300, 200 };

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    int dragsPerSize()
    {
        const char* text = std::getenv ("ORVELLE_BENCH_DRAGS");
        return text != nullptr && std::atoi (text) > 0 ? std::atoi (text) : defaultDrags;
    }

    bool movePointerTo (juce::Point<int> where)
    {
        juce::ChildProcess xdotool;
        return xdotool.start ("xdotool mousemove " + juce::String (where.x) + " " + juce::String (where.y))
            && xdotool.waitForProcessToFinish (enterTimeoutMs);
    }

    struct Timing
    {
        double pressToEnterMs = -1.0;
        double dragEventMs = -1.0;
    };

    /** One drag of the selection onto a fresh target; no timing when it did not arrive. */
    Timing dragOnce (ReplayWaveformComponent& view, juce::StringArray& statuses, int64_t start, int64_t end)
    {
        XdndTestTarget target (targetArea, {});
        if (! target.isOpen() || ! movePointerTo (targetArea.getCentre()))
            return {};

        pumpMessagesFor (settleMs);
        const int x = (view.frameToX (start) + view.frameToX (end)) / 2;
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const int before = statuses.size();

        Timing timing;
        const auto pressed = Clock::now();
        view.mouseDown (viewtest::mouseEventAt (view, x, pressY, left));
        const auto dragged = Clock::now();
        view.mouseDrag (viewtest::mouseEventAt (view, x + dragDistance, pressY, left));
        timing.dragEventMs = millisecondsSince (dragged);

        const auto entered = [&target]
        {
            target.pump();
            return target.record().enterVersion != 0;
        };
        while (! entered() && millisecondsSince (pressed) < enterTimeoutMs)
            pumpMessagesFor (0);
        if (target.record().enterVersion != 0)
            timing.pressToEnterMs = millisecondsSince (pressed);

        pumpMessagesUntil (
            [&]
            {
                target.pump();
                return statuses.size() > before
                    && (statuses.strings.getLast() == "WAV READY" || statuses.strings.getLast() == "DROP NOT TAKEN");
            },
            dragEndTimeoutMs);
        view.mouseUp (viewtest::mouseEventAt (view, x + dragDistance, pressY, {}));
        return timing;
    }
} // namespace

int main()
{
    XvfbServer xServer;
    if (! xServer.isRunning())
    {
        std::fprintf (stderr, "DragStartBench: no private X server (Xvfb) could start.\n");
        return 1;
    }

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto engine = viewtest::makeEngine();
        viewtest::feedConstant (*engine, (int64_t) (bufferedSeconds + 1) * framesPerSecond, 0.3f);

        ReplayWaveformComponent view (*engine);
        juce::StringArray statuses;
        view.onStatusMessage = [&statuses] (const juce::String& text) { statuses.add (text); };
        view.setExternalFileDragSource (std::make_unique<XdndFileDragSource>());
        view.setBounds (100, 100, 580, 109);
        view.addToDesktop (0);
        view.setVisible (true);
        pumpMessagesFor (settleMs);

        std::printf ("%-10s %8s %22s %18s\n", "selection", "drags", "press-to-enter median", "drag-event median");
        for (const int seconds : selectionSeconds)
        {
            const auto end = engine->getTotalFramesWritten();
            const auto start = end - (int64_t) seconds * framesPerSecond;
            std::vector<double> toEnter, dragEvent;

            for (int i = 0; i < dragsPerSize(); ++i)
            {
                view.selection.setRange (start, end);
                const auto timing = dragOnce (view, statuses, start, end);
                if (timing.pressToEnterMs < 0.0)
                {
                    ++failures;
                    continue;
                }
                toEnter.push_back (timing.pressToEnterMs);
                dragEvent.push_back (timing.dragEventMs);
            }

            std::printf ("%-10s %8d %19.1f ms %15.1f ms\n", (juce::String (seconds) + " s").toRawUTF8(),
                         (int) toEnter.size(), median (toEnter), median (dragEvent));
        }

        view.removeFromDesktop();
        AudioFileExporter::cleanupTemporaryFiles();
    }

    if (failures > 0)
        std::fprintf (stderr, "DragStartBench: %d drags never reached the target.\n", failures);
    return failures == 0 ? 0 : 1;
}
