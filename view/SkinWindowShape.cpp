#include "view/SkinWindowShape.h"

#include "view/X11Platform.h"

void SkinWindowShape::update (juce::Component& content, bool skinHasTransparentBackground)
{
    auto* window = content.getTopLevelComponent();
    const auto windowId = window != nullptr ? X11Platform::nativeWindowId (*window) : 0;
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

    if (--callsUntilCompositorCheck <= 0)
    {
        compositorRunning = X11Platform::isCompositorRunning();
        callsUntilCompositorCheck = compositorPollInterval;
    }

    const bool wantShape = skinHasTransparentBackground && ! compositorRunning;
    const auto size = window->getLocalBounds();
    if (size != lastSize)
        shapeIsCurrent = false;
    lastSize = size;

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
    const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, physicalScale);
    shaped = X11Platform::setBoundingShapeFromAlpha (window, picture);
    shapeIsCurrent = shaped;
}
