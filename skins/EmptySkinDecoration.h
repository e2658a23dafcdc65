#pragma once

#include "skins/SkinDecorationComponent.h"

/** The decoration of a skin without animation: paints nothing and takes no clicks. */
class EmptySkinDecoration final : public SkinDecorationComponent
{
public:
    EmptySkinDecoration() { setInterceptsMouseClicks (false, false); }

    void setActivityState (SkinActivityState) override {}
    void paint (juce::Graphics&) override {}
};
