/*
 * Holds the three Repair Mouse images; shared() decodes the embedded ones into a function-local
 * static on first call, which C++ initialises once even under concurrent calls, and returns that
 * same set every time after.
 */
#include "skins/RepairMouseAssets.h"

#include "skins/kit/EmbeddedImages.h"

namespace repairmouse
{

    RepairMouseAssets::RepairMouseAssets (juce::Image baseImage, juce::Image tailImage, juce::Image blinkImage)
        : base (std::move (baseImage)), tail (std::move (tailImage)), blink (std::move (blinkImage))
    {
    }

    const RepairMouseAssets& RepairMouseAssets::shared()
    {
        static const RepairMouseAssets assets (EmbeddedImages::get ("repairmousebase_png"),
                                               EmbeddedImages::get ("repairmousetail1_png"),
                                               EmbeddedImages::get ("repairmouseblinkeyes_png"));
        return assets;
    }
} // namespace repairmouse
