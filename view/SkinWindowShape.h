#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/**
    Gives the native window the outline of a skin with a transparent background when no
    compositor blends transparent pixels (the X server would show them black): the
    window's bounding shape is cut to the painted pixels whose alpha is at least 128, so
    the window really has the skin's outline and clicks on the cut-away parts reach the
    windows beneath. With a compositor, or for a skin without per-pixel transparency, the
    window keeps its full rectangle.

    The host calls update() when something happened to the window (its size, its native
    window or the skin changed, or the user pressed on it), never on a timer; each call
    looks whether a compositor runs (one round trip on X11Platform's private connection,
    so it is safe outside JUCE's event handling) and rebuilds the shape when the window's
    size, its native window, the skin or the compositor changed. Message thread only. A
    rebuild paints the window into an image and sends one shape request (about a
    millisecond or two; it allocates).
*/
class SkinWindowShape
{
public:
    /** Calls between compositor checks: every call looks (calls come only when something
        happened to the window). */
    static constexpr int compositorPollInterval = 1;

    /** Brings the shape of the window holding `content` up to date. `keepInside` (in
        content coordinates) stays inside the shape even where nothing is painted, so a
        thinly drawn handle there can still be grabbed. */
    void update (juce::Component& content, bool skinHasTransparentBackground, juce::Rectangle<int> keepInside = {});

    /** The skin changed: rebuild on the next update even at the same size. */
    void invalidate() noexcept { shapeIsCurrent = false; }

    /** True while the window is cut to a skin's outline. */
    bool isShaped() const noexcept { return shaped; }

private:
    void applyShape (juce::Component& window);

    std::uint64_t lastWindowId = 0;
    juce::Rectangle<int> lastSize;
    juce::Rectangle<int> keptArea; // in window coordinates
    bool compositorRunning = false;
    int callsUntilCompositorCheck = 0;
    bool shaped = false;
    bool shapeIsCurrent = false;
};
