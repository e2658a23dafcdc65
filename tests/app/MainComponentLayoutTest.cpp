/*
 * Exercises how MainComponent sizes, lays out, hit-tests and moves its window, with hosts built
 * from test skin recipes through makeHost so each case can change a skin's layout, per-pixel shape
 * or controls. Scaling is read off the host's bounds. Each skin starts at half its design size. A
 * skin switch carries the current scale over, clamped between one third and one, and rounds halves
 * to the even neighbour. The waveform view keeps its selection, zoom and tools across a switch.
 * Layout checks compare child bounds with design rectangles times the scale and check the child
 * order, while the window tests drive resizing and edge snapping directly.
 */
#include "AppTestSupport.h"

#include "skins/SkinRegistry.h"

#include <gtest/gtest.h>

namespace
{
    // Returns a default TestSkinRecipe; the tests use it for SkinId::punkDog, and with it the host
    // starts at 580 x 238.
    TestSkinRecipe punkDogLikeRecipe() { return {}; }

    // Builds a host showing `start` whose skin factory knows only the given recipes, so a switch
    // to a skin with no recipe makes nothing.
    std::unique_ptr<MainComponent> makeHost (SkinId start,
                                             std::vector<TestSkinRecipe> recipes = { kalLikeRecipe(),
                                                                                     punkDogLikeRecipe() })
    {
        return std::make_unique<MainComponent> (start, StubCapture::running(),
                                                makeTestSkinFactory (std::move (recipes)));
    }
} // namespace

// Halves go to the even integer in both signs (-1.5 to -2, -0.5 to 0), while other fractions round
// to the nearest, as 108.4 to 108 and 108.6 to 109 show.
TEST (MainComponentScaling, RoundsHalvesToTheEvenNeighbour)
{
    const struct
    {
        float value;
        int expected;
    } cases[] = {
        { 0.5f, 0 },  { 1.5f, 2 },   { 2.5f, 2 },         { 163.5f, 164 }, { 237.5f, 238 },
        { -0.5f, 0 }, { -1.5f, -2 }, { 386.66666f, 387 }, { 108.4f, 108 }, { 108.6f, 109 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MainComponent::roundHalfToEven (c.value), c.expected) << c.value;
}

// Both start at width 580, half of the 1160-wide design used in the resize test; 238 is half of
// 475, with 237.5 rounded to the even 238.
TEST (MainComponentScaling, StartsEachSkinAtItsInitialScale)
{
    EXPECT_EQ (makeHost (SkinId::kal)->getBounds(), juce::Rectangle<int> (0, 0, 580, 109));
    EXPECT_EQ (makeHost (SkinId::punkDog)->getBounds(), juce::Rectangle<int> (0, 0, 580, 238));

    // The real KAL skin from the registry gives the same size.
    MainComponent real (SkinId::kal, StubCapture::running(), SkinRegistry::create);
    EXPECT_EQ (real.getWidth(), 580);
    EXPECT_EQ (real.getHeight(), 109);
}

TEST (MainComponentScaling, SkinSwitchCarriesTheScaleAndClampsIt)
{
    // Each case sizes the host at `width`, so the scale is width / 1160, and then switches skin:
    // 1392 / 1160 = 1.2 clamps to 1.0, giving 1160 x 475, and 200 / 1160 is raised to a third,
    // giving 386.67 x 158.33, rounded to 387 x 158.
    const struct
    {
        int width;
        SkinId from, to;
        juce::Rectangle<int> expected;
    } cases[] = {
        { 870, SkinId::punkDog, SkinId::kal, { 0, 0, 870, 164 } },   // 163.5 goes to 164
        { 580, SkinId::kal, SkinId::punkDog, { 0, 0, 580, 238 } },   // 237.5 goes to 238
        { 1392, SkinId::kal, SkinId::punkDog, { 0, 0, 1160, 475 } }, // scale 1.2 clamps to 1.0
        { 200, SkinId::kal, SkinId::punkDog, { 0, 0, 387, 158 } },   // below a third clamps up
    };

    for (const auto& c : cases)
    {
        auto host = makeHost (c.from);
        // The height of 100 plays no part: every expected size follows from the width alone.
        host->setSize (c.width, 100);
        host->setSkin (c.to);
        EXPECT_EQ (host->getBounds(), c.expected) << c.width;
        EXPECT_EQ (host->getCurrentSkinId(), c.to);
    }
}

TEST (MainComponentScaling, SwitchingToTheShownSkinOrAnUnknownOneChangesNothing)
{
    auto kal = kalLikeRecipe();
    auto host = makeHost (SkinId::kal, { kal, punkDogLikeRecipe() });
    // layoutCalls is read through a pointer, so `kal` sees the relayout count of the recipe the
    // host was given.
    const auto layoutsBefore = *kal.layoutCalls;
    const auto* skinBefore = host->getSkin();

    host->setSkin (SkinId::kal);
    EXPECT_EQ (*kal.layoutCalls, layoutsBefore) << "no relayout for the skin already shown";
    EXPECT_EQ (host->getSkin(), skinBefore);

    host->setSkin (SkinId::wuxiaBlade); // the factory makes nothing for it
    EXPECT_EQ (host->getCurrentSkinId(), SkinId::kal);
    EXPECT_EQ (host->getSkin(), skinBefore);
    EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (0, 0, 580, 109));
}

