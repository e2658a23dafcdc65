#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The short-lived message the main component draws over skins that do not paint the
    status text themselves: what the user's last action did ("WAV READY", "SNAP ON") or why
    it failed ("SELECT AUDIO FIRST", an export error), as one upper-case line on a small dark
    rounded plate. A result stays 2.5 s, an error 6 s or until the user's next action; the
    steady states (listening, paused, a selection's description) are not shown. While
    capture has failed its error is shown whenever no newer message is.

    Message thread only. show(), dismissErrors() and update() do not paint; they answer
    whether what is shown changed, so the host can repaint the plate's area. paint() may
    allocate (text layout).
*/
class StatusMessagePlate
{
public:
    enum class Kind
    {
        steady, // not shown
        result, // shown for resultMilliseconds
        error   // shown for errorMilliseconds, or until the next user action
    };

    static constexpr double resultMilliseconds = 2500.0;
    static constexpr double errorMilliseconds = 6000.0;
    /** The smallest text height drawn, in window pixels. */
    static constexpr float minimumTextHeight = 9.0f;
    /** The text height at the skin's full size, in design pixels. */
    static constexpr float designTextHeight = 18.0f;

    /** What kind of status text this is: the steady states, a known result, else an error. */
    static Kind kindOf (const juce::String& statusText);

    /** A new status text at time `nowMs` (milliseconds on any steady clock). */
    bool show (const juce::String& statusText, double nowMs);
    /** The capture error that stays shown while capture has failed; empty when it runs. */
    bool setLastingError (const juce::String& text);
    /** The user pressed a key or a button: an error shown so far goes. */
    bool dismissErrors();
    /** Drops a message whose time is up. */
    bool update (double nowMs);

    /** The upper-case text shown now, or empty. */
    juce::String visibleText() const;
    bool isShowingError() const;

    /** The plate's rectangle for the visible text, centred in `area` and kept inside
        `limits` (both in window pixels), at window scale `scale`; empty when nothing shows. */
    juce::Rectangle<int> plateBounds (juce::Rectangle<int> area, juce::Rectangle<int> limits, float scale) const;
    void paint (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int> limits, float scale) const;

private:
    static float textHeightFor (float scale) noexcept;
    static juce::Font fontFor (float scale);

    juce::String message;
    Kind messageKind = Kind::steady;
    double messageEndsMs = 0.0;
    juce::String lastingError;
};
