/*
 * Turns pointer positions from the drag handle and resize grip into bounds for the top-level
 * window that holds the content component. A move measures the pointer offset from where the X
 * server reports the window, snaps to the work area under the pointer and, after a settle delay,
 * asks WindowMoveCheck whether the window actually moved; a verdict of ignored hands the drag to
 * the window manager. A rescale fixes one axis once the pointer leaves the dead zone, then turns
 * motion along that axis into a clamped scale, keeping the top-left corner and the window's
 * border. beginMove or beginResize must come before the matching continue call, and end() clears
 * both.
 */
#include "view/WindowPlacement.h"

#include "view/SkinScale.h"
#include "view/X11Platform.h"

#include <cmath>

namespace
{
    // Counts from an arbitrary start, so only differences matter, as in the comparison against
    // moveCheckDueMs.
    double nowMilliseconds() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

WindowPlacement::WindowPlacement (juce::Component& contentToPlace) noexcept : content (contentToPlace) {}

juce::Component& WindowPlacement::topLevel() const noexcept { return *content.getTopLevelComponent(); }

void WindowPlacement::syncWithScreen()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& top = topLevel();

    // A window that is not yet on the desktop has no X window to ask about, so there is nothing to
    // sync.
    if (! top.isOnDesktop())
        return;

    if (const auto actual = X11Platform::windowPositionOnScreen (content))
    {
        // The X server reports physical pixels and JUCE bounds are logical, so the position is
        // converted before comparing.
        const auto position = juce::Desktop::getInstance().getDisplays().physicalToLogical (*actual);

        if (position != top.getPosition())
            top.setTopLeftPosition (position);
    }
}

void WindowPlacement::beginMove (juce::Point<int> screenPosition)
{
    JUCE_ASSERT_MESSAGE_THREAD
    moving = true;
    resizing = false;
    moveStartMouse = screenPosition;
    moveStartBounds = topLevel().getBounds();
    // A look still pending from an earlier drag must not fire during this one.
    moveCheckDueMs.reset();

    // The size comes from JUCE, but the position is replaced by the X server's when it answers, so
    // the drag offset starts from where the window really is.
    if (const auto actual = X11Platform::windowPositionOnScreen (content))
        moveStartBounds.setPosition (juce::Desktop::getInstance().getDisplays().physicalToLogical (*actual));

    // Nothing has been requested yet, so a look that runs before the first continueMove compares
    // the start with itself.
    moveRequestedBounds = moveStartBounds;

    // Once the verdict is ignored, every drag goes straight to the window manager and the program
    // never moves the window itself.
    if (moveCheck.verdict() == WindowMoveCheck::Verdict::ignored)
        handOverToWindowManager (screenPosition);
}

void WindowPlacement::continueMove (juce::Point<int> screenPosition)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! moving)
        return;

    // The check looks at the moves asked for so far, before this one is asked for.
    const auto now = nowMilliseconds();
    // The look runs before this motion's request, so moveRequestedBounds still holds the move the
    // window manager has had settleMs to carry out.
    if (moveCheckDueMs.has_value() && now >= *moveCheckDueMs)
    {
        checkMoveHonoured (screenPosition, now);

        // A successful hand-over clears moving, and the window manager then owns the pointer;
        // asking for another move here would fight it.
        if (! moving)
            return; // the window manager has the drag now
    }

    // Example: the window started at (100, 50) with the mouse at (400, 300); the pointer now at
    // (430, 290) gives bounds at (130, 40) with the same size.
    juce::Rectangle<int> bounds (moveStartBounds.getX() + (screenPosition.x - moveStartMouse.x),
                                 moveStartBounds.getY() + (screenPosition.y - moveStartMouse.y),
                                 moveStartBounds.getWidth(), moveStartBounds.getHeight());

    // Snapping uses the display under the pointer, not the one under the window; when no display
    // is found, the bounds stay unsnapped.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPosition))
        bounds = snapToArea (bounds, display->userArea);

    topLevel().setBounds (bounds);
    moveRequestedBounds = bounds;

    // Only one look is pending at a time; it is scheduled settleMs from now when the total
    // distance from the start first becomes large enough to tell.
    if (! moveCheckDueMs.has_value() && moveCheck.worthChecking (moveStartBounds.getPosition(), bounds.getPosition()))
        moveCheckDueMs = now + WindowMoveCheck::settleMs;
}

void WindowPlacement::checkMoveHonoured (juce::Point<int> screenPosition, double nowMs)
{
    // Cleared first, so a look that gets no X position simply ends, and only a later far-enough
    // move schedules another.
    moveCheckDueMs.reset();
    const auto actual = X11Platform::windowPositionOnScreen (content);

    if (! actual.has_value())
        return;

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // judge compares physical pixels, the units windowPositionOnScreen returns, so the start and
    // requested positions are converted to match.
    const auto verdict = moveCheck.judge (displays.logicalToPhysical (moveStartBounds.getPosition()),
                                          displays.logicalToPhysical (moveRequestedBounds.getPosition()), *actual);

    // honoured leaves nothing pending; unknown schedules another look after settleMs.
    if (verdict == WindowMoveCheck::Verdict::ignored)
        handOverToWindowManager (screenPosition);
    else if (verdict == WindowMoveCheck::Verdict::unknown)
        moveCheckDueMs = nowMs + WindowMoveCheck::settleMs;
}

