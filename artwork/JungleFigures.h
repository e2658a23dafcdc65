#pragma once

#include "artwork/PixelCanvas.h"

#include <juce_graphics/juce_graphics.h>

/**
    The figures both jungle art sheets are made of, drawn into a PixelCanvas in one
    pixel-art style: the monstera character (a plant in a black pot with a smiling green
    face and green headphones), its sparkles, sound bars and heart bubble, a dark-green
    track framed by a wavy tan vine with fern fronds (optionally with a sample waveform, a
    coral selection and a cluster of philodendron leaves at its right end), and a hanging
    philodendron vine. Artwork generator only; single thread.
*/
namespace JungleFigures
{
    /** Image pixels per art pixel on both sheets. */
    constexpr int cell = 5;

    /** The character is drawn in the idle frame's own coordinates. */
    constexpr int characterWidth = 365;
    constexpr int characterHeight = 304;

    /** Where the cream variegated leaf lies in character coordinates. */
    const juce::Rectangle<float> variegatedLeafArea { 180.0f, 27.0f, 130.0f, 155.0f };

    enum class Mood
    {
        calm,     // soft smile
        grooving, // eyes shut, wide smile
        delighted // big eyes, open mouth
    };

    /** The plant, pot, face and headphones, mapped by `placement` from character coordinates. */
    void drawCharacter (PixelCanvas& canvas, Mood mood, const juce::AffineTransform& placement);

    /** Green plus-shaped sparkles around the idle character (character coordinates). */
    void drawIdleSparkles (PixelCanvas& canvas);
    /** Green sound-wave bars left and right of the pot; `width` is the frame's width. */
    void drawSoundBars (PixelCanvas& canvas, int width);
    /** Pink sparkles and a small dark speech bubble with a pink heart at the right. */
    void drawHeartBubble (PixelCanvas& canvas, int width);

    struct TrackPanel
    {
        juce::Rectangle<float> track;     // the dark track, canvas pixels
        int seed = 1;                     // varies the waveform, vine and fronds
        bool sampleWave = false;          // a green waveform along the middle
        juce::Range<float> selection;     // canvas x range; empty for none
        bool philodendronCluster = false; // heart-shaped leaves over the right end
        bool rightVine = true;            // the vine also runs round the right end
    };

    /** The track, its vine frame with fern fronds, and whatever the panel asks for. */
    void drawTrackPanel (PixelCanvas& canvas, const TrackPanel& panel);

    /** A philodendron vine hanging from the top of `area`, leaves alternating down it. */
    void drawHangingVine (PixelCanvas& canvas, juce::Rectangle<float> area, int seed);

    /** Gives every figure on the canvas its dark outline. Call once, after all drawing. */
    void outlineFigures (PixelCanvas& canvas);

    /** A fully opaque sheet filled with the near-black background. */
    juce::Image emptySheet (int width, int height);

    /** Renders the canvas and lays its filled cells onto the sheet at `origin`. */
    void placeOnSheet (juce::Image& sheet, const PixelCanvas& canvas, juce::Point<int> origin, int width, int height);
}
