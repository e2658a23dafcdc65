#include "view/DisplayRefreshCap.h"

bool DisplayRefreshCap::apply (double maximumHz)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // JUCE hands the display list out read-only; it is its own, unshared object, and the
    // rates in it are read only on this thread.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    bool changed = false;

    for (auto& display : displays.displays)
    {
        if (display.verticalFrequencyHz.has_value() && *display.verticalFrequencyHz <= maximumHz
            && *display.verticalFrequencyHz > 0.0)
            continue;

        display.verticalFrequencyHz = maximumHz;
        changed = true;
    }

    return changed;
}
