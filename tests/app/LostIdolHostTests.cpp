#include "AppTestSupport.h"

#include "skins/SkinRegistry.h"

#include <gtest/gtest.h>

// The Lost Idol skin in the real host: the statue's face is its one control; it exports,
// takes clicks only while a selection exists, and pressing it shows no pressed look.

TEST (LostIdolHost, FaceExportsOnlyWithASelectionAndShowsNoPressedLook)
{
    MainComponent host (SkinId::lostIdol, StubCapture::running(), SkinRegistry::create);
    EXPECT_EQ (host.getBounds(), juce::Rectangle<int> (0, 0, 580, 260)); // 260.5 goes to the even 260

    ASSERT_EQ (host.getControls().size(), 1u);
    const auto& face = host.getControls()[0];
    EXPECT_EQ (face.action, SkinControlAction::exportSelection);
    EXPECT_EQ (face.component->getBounds(), juce::Rectangle<int> (268, 44, 32, 46));

    const auto takesClicks = [&face]
    {
        bool clicks = false, childClicks = false;
        face.component->getInterceptsMouseClicks (clicks, childClicks);
        return clicks && face.component->isVisible();
    };
    EXPECT_FALSE (takesClicks());

    feedTone (host.getCaptureEngine(), 2.0);
    auto& view = host.getWaveformView();
    view.selection.setRange (1000, 20000);
    view.notifySelectionChanged();
    EXPECT_TRUE (takesClicks());

    host.mouseDown (mouseEventOn (*face.component, { 10, 10 }));
    EXPECT_FALSE (view.buildRenderState().pressedControl.has_value());
    host.mouseUp (mouseEventOn (*face.component, { face.component->getWidth() + 30, 10 })); // released outside: nothing

    view.clearSelection();
    EXPECT_FALSE (takesClicks());
}