void WindowPlacement::handOverToWindowManager (juce::Point<int> screenPosition)
{
    const auto pointer = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPosition);

    // When the message cannot be sent, moving stays true and the program keeps moving the window
    // itself.
    if (X11Platform::beginWindowManagerMove (content, pointer, moveButton))
        moving = false;
}

void WindowPlacement::beginResize (juce::Point<int> screenPosition, juce::Point<int> designSize,
                                   SkinResizeLimits limits)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& top = topLevel();
    resizing = true;
    moving = false;
    resizeStartMouse = screenPosition;
    resizeStartBounds = top.getBounds();
    // The border the top-level window adds around the content; it is added back to every new
    // content size so the border stays the same.
    windowChrome = { top.getWidth() - content.getWidth(), top.getHeight() - content.getHeight() };
    resizeDesignSize = designSize;
    resizeLimits = limits;
    // The start scale is the content width over the design width, and jmax guards against a zero
    // design width. Example: content 600 wide and design 400 wide give 1.5.
    resizeStartScale = (float) content.getWidth() / (float) juce::jmax (1, designSize.x);
    resizeScale = resizeStartScale;
    resizeAxis = ResizeAxis::undecided;
}

void WindowPlacement::continueResize (juce::Point<int> screenPosition)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! resizing)
        return;

    const auto delta = screenPosition - resizeStartMouse;

    if (resizeAxis == ResizeAxis::undecided)
    {
        resizeAxis = axisFor (delta);

        // Inside the dead zone the axis stays open and the window is left untouched.
        if (resizeAxis == ResizeAxis::undecided)
            return;
    }

    // Example: start 1.5, design (400, 300) and a horizontal delta of +40 give 1.5 + 40/400 = 1.6,
    // before clamping.
    resizeScale = resizedScale (resizeStartScale, delta, resizeAxis, resizeDesignSize, resizeLimits);
    const auto size = SkinScale::scaledSize (resizeDesignSize, resizeScale);

    // The top-left corner stays where it was at the press; only the width and height change.
    topLevel().setBounds (resizeStartBounds.getX(), resizeStartBounds.getY(), size.x + windowChrome.x,
                          size.y + windowChrome.y);
}

void WindowPlacement::end() noexcept
{
    moving = false;
    resizing = false;
    // Clearing the due time keeps a look scheduled during this drag from firing in the next one.
    moveCheckDueMs.reset();
}

juce::Point<int> WindowPlacement::pointerOnScreen (const juce::MouseEvent& event)
{
    // With an X display the server's pointer position is used, because the event's screen position
    // is based on JUCE's possibly stale window position.
    return X11Platform::hasDisplay() ? juce::Desktop::getMousePosition() : event.getScreenPosition();
}

juce::Rectangle<int> WindowPlacement::snapToArea (juce::Rectangle<int> bounds, juce::Rectangle<int> area) noexcept
{
    auto x = bounds.getX();
    auto y = bounds.getY();
    const auto width = bounds.getWidth();
    const auto height = bounds.getHeight();

    const auto dLeft = std::abs (x - area.getX());
    const auto dRight = std::abs (x + width - area.getRight());
    // Each axis snaps on its own, and the nearer edge wins; a tie goes to the left edge. Example:
    // area x 0..1920, window x 10, width 300: dLeft is 10 and dRight is 1610, so x becomes 0.
    if (dLeft < edgeSnapDistance || dRight < edgeSnapDistance)
        x = dLeft <= dRight ? area.getX() : area.getRight() - width;

    const auto dTop = std::abs (y - area.getY());
    const auto dBottom = std::abs (y + height - area.getBottom());
    // The same rule applies vertically, with a tie going to the top edge.
    if (dTop < edgeSnapDistance || dBottom < edgeSnapDistance)
        y = dTop <= dBottom ? area.getY() : area.getBottom() - height;

    return { x, y, width, height };
}

WindowPlacement::ResizeAxis WindowPlacement::axisFor (juce::Point<int> delta) noexcept
{
    // The axis stays undecided only while both motions are inside the dead zone. Example: delta
    // (3, -5) decides vertical, because 5 >= 4 and 5 > 3.
    if (std::abs (delta.x) < resizeDeadZone && std::abs (delta.y) < resizeDeadZone)
        return ResizeAxis::undecided;

    return std::abs (delta.x) >= std::abs (delta.y) ? ResizeAxis::horizontal : ResizeAxis::vertical;
}

float WindowPlacement::resizedScale (float startScale, juce::Point<int> delta, ResizeAxis axis,
                                     juce::Point<int> designSize, SkinResizeLimits limits) noexcept
{
    float scale = startScale;

    if (axis == ResizeAxis::horizontal)
        scale += (float) delta.x / (float) juce::jmax (1, designSize.x);
    else if (axis == ResizeAxis::vertical)
        scale += (float) delta.y / (float) juce::jmax (1, designSize.y);

    // The axis only chooses which motion counts; an undecided axis returns startScale, which is
    // still clamped.
    return juce::jlimit (limits.minimumScale, limits.maximumScale, scale);
}
