#include "artwork/MonsteraArtSheetArtwork.h"

#include "artwork/JungleFigures.h"

namespace
{
    using namespace JungleFigures;

    // The character frames the skin cuts from the top row.
    const juce::Rectangle<int> idleFrame { 25, 8, 365, 304 };
    const juce::Rectangle<int> listeningFrame { 397, 8, 418, 304 };
    const juce::Rectangle<int> findingFrame { 818, 8, 462, 306 };

    // The three sample panels. The first's track part starts at sheet x 330; the second's
    // selection starts at x 552 with its top-left marker centred on (552, 664).
    const juce::Rectangle<int> panels[] = { { 25, 318, 1250, 292 }, { 25, 630, 1250, 292 }, { 25, 922, 1250, 290 } };
    constexpr float trackLeft = 335.0f; // panel x of the dark track
    constexpr float trackRightMargin = 20.0f;
    constexpr float trackTop = 34.0f; // panel y of the track's top edge
    const juce::Range<float> selections[] = { {}, { 527.0f, 781.0f }, { 712.0f, 1004.0f } };
    // The character stands a little higher in its frames than in its own coordinates,
    // leaving background below the pot.
    constexpr float characterLift = 8.0f;
    const Mood moods[] = { Mood::calm, Mood::grooving, Mood::delighted };

    void placeFrame (juce::Image& sheet, juce::Rectangle<int> frame, Mood mood,
                     const std::function<void (PixelCanvas&)>& extras)
    {
        PixelCanvas canvas (frame.getWidth(), frame.getHeight(), cell);
        extras (canvas);
        drawCharacter (canvas, mood, juce::AffineTransform::translation (0.0f, -characterLift));
        outlineFigures (canvas);
        placeOnSheet (sheet, canvas, frame.getPosition(), frame.getWidth(), frame.getHeight());
    }

    void placePanel (juce::Image& sheet, int index)
    {
        const auto area = panels[index];
        PixelCanvas canvas (area.getWidth(), area.getHeight(), cell);
        TrackPanel panel;
        panel.track = { trackLeft, trackTop, (float) area.getWidth() - trackLeft - trackRightMargin,
                        (float) area.getHeight() - 2.0f * trackTop };
        panel.seed = 3 + index * 5;
        panel.sampleWave = true;
        panel.selection = selections[index];
        drawTrackPanel (canvas, panel);

        // The character stands at the track's left end, a little smaller than in its frame.
        constexpr float characterScale = 0.84f;
        const auto placement = juce::AffineTransform::scale (characterScale)
                                   .translated (150.0f - 170.0f * characterScale,
                                                (float) area.getHeight() - 14.0f - 296.0f * characterScale);
        drawCharacter (canvas, moods[index], placement);
        outlineFigures (canvas);
        placeOnSheet (sheet, canvas, area.getPosition(), area.getWidth(), area.getHeight());
    }
}

juce::Image MonsteraArtSheetArtwork::render()
{
    auto sheet = emptySheet (width, height);
    placeFrame (sheet, idleFrame, Mood::calm, [] (PixelCanvas& c) { drawIdleSparkles (c); });
    placeFrame (sheet, listeningFrame, Mood::grooving,
                [] (PixelCanvas& c) { drawSoundBars (c, listeningFrame.getWidth()); });
    placeFrame (sheet, findingFrame, Mood::delighted,
                [] (PixelCanvas& c) { drawHeartBubble (c, findingFrame.getWidth()); });
    for (int i = 0; i < 3; ++i)
        placePanel (sheet, i);
    return sheet;
}
