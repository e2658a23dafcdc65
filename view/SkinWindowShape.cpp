/*
 * Keeps an X11 bounding shape in step with a skin. update() finds the top-level window's native
 * id, resets its state when that id changes, polls the compositor on a countdown, and marks the
 * shape stale when the window size or the kept area moved. applyShape() snapshots the window at
 * physical scale, paints the kept area opaque, and hands the picture's alpha to X11Platform.
 */
#include "view/SkinWindowShape.h"

#include "view/X11Platform.h"

void SkinWindowShape::update (juce::Component& content, bool skinHasTransparentBackground,
                              juce::Rectangle<int> keepInside)
{
    auto* window = content.getTopLevelComponent();
    const auto windowId = window != nullptr ? X11Platform::nativeWindowId (*window) : 0;
    // A component without a peer or native id can't be shaped, so all state is reset and the next
    // real window starts unshaped.
    if (windowId == 0)
    {
        lastWindowId = 0;
        shaped = false;
        shapeIsCurrent = false;
        return;
    }

    if (windowId != lastWindowId)
    {
        // A new native window starts unshaped.
        lastWindowId = windowId;
        shaped = false;
        shapeIsCurrent = false;
        callsUntilCompositorCheck = 0;
    }

    // The countdown is zero for a new window, so its first call always polls; with
    // compositorPollInterval at 1, every call polls.
    if (--callsUntilCompositorCheck <= 0)
    {
        compositorRunning = X11Platform::isCompositorRunning();
        callsUntilCompositorCheck = compositorPollInterval;
    }

    const bool wantShape = skinHasTransparentBackground && ! compositorRunning;
    const auto size = window->getLocalBounds();
    // Converted into window coordinates so it is compared and painted in the same space as the
    // snapshot.
    const auto kept = keepInside.isEmpty() ? juce::Rectangle<int>() : window->getLocalArea (&content, keepInside);
    if (size != lastSize || kept != keptArea)
        shapeIsCurrent = false;
    lastSize = size;
    keptArea = kept;

    if (wantShape)
    {
        if (! shaped || ! shapeIsCurrent)
            applyShape (*window);
        return;
    }

    if (shaped)
        X11Platform::clearBoundingShape (*window);
    shaped = false;
    shapeIsCurrent = true;
}

void SkinWindowShape::applyShape (juce::Component& window)
{
    auto* peer = window.getPeer();
    const auto physicalScale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;
    auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, physicalScale);
    if (! keptArea.isEmpty())
    {
        juce::Graphics g (picture);
        g.setColour (juce::Colours::black);
        // Opaque black makes every pixel of the kept area count as painted, so it stays in the
        // shape. keptArea is in logical pixels and is scaled to the snapshot, e.g. x 10 at scale
        // 1.5 becomes 15.
        g.fillRect ((keptArea.toFloat() * physicalScale).getSmallestIntegerContainer());
    }
    // A failed request leaves shaped false, so the next update tries again.
    shaped = X11Platform::setBoundingShapeFromAlpha (window, picture);
    shapeIsCurrent = shaped;
}