TEST (MainComponentScaling, SkinSwitchKeepsSelectionZoomAndTools)
{
    auto host = makeHost (SkinId::kal);
    auto& view = host->getWaveformView();
    feedTone (host->getCaptureEngine(), 3.0);

    view.selection.setRange (1000, 50000);
    view.cycleHorizontalZoom();
    view.toggleOnsetSnap();
    // The frame count shows that the switch neither restarts capture nor feeds it.
    const auto framesBefore = host->getCaptureEngine().getTotalFramesWritten();

    host->setSkin (SkinId::punkDog);

    EXPECT_TRUE (view.selection.hasSelection());
    EXPECT_EQ (view.selection.startFrame, 1000);
    EXPECT_EQ (view.selection.endFrame, 50000);
    EXPECT_EQ (view.getZoomFactor(), 3);
    EXPECT_TRUE (view.isSnapEnabled());
    EXPECT_TRUE (view.featureControlsEnabled);
    EXPECT_EQ (host->getCaptureEngine().getTotalFramesWritten(), framesBefore);
}

TEST (MainComponentScaling, FeatureControlsFollowTheShownSkinsRecord)
{
    auto plain = punkDogLikeRecipe();
    // The second skin's record turns feature controls off, so the view's flag follows whichever
    // skin is shown.
    plain.featureControls = false;
    auto host = makeHost (SkinId::kal, { kalLikeRecipe(), plain });
    auto& view = host->getWaveformView();
    EXPECT_TRUE (view.featureControlsEnabled);

    host->setSkin (SkinId::punkDog);
    EXPECT_FALSE (view.featureControlsEnabled);

    host->setSkin (SkinId::kal);
    EXPECT_TRUE (view.featureControlsEnabled);
}

