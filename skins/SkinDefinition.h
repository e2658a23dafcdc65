#pragma once

#include "skins/ReplayWaveformRenderState.h"
#include "skins/SkinDecorationComponent.h"
#include "skins/SkinRecord.h"
#include "skins/SkinTypes.h"
#include "skins/WaveformSkinRenderer.h"
#include "skins/kit/DesignPixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    One skin: its record (the data: size, where its parts sit, its controls) and its paint
    code (the renderer and decoration it creates, the status and the resize grip it draws,
    and hit testing by its art). A skin subclass supplies only the paint code; the data
    questions below answer from the record (test doubles may answer them otherwise).

    Every call returns fresh values; a skin object may be created and destroyed freely.
    Message thread only, except the data questions, which only read the record.
*/
class SkinDefinition
{
public:
    explicit SkinDefinition (SkinRecord record);
    virtual ~SkinDefinition() = default;

    /** The skin as data. */
    const SkinRecord& record() const noexcept { return data; }

    virtual SkinId id() const;
    virtual juce::String displayName() const;

    /** Width and height in design pixels. */
    virtual juce::Point<int> designSize() const;

    virtual SkinResizeLimits resizeLimits() const;
    virtual SkinLayout layout() const;
    virtual std::vector<SkinControlRegion> controlRegions() const;

    /** Whether snap, waveform scale, zoom and pan are on while this skin is shown. */
    virtual bool hasFeatureControls() const;

    virtual bool usesPerPixelWindowHitTest() const;

    /** With per-pixel hit testing: whether the art takes clicks at this design point. Every
        point does unless a skin looks at its art. */
    virtual bool isInteractiveAtDesignPoint (juce::Point<float> designPoint) const;

    /** Creates the waveform view's renderer. Message thread only. */
    virtual std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const = 0;

    /** May return null (no decoration). By default: none when the layout's decoration
        bounds are empty, otherwise one that paints nothing and takes no clicks. Message
        thread only. */
    virtual std::unique_ptr<SkinDecorationComponent> createDecoration() const;

    /** True when the skin paints the status text itself (results and errors included);
        otherwise the host shows results and errors on a message plate over the skin. */
    virtual bool paintsStatusText() const;

    /** Design rectangle the host centres its message plate in: where it hides the least of
        the skin. By default it straddles the lower edge of the waveform area. */
    virtual juce::Rectangle<int> messagePlateArea() const;

    /** Drawn by the host behind all its children; by default nothing. */
    virtual void paintStatus (juce::Graphics& g, juce::Rectangle<int> localBounds, const juce::String& statusText,
                              bool hasSelection) const;

    /** Drawn by the host after its children; bounds in window pixels. */
    virtual void paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const = 0;

    static constexpr int designWidth = DesignPixels::width;
    static constexpr int defaultDesignWidth = designWidth;
    static constexpr int defaultDesignHeight = 320;
    static constexpr int messagePlateDesignHeight = 40;

private:
    SkinRecord data;
};
