#pragma once

#include "skins/SkinTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** An optional animated element laid over a skin. Message thread only. */
class SkinDecorationComponent : public juce::Component
{
public:
    ~SkinDecorationComponent() override = default;

    /** Called once per host timer tick; implementations ignore repeats. */
    virtual void setActivityState (SkinActivityState state) = 0;
};
