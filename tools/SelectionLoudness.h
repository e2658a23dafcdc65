#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/**
    The loudness line of a selection: its integrated loudness (ITU-R BS.1770 with the
    EBU R128 gates, by libebur128) and its true peak (TruePeakNormalizer's 16-times
    oversampling), as "-23.0 LUFS  -3.1 dBTP".

    Stateless: any thread, several calls at once. measure allocates (libebur128's state,
    the oversampling filters) and may use helper threads for long audio; describe only
    builds the text.
*/
class SelectionLoudness
{
public:
    /** Below one gating block (400 ms) BS.1770 gives no integrated loudness. */
    static constexpr int minimumFrames = 19200;

    static const char* const tooShortText; // "TOO SHORT FOR LUFS"
    static const char* const silentText;   // "SILENT: -inf LUFS"

    struct Measurement
    {
        bool tooShort = false;
        /** Empty for silence (every gating block below the absolute gate). */
        std::optional<double> integratedLufs;
        /** Empty for silence. */
        std::optional<double> truePeakDecibels;
    };

    /** Measures two-channel (or one-channel) audio at 48 kHz. Any thread; allocates. */
    static Measurement measure (const juce::AudioBuffer<float>& audio);

    /** "-23.0 LUFS  -3.1 dBTP", "TOO SHORT FOR LUFS  -3.1 dBTP" or "SILENT: -inf LUFS".
        Any thread; allocates the text. */
    static juce::String describe (const Measurement& measurement);

    SelectionLoudness() = delete;
};
