#pragma once

#include "capture/RollingAudioBuffer.h"
#include "skins/WaveformViewState.h"

#include <vector>

/**
    Everything a renderer needs for one paint of the waveform view: the view state
    (geometry, flags, positions, times) and the audio's peaks. The view builds a fresh one
    on every paint (message thread) and passes it by const reference.
*/
struct ReplayWaveformRenderState : WaveformViewState
{
    const std::vector<RollingAudioBuffer::WaveformPeak>* peaks = nullptr; // index 0 at plotLeft

    /** True when everything but the peaks is the same. */
    bool sameApartFromAudio (const ReplayWaveformRenderState& other) const noexcept
    {
        return static_cast<const WaveformViewState&> (*this) == other;
    }
};

static_assert (aggregateFieldCount<ReplayWaveformRenderState>() == 2,
               "the render state is the view state and the peaks: new fields belong in WaveformViewState");
