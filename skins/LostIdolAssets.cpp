/*
 * Holds the Lost Idol skin's two images, either passed to the constructor or decoded once from
 * embedded data by shared().
 */
#include "skins/LostIdolAssets.h"

#include "skins/kit/EmbeddedImages.h"

namespace lostidol
{

    LostIdolAssets::LostIdolAssets (juce::Image mainImage, juce::Image tearImage)
        : main (std::move (mainImage)), tear (std::move (tearImage))
    {
    }

    // The function-local static decodes both images on the first call only; every later call
    // returns the same set.
    const LostIdolAssets& LostIdolAssets::shared()
    {
        static const LostIdolAssets assets (EmbeddedImages::get ("lostidolmain_png"),
                                            EmbeddedImages::get ("lostidolteartrace_png"));
        return assets;
    }

} // namespace lostidol
