/*
 * Checks both halves of the partial repaint: ReplayWaveformRenderState::sameApartFromAudio must
 * ignore only a change of the peaks pointer, and KalRenderer::audioDependentArea must cover the
 * plot while missing the panel's keys, status word and ruler labels at two window widths.
 */
#include "skins/KalSkin.h"
#include "skins/ReplayWaveformRenderState.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// On a tick that only brought new audio the view repaints just the part of the skin that
// draws audio; any other change must still repaint everything.

TEST (TickRepaint, AnyChangeButThePeaksCountsAsAChange)
{
    // Two vectors of different sizes so the two states point at different peak data.
    const std::vector<RollingAudioBuffer::WaveformPeak> somePeaks (4), otherPeaks (8);
    ReplayWaveformRenderState base;
    base.peaks = &somePeaks;

    auto withPeaks = base;
    withPeaks.peaks = &otherPeaks;
    // Only the peaks pointer differs, so the states count as the same.
    EXPECT_TRUE (base.sameApartFromAudio (withPeaks));

    // Each entry alters one field of a copy; a field that sameApartFromAudio left out of its
    // comparison would make the matching entry fail.
    const std::vector<std::function<void (ReplayWaveformRenderState&)>> changes = {
        [] (auto& s) { s.geometry.plotRight = 99; },
        [] (auto& s) { s.hasSelection = true; },
        [] (auto& s) { s.selectionStartX = 3; },
        [] (auto& s) { s.capturePaused = true; },
        [] (auto& s) { s.audioReceived = true; },
        [] (auto& s) { s.captureFailed = true; },
        [] (auto& s) { s.atLiveEdge = false; },
        [] (auto& s) { s.panSeconds = 2.5; },
        [] (auto& s) { s.hoverX = 40; },
        [] (auto& s) { s.selectionDurationSeconds = 1.0; },
        [] (auto& s) { s.waveformScale = 2.0f; },
        [] (auto& s) { s.zoomFactor = 3; },
        [] (auto& s) { s.snapEnabled = true; },
        [] (auto& s) { s.selectionSnapped = true; },
        [] (auto& s) { s.selectionNormalized = true; },
        [] (auto& s) { s.normalizing = true; },
        [] (auto& s) { s.pressedControl = SkinControlAction::toggleSnap; },
    };

    for (size_t i = 0; i < changes.size(); ++i)
    {
        auto changed = base;
        changes[i](changed);
        // The index i names which entry in changes went unnoticed.
        EXPECT_FALSE (base.sameApartFromAudio (changed)) << "change " << i;
    }
}

TEST (TickRepaint, KalRepaintsThePlotAndNotItsPanel)
{
    KalRenderer renderer;
    // 1160 is the reference width; at 580 the scale s is 0.5 and the height is roundToInt (218 *
    // 0.5) = 109.
    for (const int width : { 1160, 580 })
    {
        const float s = (float) width / 1160.0f;
        const auto geometry = renderer.geometryFor ({ 0, 0, width, juce::roundToInt (218.0f * s) });
        const auto area = renderer.audioDependentArea (geometry);

        EXPECT_TRUE (area.toFloat().contains (geometry.plotArea)) << width;
        // The rectangles are given in reference coordinates and scaled by s, so the same panel
        // parts are checked at both widths.
        EXPECT_FALSE (area.toFloat().intersects (juce::Rectangle<float> (14.0f, 173.0f, 1126.0f, 38.0f) * s))
            << "keys, " << width;
        EXPECT_FALSE (area.toFloat().intersects (juce::Rectangle<float> (26.0f, 15.0f, 76.0f, 33.0f) * s))
            << "status word, " << width;
        EXPECT_FALSE (area.toFloat().intersects (juce::Rectangle<float> (122.0f, 139.0f, 1022.0f, 22.0f) * s))
            << "ruler labels, " << width;
    }
}
