#pragma once

#include "skins/AggregateFieldCount.h"
#include "skins/SkinTable.h"

#include <juce_graphics/juce_graphics.h>

#include <tuple>

/**
    Identifiers and small records shared by every skin, the waveform view and the host.
    All rectangles are in design pixels (every skin is 1160 design pixels wide) unless a
    record says otherwise. Plain values: usable on any thread, no allocation.
*/

/** Which skin: one per row of the skin table, numbered in its order from 0. Values are
    stored in settings through their stable keys, never as numbers. */
enum class SkinId : int
{
#define ORVELLE_SKIN_ID(identifier, skinNamespace) identifier,
    ORVELLE_SKIN_TABLE (ORVELLE_SKIN_ID)
#undef ORVELLE_SKIN_ID
};

/** What a clickable skin control does when released over; the host carries it out. */
enum class SkinControlAction : int
{
    exportSelection = 0,
    quit = 1,
    togglePause = 2,
    preview = 3,
    cycleWaveScale = 4,
    toggleSnap = 5,
    cycleZoom = 6,
    normalize = 7
};

/** What the host tells a decoration once per host timer tick. */
enum class SkinActivityState : int
{
    idle = 0,      // no selection, capture not running
    listening = 1, // no selection, capture running
    selecting = 2  // a selection exists
};

/** Where the parts of a skin sit, in design pixels. */
struct SkinLayout
{
    juce::Rectangle<int> waveformBounds;     // the waveform view; its renderer paints exactly this
    juce::Rectangle<int> decorationBounds;   // empty when the skin has no decoration
    juce::Rectangle<int> dragHandleBounds;   // pressing and dragging here moves the window
    juce::Rectangle<int> resizeHandleBounds; // where the resize grip is drawn
};

/** One clickable control; the skin's renderer or artwork draws it. */
struct SkinControlRegion
{
    SkinControlAction action = SkinControlAction::exportSelection;
    juce::Rectangle<int> bounds;      // design pixels
    bool requiresSelection = false;   // hidden and unclickable without a selection
    bool suppressPressedLook = false; // pressing it does not set the pressed control
};

/** Allowed window scales (window width / design width). */
struct SkinResizeLimits
{
    float minimumScale = 1.0f / 3.0f;
    float maximumScale = 1.0f;
    float initialScale = 0.5f;
};

/** Where a renderer plots, in the waveform view's own coordinates. */
struct WaveformGeometry
{
    juce::Rectangle<float> bounds;   // the area the renderer paints
    juce::Rectangle<float> plotArea; // waveform and selection area
    int plotLeft = 0;                // column of the oldest visible frame
    int plotRight = 1;               // column of the newest visible frame
    bool restrictToPlotArea = false; // clicks outside plotArea start no selection

    /** Every field, in order, for comparing. */
    auto fields() const noexcept { return std::tie (bounds, plotArea, plotLeft, plotRight, restrictToPlotArea); }
    bool operator== (const WaveformGeometry& other) const noexcept { return fields() == other.fields(); }
    bool operator!= (const WaveformGeometry& other) const noexcept { return ! (*this == other); }
};

static_assert (aggregateFieldCount<WaveformGeometry>() == std::tuple_size_v<decltype (WaveformGeometry {}.fields())>,
               "every field of WaveformGeometry must be listed in fields()");
