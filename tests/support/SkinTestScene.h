#pragma once

#include "skins/WaveformSkinRenderer.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace skintest
{
    /** True when every channel, alpha included, is within `tolerance`; says both colours otherwise. */
    ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance);

    /** How many pixels of `area` pass `test`. */
    int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                     const std::function<bool (juce::Colour)>& test);

    /** Writes the image to <build>/test-output/<name>.png for a person to look at. */
    void saveForReview (const juce::Image& image, const juce::String& name);

    /** Whether a renderer reads a clock that tests can set (renderers without animation have none). */
    template <typename Renderer, typename = void>
    struct HasTestClock : std::false_type
    {
    };
    template <typename Renderer>
    struct HasTestClock<
        Renderer, std::void_t<decltype (std::declval<Renderer&>().setClockForTesting (std::function<double()>()))>>
        : std::true_type
    {
    };

    /**
        One skin renderer with a render state as the view would build it at a given width:
        audio received, every plot column holding a peak of ±0.8, the renderer's clock at
        `now` (set it to step animations). Change `state` freely, then render().
        Renderer is a concrete renderer class; its clock, if it has setClockForTesting, reads `now`.
    */
    template <typename Renderer>
    struct SkinScene
    {
        /** `rendererArguments` go to the renderer's constructor (test image sets, say). */
        template <typename... Arguments>
        SkinScene (juce::Point<int> designSize, int width, Arguments&&... rendererArguments)
            : renderer (std::forward<Arguments> (rendererArguments)...)
        {
            if constexpr (HasTestClock<Renderer>::value)
                renderer.setClockForTesting ([this] { return now; });
            const auto height = juce::roundToInt (width * designSize.y / (double) designSize.x);
            view = { 0, 0, width, height };
            state.geometry = renderer.geometryFor (view);
            state.audioReceived = true;
            fillPeaks (-0.8f, 0.8f);
        }

        /** Every plot column holds this peak. */
        void fillPeaks (float minimum, float maximum)
        {
            const int columns = state.geometry.plotRight - state.geometry.plotLeft;
            peaks.assign ((size_t) juce::jmax (0, columns), { minimum, maximum, true });
            state.peaks = &peaks;
        }

        /** A selection between two view columns, snapped or not (snap follows). */
        void select (int startX, int endX, bool snapped)
        {
            state.hasSelection = true;
            state.selectionStartX = startX;
            state.selectionEndX = endX;
            state.snapEnabled = snapped;
            state.selectionSnapped = snapped;
        }

        /** Paints the state into a fresh transparent image of the view's size (a renderer
            may paint less than the whole view: its geometry's bounds). */
        juce::Image render()
        {
            juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
            juce::Graphics g (image);
            renderer.paint (g, state);
            return image;
        }

        float plotCentreY() const { return state.geometry.plotArea.getCentreY(); }

        Renderer renderer;
        juce::Rectangle<int> view;
        ReplayWaveformRenderState state;
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        double now = 100000.0;
    };
}
