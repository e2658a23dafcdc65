#pragma once

#include "skins/AggregateFieldCount.h"
#include "skins/SkinTypes.h"
#include "skins/kit/WaveformOverlays.h"

#include <optional>
#include <tuple>

/**
    Everything one paint of the waveform view shows apart from the audio itself: the
    geometry, every flag, position and time. The view compares it with the last painted
    one to tell a tick that only brought audio from any other change. Seconds are frame
    counts / 48000; selection and hover seconds count from the left edge of the visible
    window. Plain value; any thread.

    A field added here must be added to fields() too: the build fails until it is.
*/
struct WaveformViewState
{
    WaveformGeometry geometry;
    bool hasSelection = false;
    int selectionStartX = 0; // clamped to [plotLeft, plotRight]; 0 without a selection
    int selectionEndX = 0;
    bool capturePaused = false;
    bool audioReceived = false;
    bool captureFailed = false;
    bool atLiveEdge = true;
    double visibleSeconds = 60.0;
    double panSeconds = 0.0;
    int hoverX = -1;
    double hoverSeconds = 0.0;
    double selectionStartSeconds = 0.0;
    double selectionEndSeconds = 0.0;
    double selectionDurationSeconds = 0.0;
    float waveformScale = 1.0f;
    int zoomFactor = 1;
    bool snapEnabled = false;
    bool selectionSnapped = false;
    bool selectionNormalized = false;
    bool normalizing = false;
    std::optional<SkinControlAction> pressedControl;
    WaveformOverlays overlays; // marks and saved spans

    /** Every field, in order, for comparing. */
    auto fields() const noexcept
    {
        return std::tie (geometry, hasSelection, selectionStartX, selectionEndX, capturePaused, audioReceived,
                         captureFailed, atLiveEdge, visibleSeconds, panSeconds, hoverX, hoverSeconds,
                         selectionStartSeconds, selectionEndSeconds, selectionDurationSeconds, waveformScale,
                         zoomFactor, snapEnabled, selectionSnapped, selectionNormalized, normalizing, pressedControl,
                         overlays);
    }

    bool operator== (const WaveformViewState& other) const noexcept { return fields() == other.fields(); }
    bool operator!= (const WaveformViewState& other) const noexcept { return ! (*this == other); }
};

static_assert (aggregateFieldCount<WaveformViewState>() == std::tuple_size_v<decltype (WaveformViewState {}.fields())>,
               "every field of WaveformViewState must be listed in fields()");