TEST (MainComponentLayout, PlacesEverythingAtScaledBoundsWithTheGripOnTop)
{
    auto host = makeHost (SkinId::kal);
    host->setSize (870, 164); // scale 0.75

    EXPECT_EQ (host->getWaveformView().getBounds(), juce::Rectangle<int> (0, 0, 870, 164));
    EXPECT_EQ (host->getDragHandle().getBounds(), juce::Rectangle<int> (9, 48, 63, 64)); // 64.5 -> 64
    // Grip (1145, 202, 14, 15) * 0.75 = (858.75, 151.5, 10.5, 11.25) -> (859, 152, 10, 11), grown by 4.
    EXPECT_EQ (host->resizeHandleBounds(), juce::Rectangle<int> (859, 152, 10, 11));
    EXPECT_EQ (host->getResizeHandle().getBounds(), juce::Rectangle<int> (855, 148, 18, 19));

    const auto& controls = host->getControls();
    // The kal-like recipe has six controls; controls[1] sits at its design rectangle times 0.75,
    // with each value rounded half to even.
    ASSERT_EQ (controls.size(), 6u);
    EXPECT_EQ (controls[1].component->getBounds(),
               juce::Rectangle<int> (10, 130, 104, 28)); // 10.5 -> 10, 129.75 -> 130, 103.5 -> 104, 28.5 -> 28

    // Back to front: waveform view, drag handle, controls in region order, resize handle.
    const auto& children = host->getChildren();
    EXPECT_EQ (children.getFirst(), &host->getWaveformView());
    EXPECT_EQ (children.getLast(), &host->getResizeHandle());
    // The drag handle comes before the first control, and the controls keep their region order
    // among the children.
    EXPECT_LT (children.indexOf (&host->getDragHandle()), children.indexOf (controls.front().component.get()));
    EXPECT_LT (children.indexOf (controls.front().component.get()), children.indexOf (controls.back().component.get()));
}

TEST (MainComponentLayout, ControlsNeedingASelectionShowOnlyWhileOneExists)
{
    auto host = makeHost (SkinId::kal);
    feedTone (host->getCaptureEngine(), 2.0);
    auto& view = host->getWaveformView();

    // Collects the actions of the visible controls and checks that each control takes clicks
    // exactly when it is visible.
    const auto visibleActions = [&host]
    {
        std::vector<SkinControlAction> shown;
        for (const auto& control : host->getControls())
        {
            bool clicks = false, childClicks = false;
            control.component->getInterceptsMouseClicks (clicks, childClicks);
            EXPECT_EQ (clicks, control.component->isVisible());
            if (control.component->isVisible())
                shown.push_back (control.action);
        }
        return shown;
    };

    // Without a selection, 4 of the 6 controls show; a selection brings the other 2.
    EXPECT_EQ (visibleActions().size(), 4u);

    view.selection.setRange (1000, 20000);
    view.notifySelectionChanged();
    EXPECT_EQ (visibleActions().size(), 6u);

    view.clearSelection(); // as Escape does
    EXPECT_EQ (visibleActions().size(), 4u);
}

TEST (MainComponentLayout, HitTestFollowsChildrenOrThePerPixelSkin)
{
    auto small = kalLikeRecipe();
    small.layout.waveformBounds = { 122, 14, 1022, 112 }; // leaves the left edge free
    // With the waveform at design x 122 and scale 0.5, the view starts at host x 61, so points
    // left of that hit only the drag handle or controls.
    auto host = makeHost (SkinId::kal, { small });        // scale 0.5

    EXPECT_TRUE (host->hitTest (100, 30));  // waveform view
    EXPECT_TRUE (host->hitTest (10, 40));   // drag handle
    EXPECT_TRUE (host->hitTest (20, 10));   // pause control
    EXPECT_FALSE (host->hitTest (2, 100));  // nothing there
    EXPECT_FALSE (host->hitTest (480, 95)); // the hidden export control

    auto perPixel = punkDogLikeRecipe();
    // A per-pixel skin asks the recipe's predicate in design coordinates, which are host points
    // times 2; controls and the resize grip count even where the predicate says no, as the control
    // at design x 1000 shows.
    perPixel.perPixel = true;
    perPixel.interactive = [] (juce::Point<float> p) { return p.x < 580.0f; }; // left half of the design
    perPixel.controls = { { SkinControlAction::quit, { 1000, 20, 100, 40 }, false, false } };
    auto punk = makeHost (SkinId::punkDog, { perPixel }); // scale 0.5

    EXPECT_TRUE (punk->isInteractiveAtLocalPoint ({ 289, 100 }));  // design 578
    EXPECT_FALSE (punk->isInteractiveAtLocalPoint ({ 291, 100 })); // design 582
    EXPECT_TRUE (punk->isInteractiveAtLocalPoint ({ 520, 20 }));   // on the control
    EXPECT_TRUE (punk->isInteractiveAtLocalPoint ({ 572, 232 }));  // on the resize grip
    EXPECT_FALSE (punk->hitTest (400, 200));
}

