#pragma once

#include "skins/ReplayWaveformRenderState.h"
#include "skins/SkinDecorationComponent.h"
#include "skins/SkinTypes.h"
#include "skins/WaveformSkinRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The stateless description of one skin: its size, where its parts sit, its controls,
    and the renderer and decoration it creates. Every call returns fresh values; a skin
    object may be created and destroyed freely. Message thread only.
*/
class SkinDefinition
{
public:
    virtual ~SkinDefinition() = default;

    virtual SkinId id() const = 0;
    virtual juce::String displayName() const = 0;

    /** Width and height in design pixels. */
    virtual juce::Point<int> designSize() const { return { defaultDesignWidth, defaultDesignHeight }; }

    virtual SkinResizeLimits resizeLimits() const { return {}; }
    virtual SkinLayout layout() const = 0;
    virtual std::vector<SkinControlRegion> controlRegions() const { return {}; }
    virtual bool usesPerPixelWindowHitTest() const { return false; }
    virtual bool isInteractiveAtDesignPoint (juce::Point<float> designPoint) const
    {
        juce::ignoreUnused (designPoint);
        return true;
    }

    virtual std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const = 0;

    /** May return null (no decoration). */
    virtual std::unique_ptr<SkinDecorationComponent> createDecoration() const = 0;

    /** True when the skin paints the status text itself (results and errors included);
        otherwise the host shows results and errors on a message plate over the skin. */
    virtual bool paintsStatusText() const { return false; }

    /** Design rectangle the host centres its message plate in: where it hides the least of
        the skin. By default it straddles the lower edge of the waveform area. */
    virtual juce::Rectangle<int> messagePlateArea() const
    {
        const auto waveform = layout().waveformBounds;
        return waveform.withTop (waveform.getBottom() - messagePlateDesignHeight / 2)
            .withHeight (messagePlateDesignHeight);
    }

    /** Drawn by the host behind all its children. */
    virtual void paintStatus (juce::Graphics& g, juce::Rectangle<int> localBounds, const juce::String& statusText,
                              bool hasSelection) const = 0;

    /** Drawn by the host after its children; bounds in window pixels. */
    virtual void paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const = 0;

    static constexpr int designWidth = 1160;
    static constexpr int defaultDesignWidth = designWidth;
    static constexpr int defaultDesignHeight = 320;
    static constexpr int messagePlateDesignHeight = 40;
};
