#pragma once

#include "tools/BackgroundWork.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

/**
    The loudness line of the current selection ("-23.0 LUFS  -3.1 dBTP"), measured as a
    job of a BackgroundWork of its own when the selection settles and kept for that
    selection, so a selection measured once is not measured again while it stays. (Its own
    worker: a measurement never waits behind an export or a drag file, nor holds one up.)

    Message thread only (the measuring runs on the worker, its result comes back on the
    message thread while this object exists). request() allocates and locks (it posts); the
    destructor waits for a measurement under way.
*/
class SelectionLoudnessLine
{
public:
    /** The selection a line belongs to. */
    struct Range
    {
        int64_t startFrame = 0;
        int64_t endFrame = 0;
        bool normalized = false;

        bool operator== (const Range& other) const noexcept
        {
            return startFrame == other.startFrame && endFrame == other.endFrame && normalized == other.normalized;
        }
    };

    /** Reads the range's audio on the worker; an empty buffer when it is gone. */
    using AudioReader = std::function<juce::AudioBuffer<float>()>;

    SelectionLoudnessLine();
    ~SelectionLoudnessLine();

    /** Starts measuring `range` unless it is the range measured or being measured. A
        measurement of an older range still under way gives up before it reads. */
    void request (const Range& range, AudioReader readAudio);

    /** The line of `range`; empty until it is measured (and for any other range). */
    juce::String textFor (const Range& range) const;

    /** Called after a new line arrives. */
    std::function<void()> onMeasured;

private:
    struct Shared;

    std::shared_ptr<Shared> shared;
    BackgroundWork work { 1 };

    JUCE_DECLARE_NON_COPYABLE (SelectionLoudnessLine)
};
