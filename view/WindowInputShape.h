#pragma once

#include "view/SkinWindowShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

/**
    Which parts of the native window take the mouse, and the window's outline, for the skin
    a component hosts.

    With a skin that hit-tests per pixel, the window's input region is cut to the parts the
    host calls interactive (rows of runs, merged into bands), so the X server itself sends
    clicks on every other pixel to the windows beneath: nothing has to watch the pointer. A
    press keeps the pointer (the X server's implicit grab) until the button goes up, wherever
    the pointer goes meanwhile. Any other skin keeps the whole window. The outline
    (SkinWindowShape) is kept alongside.

    Both are brought up to date only when something happened: the skin, the layout or the
    visible controls changed (coalesced into one rebuild on the message loop), JUCE made a
    new native window, or the user pressed on the window (the frame a window manager put
    around it, and whether a compositor runs, are looked at again then). None of this makes a
    round trip on JUCE's display connection; see X11Platform.

    Message thread only. A rebuild after a change asks the host about every pixel of the
    window once and allocates the runs; applying them is two requests to the X server.
*/
class WindowInputShape : private juce::AsyncUpdater
{
public:
    /** True when the host takes the mouse at this point (content coordinates). */
    using InteractiveTest = std::function<bool (juce::Point<int>)>;

    /** `content` must outlive this. */
    WindowInputShape (juce::Component& content, InteractiveTest isInteractiveAt);
    ~WindowInputShape() override;

    /** A new skin; `perPixelSkin` says whether it hit-tests per pixel (and has a transparent
        background). Rebuilt on the message loop. */
    void skinChanged (bool perPixelSkin);
    /** The layout, the size or the visible controls changed. Rebuilt on the message loop. */
    void contentChanged();
    /** JUCE made a new native window (or took it away): everything is set again, now. */
    void nativeWindowChanged();
    /** A press on the window (from its mouse handler): the frame and the compositor are
        looked at again, now. */
    void pressed();
    /** Gives the window its whole input region back (before the host goes). */
    void restoreWholeWindow();

    /** True while the window's input region is cut to the interactive parts. */
    bool isInputCut() const noexcept { return inputCut; }
    /** True while the window is cut to the skin's outline. */
    bool isOutlineCut() const noexcept { return outline.isShaped(); }

    /** Rows of runs of the points in `area` for which `isInteractiveAt` answers true, rows
        with the same runs merged into one band: rectangles ordered by y, then x, as the X
        shape extension's YX-banded order wants them. Calls the test once per point. */
    static std::vector<juce::Rectangle<int>> interactiveBands (juce::Rectangle<int> area,
                                                               const InteractiveTest& isInteractiveAt);

private:
    void handleAsyncUpdate() override;
    void update (bool reapply);
    std::vector<juce::Rectangle<int>> inputRectanglesInWindow() const;

    juce::Component& content;
    InteractiveTest isInteractive;
    SkinWindowShape outline;
    bool perPixel = false;
    bool inputCut = false;
    bool regionStale = true;
    std::uint64_t appliedWindowId = 0;
    std::vector<juce::Rectangle<int>> appliedRegion;

    JUCE_DECLARE_NON_COPYABLE (WindowInputShape)
};
