#include "view/WindowPlacement.h"

#include <gtest/gtest.h>

using Axis = WindowPlacement::ResizeAxis;

namespace
{
    // A window with chrome: the content sits below a 20-pixel bar and inside 2-pixel sides.
    struct FramedContent
    {
        static constexpr int side = 2, bar = 20;

        FramedContent (juce::Rectangle<int> windowBounds)
        {
            window.setBounds (windowBounds);
            window.addAndMakeVisible (content);
            content.setBounds (side, bar, windowBounds.getWidth() - 2 * side, windowBounds.getHeight() - bar - side);
        }

        juce::Component window, content;
    };

    juce::Rectangle<int> workAreaAt (juce::Point<int> point)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (point);
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    }
} // namespace

TEST (WindowPlacement, ARescaleWaitsOutTheDeadZoneThenFollowsTheLargerMotion)
{
    const struct
    {
        juce::Point<int> delta;
        Axis axis;
    } cases[] = {
        { { 0, 0 }, Axis::undecided },  { { 3, -3 }, Axis::undecided },  { { -3, 3 }, Axis::undecided },
        { { 4, 0 }, Axis::horizontal }, { { 0, -4 }, Axis::vertical },   { { -40, 10 }, Axis::horizontal },
        { { 5, 95 }, Axis::vertical },  { { 6, -6 }, Axis::horizontal }, // a tie goes to the width
        { { 4, 100 }, Axis::vertical },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WindowPlacement::axisFor (c.delta), c.axis) << c.delta.toString();
}

TEST (WindowPlacement, TheRescaledScaleFollowsItsAxisAndStaysWithinTheLimits)
{
    const juce::Point<int> design { 1000, 400 };
    const SkinResizeLimits limits { 0.25f, 1.5f, 0.5f };
    const struct
    {
        juce::Point<int> delta;
        Axis axis;
        float scale;
    } cases[] = {
        { { 100, 900 }, Axis::horizontal, 0.6f }, // the other axis's motion counts for nothing
        { { 900, -40 }, Axis::vertical, 0.4f },   // 40 of 400 design pixels
        { { -200, 0 }, Axis::horizontal, 0.3f },   { { 5000, 0 }, Axis::horizontal, 1.5f },
        { { -5000, 0 }, Axis::horizontal, 0.25f }, { { 0, 5000 }, Axis::vertical, 1.5f },
        { { 300, 300 }, Axis::undecided, 0.5f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (WindowPlacement::resizedScale (0.5f, c.delta, c.axis, design, limits), c.scale)
            << c.delta.toString();
}

TEST (WindowPlacement, SnappingUsesTheEdgesOfTheAreaWhereverItLies)
{
    // A second screen right of a first one, below a 24-pixel panel.
    const juce::Rectangle<int> area (1280, 24, 1920, 1056);
    const struct
    {
        juce::Rectangle<int> moved, expected;
    } cases[] = {
        { { 1290, 500, 580, 109 }, { 1280, 500, 580, 109 } }, // left edge of this area, not of the screen
        { { 1299, 500, 580, 109 }, { 1299, 500, 580, 109 } }, // 19 away stays
        { { 2610, 500, 580, 109 }, { 2620, 500, 580, 109 } }, // right edge at 3200
        { { 1600, 30, 580, 109 }, { 1600, 24, 580, 109 } },   // below the panel
        { { 1600, 960, 580, 109 }, { 1600, 971, 580, 109 } }, // bottom edge at 1080
        { { 1600, 10, 580, 109 }, { 1600, 24, 580, 109 } },   // over the panel comes back under it
    };

    for (const auto& c : cases)
        EXPECT_EQ (WindowPlacement::snapToArea (c.moved, area), c.expected) << c.moved.toString();

    // Both edges near (a window almost as wide as the area): the nearer one wins.
    EXPECT_EQ (WindowPlacement::snapToArea ({ 1292, 500, 1910, 109 }, area).getX(), 1290); // 2 from the right
    EXPECT_EQ (WindowPlacement::snapToArea ({ 1283, 500, 1910, 109 }, area).getX(), 1280); // 3 from the left
}

TEST (WindowPlacement, ARescaleKeepsTheCornerTheChromeAndTheAspectRatio)
{
    FramedContent framed ({ 100, 50, 504, 222 }); // content 500 x 200: scale 0.5 of 1000 x 400
    WindowPlacement placement (framed.content);
    const juce::Point<int> press (600, 270);

    placement.beginResize (press, { 1000, 400 }, SkinResizeLimits {});
    EXPECT_TRUE (placement.isResizing());
    placement.continueResize (press + juce::Point<int> (2, 3));
    EXPECT_EQ (framed.window.getBounds(), juce::Rectangle<int> (100, 50, 504, 222)) << "inside the dead zone";

    placement.continueResize (press + juce::Point<int> (100, 0));
    EXPECT_EQ (framed.window.getBounds(), juce::Rectangle<int> (100, 50, 600 + 4, 240 + 22));

    placement.continueResize (press + juce::Point<int> (100, -500)); // the axis is fixed for this press
    EXPECT_EQ (framed.window.getBounds(), juce::Rectangle<int> (100, 50, 604, 262));

    placement.end();
    EXPECT_FALSE (placement.isResizing());
    placement.continueResize (press + juce::Point<int> (300, 0)); // after the release: nothing
    EXPECT_EQ (framed.window.getBounds(), juce::Rectangle<int> (100, 50, 604, 262));
}

TEST (WindowPlacement, AMoveFollowsThePointerFromWhereItWasPressedAndSticksToTheWorkArea)
{
    FramedContent framed ({ 300, 300, 304, 122 }); // not on the desktop: JUCE's bounds are the truth
    WindowPlacement placement (framed.content);
    const juce::Point<int> press (350, 330);
    const auto area = workAreaAt (press);
    ASSERT_FALSE (area.isEmpty());

    placement.beginMove (press);
    EXPECT_TRUE (placement.isMoving());
    placement.continueMove (press + juce::Point<int> (40, 25));
    EXPECT_EQ (framed.window.getPosition(), juce::Point<int> (340, 325));

    // 10 pixels from the work area's left edge: on it.
    placement.continueMove ({ area.getX() + 10 + (press.x - 300), 330 });
    EXPECT_EQ (framed.window.getPosition(), juce::Point<int> (area.getX(), 300));

    placement.end();
    placement.continueMove (press + juce::Point<int> (100, 100)); // after the release: nothing
    EXPECT_EQ (framed.window.getPosition(), juce::Point<int> (area.getX(), 300));
}
