#pragma once

#include "capture/RollingAudioBuffer.h"
#include "skins/SkinTypes.h"

#include <optional>
#include <vector>

/**
    Everything a renderer needs for one paint of the waveform view. The view builds a
    fresh one on every paint (message thread) and passes it by const reference.
    Seconds are frame counts / 48000; selection and hover seconds count from the left
    edge of the visible window.
*/
struct ReplayWaveformRenderState
{
    WaveformGeometry geometry;
    const std::vector<RollingAudioBuffer::WaveformPeak>* peaks = nullptr;  // index 0 at plotLeft
    bool hasSelection = false;
    int selectionStartX = 0;     // clamped to [plotLeft, plotRight]; 0 without a selection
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

    /** True when everything but the peaks is the same: the geometry, every flag, position and time. */
    bool sameApartFromAudio (const ReplayWaveformRenderState& other) const noexcept
    {
        return geometry.bounds == other.geometry.bounds && geometry.plotArea == other.geometry.plotArea
            && geometry.plotLeft == other.geometry.plotLeft && geometry.plotRight == other.geometry.plotRight
            && geometry.restrictToPlotArea == other.geometry.restrictToPlotArea
            && hasSelection == other.hasSelection && selectionStartX == other.selectionStartX
            && selectionEndX == other.selectionEndX && capturePaused == other.capturePaused
            && audioReceived == other.audioReceived && captureFailed == other.captureFailed
            && atLiveEdge == other.atLiveEdge && visibleSeconds == other.visibleSeconds
            && panSeconds == other.panSeconds && hoverX == other.hoverX && hoverSeconds == other.hoverSeconds
            && selectionStartSeconds == other.selectionStartSeconds
            && selectionEndSeconds == other.selectionEndSeconds
            && selectionDurationSeconds == other.selectionDurationSeconds
            && waveformScale == other.waveformScale && zoomFactor == other.zoomFactor
            && snapEnabled == other.snapEnabled && selectionSnapped == other.selectionSnapped
            && selectionNormalized == other.selectionNormalized && normalizing == other.normalizing
            && pressedControl == other.pressedControl;
    }
};