TEST (MainComponentWindow, ResizeHasADeadZoneOneAxisAndLimits)
{
    auto host = makeHost (SkinId::punkDog); // 580 x 238, no window: the component is its own top level
    const juce::Point<int> press (600, 400);

    // A move of 3,-3 stays inside the dead zone. The first larger move picks the axis with more
    // motion (40 against 10, so horizontal), and the width follows the pointer: 580 + 40 = 620,
    // with the height kept at the design ratio.
    host->beginWindowResize (press);
    host->continueWindowResize (press + juce::Point<int> (3, -3));
    EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (0, 0, 580, 238)) << "inside the dead zone";

    host->continueWindowResize (press + juce::Point<int> (40, 10)); // fixes the horizontal axis
    EXPECT_EQ (host->getWidth(), 620);
    EXPECT_EQ (host->getHeight(), 254); // 475 * 620 / 1160 = 253.88

    host->continueWindowResize (press + juce::Point<int> (40, 300)); // vertical motion is ignored now
    EXPECT_EQ (host->getWidth(), 620);

    // Width 2580 would pass the design size, so the scale stops at 1.0; moving 2000 left stops at
    // 1160 / 3 = 386.67, which rounds to 387.
    host->continueWindowResize (press + juce::Point<int> (2000, 0));
    EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (0, 0, 1160, 475)) << "stops at the largest scale";

    host->continueWindowResize (press + juce::Point<int> (-2000, 0));
    EXPECT_EQ (host->getWidth(), 387) << "stops at the smallest scale";

    // mouseUp ends the press, so the next beginWindowResize picks an axis again; starting from
    // scale 1/3, the vertical 95 adds 95 / 475 to the scale.
    host->mouseUp (mouseEventOn (*host, { 1, 1 }));
    host->beginWindowResize (press);
    host->continueWindowResize (press + juce::Point<int> (5, 95)); // a new press decides again: vertical
    EXPECT_EQ (host->getHeight(), 253);                            // (1/3 + 95/475) * 475 = 253.33
}

TEST (MainComponentWindow, MovingSnapsToTheWorkAreaEdges)
{
    const juce::Rectangle<int> area (0, 0, 1280, 800);
    // The snap distance is 18: x 18 goes to 0 and x 19 stays. At x 690 the right edge is at 1270,
    // 10 from 1280, so the window moves to 700. At the bottom, 789 is 11 from 800, so y becomes
    // 691.
    const struct
    {
        juce::Rectangle<int> moved, expected;
    } cases[] = {
        { { 18, 300, 580, 109 }, { 0, 300, 580, 109 } },    // within 18 of the left edge
        { { 19, 300, 580, 109 }, { 19, 300, 580, 109 } },   // 19 stays
        { { -10, 300, 580, 109 }, { 0, 300, 580, 109 } },   // past the edge comes back
        { { 690, 300, 580, 109 }, { 700, 300, 580, 109 } }, // right edge
        { { 300, 12, 580, 109 }, { 300, 0, 580, 109 } },    // top
        { { 300, 680, 580, 109 }, { 300, 691, 580, 109 } }, // bottom
        { { 5, 5, 580, 109 }, { 0, 0, 580, 109 } },         // corner
    };

    for (const auto& c : cases)
        EXPECT_EQ (MainComponent::snapToArea (c.moved, area), c.expected) << c.moved.toString();

    // A window as wide as the area is nearer its left edge: it goes there.
    EXPECT_EQ (MainComponent::snapToArea ({ 3, 300, 1280, 109 }, area).getX(), 0);
}
