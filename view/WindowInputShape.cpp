/*
 * Keeps the native window's input region and outline in step with the hosted skin. Skin and
 * content notices only mark the region stale and post one coalesced async update. A new native
 * window or a press cancels any pending update and runs one at once. update() refreshes the
 * outline first. For a per-pixel skin it then rebuilds the banded region only when it is stale or
 * the window is new, and sends the region when it differs or must be re-applied. Other skins get
 * the whole window's input back.
 */
#include "view/WindowInputShape.h"

#include "view/WindowClickThrough.h"
#include "view/X11Platform.h"

WindowInputShape::WindowInputShape (juce::Component& contentToShape, InteractiveTest isInteractiveAt)
    : content (contentToShape), isInteractive (std::move (isInteractiveAt))
{
}

// Drops any posted rebuild before this object goes.
WindowInputShape::~WindowInputShape() { cancelPendingUpdate(); }

void WindowInputShape::skinChanged (bool perPixelSkin)
{
    JUCE_ASSERT_MESSAGE_THREAD
    outline.invalidate();
    perPixel = perPixelSkin;
    regionStale = true;
    triggerAsyncUpdate();
}

void WindowInputShape::contentChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD
    regionStale = true;
    triggerAsyncUpdate();
}

void WindowInputShape::nativeWindowChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD
    cancelPendingUpdate();
    // Runs at once; a changed id makes update() treat the window as new and rebuild and send the
    // region.
    update (false);
}

void WindowInputShape::pressed()
{
    JUCE_ASSERT_MESSAGE_THREAD
    cancelPendingUpdate();
    // Forces the region to be sent again, even when it equals the one already applied.
    update (true);
}

void WindowInputShape::restoreWholeWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    cancelPendingUpdate();
    WindowClickThrough::setIgnoresMouseEvents (content, false);
    inputCut = false;
    // Clearing the applied state and marking it stale makes the next update rebuild and send the
    // region from scratch.
    appliedRegion.clear();
    regionStale = true;
}

void WindowInputShape::handleAsyncUpdate() { update (false); }

void WindowInputShape::update (bool reapply)
{
    const auto windowId = X11Platform::nativeWindowId (content);
    const bool newWindow = windowId != appliedWindowId;
    appliedWindowId = windowId;

    if (windowId == 0)
    {
        // With no window nothing is applied, and the stale mark makes the first real window
        // rebuild the region.
        inputCut = false;
        appliedRegion.clear();
        regionStale = true;
        return;
    }

    // The shape is the painted pixels alone: the skin paints its whole grip, so a grip area
    // forced into the shape would show as a black square.
    outline.update (content, perPixel);

    if (perPixel)
    {
        // Asking the host about every pixel is the costly part: only after a change.
        const bool changed = regionStale || newWindow;
        // Otherwise the last applied rectangles are reused without calling the host's test on
        // every pixel.
        auto region = changed ? inputRectanglesInWindow() : appliedRegion;
        regionStale = false;

        // A failed send leaves inputCut false, so the next update tries again.
        if (newWindow || reapply || ! inputCut || region != appliedRegion)
            inputCut = X11Platform::setInputRegion (content, region);

        appliedRegion = std::move (region);
        return;
    }

    // Input is only restored when it may have been cut, or on a new window whose region is
    // unknown.
    if (newWindow || inputCut)
        WindowClickThrough::setIgnoresMouseEvents (content, false);

    inputCut = false;
    appliedRegion.clear();
}

std::vector<juce::Rectangle<int>> WindowInputShape::inputRectanglesInWindow() const
{
    auto* window = content.getTopLevelComponent();
    auto bands = interactiveBands (content.getLocalBounds(), isInteractive);
    // Bands are in content coordinates. They are moved by the content's origin in the top-level
    // window, scaled to physical pixels and rounded outward, e.g. x 3 width 5 at scale 1.5 covers
    // 4.5 to 12, giving x 4 width 8.
    const auto offset = window->getLocalPoint (&content, juce::Point<int>());
    auto* peer = window->getPeer();
    const auto physicalScale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;

    for (auto& band : bands)
        band = (band + offset)
                   .toFloat()
                   .transformedBy (juce::AffineTransform::scale (physicalScale))
                   .getSmallestIntegerContainer();

    return bands;
}

std::vector<juce::Rectangle<int>> WindowInputShape::interactiveBands (juce::Rectangle<int> area,
                                                                      const InteractiveTest& isInteractiveAt)
{
    std::vector<juce::Rectangle<int>> bands;
    std::vector<juce::Range<int>> previousRuns, runs;
    size_t previousBandStart = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        runs.clear();
        // Each row is scanned one column past its right edge, where inside is forced false, so a
        // run reaching the edge still closes.
        int runStart = -1;

        for (int x = area.getX(); x <= area.getRight(); ++x)
        {
            const bool inside = x < area.getRight() && isInteractiveAt ({ x, y });

            if (inside && runStart < 0)
                runStart = x;
            else if (! inside && runStart >= 0)
            {
                // Runs are half open: columns 2, 3 and 4 inside give the range 2 to 5.
                runs.emplace_back (runStart, x);
                runStart = -1;
            }
        }

        // Only an identical, non-empty run list extends the bands. Rows 0 and 1 both with run 2 to
        // 5 give one rectangle at y 0 with height 2. An empty row breaks the band, so the next row
        // starts new rectangles.
        if (! runs.empty() && runs == previousRuns)
        {
            // The same runs as the row above: that band grows by one row.
            for (auto index = previousBandStart; index < bands.size(); ++index)
                bands[index].setHeight (bands[index].getHeight() + 1);
        }
        else
        {
            // The bands from here to the end belong to this row, so a later matching row grows
            // exactly these.
            previousBandStart = bands.size();

            for (const auto& run : runs)
                bands.emplace_back (run.getStart(), y, run.getLength(), 1);
        }

        std::swap (previousRuns, runs);
    }

    return bands;
}
