/*
 * Builds the sheet by drawing each of four track panels and five hanging vines into a PixelCanvas
 * of its own, outlining the figures, and copying that canvas into its rectangle on an empty sheet.
 * The panels use the shared TrackPanel drawing with the philodendron cluster switched on, and only
 * the first has no waveform and no selection. Each panel and each vine gets a different seed, so
 * the repeated figures do not look the same.
 */
#include "artwork/PhilodendronArtSheetArtwork.h"

#include "artwork/JungleFigures.h"

namespace
{
    using namespace JungleFigures;

    // The skin stretches the first panel over its whole track area, so that panel's dark
    // track sits where the skin's plot lands: x 98..927, y 114..336 of the sheet.
    const juce::Rectangle<int> panels[] = {
        { 20, 82, 1045, 286 }, { 20, 380, 1045, 262 }, { 20, 654, 1045, 262 }, { 20, 928, 1045, 262 }
    };
    // In panel coordinates; with the panel at (20, 82) this becomes sheet x 98 to 98 + 829 = 927
    // and y 114 to 114 + 222 = 336.
    const juce::Rectangle<float> firstTrack { 78.0f, 32.0f, 829.0f, 222.0f };
    // The empty first range leaves the first panel without a selection.
    const juce::Range<float> selections[] = { {}, { 300.0f, 520.0f }, { 560.0f, 700.0f }, { 160.0f, 430.0f } };

    // The right column of hanging vines; the skin draws the first one.
    const juce::Rectangle<int> vines[] = { { 1114, 10, 184, 236 },
                                           { 1114, 256, 184, 226 },
                                           { 1114, 492, 184, 236 },
                                           { 1114, 738, 184, 216 },
                                           { 1114, 964, 184, 226 } };

    void placePanel (juce::Image& sheet, int index)
    {
        const auto area = panels[index];
        PixelCanvas canvas (area.getWidth(), area.getHeight(), cell);
        TrackPanel panel;
        panel.track =
            index == 0 ? firstTrack : juce::Rectangle<float> (78.0f, 30.0f, 829.0f, (float) area.getHeight() - 60.0f);
        // Seeds run 21, 25, 29, 33.
        panel.seed = 21 + index * 4;
        panel.sampleWave = index > 0;
        panel.selection = selections[index];
        panel.philodendronCluster = true;
        drawTrackPanel (canvas, panel);
        outlineFigures (canvas);
        placeOnSheet (sheet, canvas, area.getPosition(), area.getWidth(), area.getHeight());
    }

    void placeVine (juce::Image& sheet, int index)
    {
        const auto area = vines[index];
        PixelCanvas canvas (area.getWidth(), area.getHeight(), cell);
        // The vine is drawn within its whole canvas less 8 units on each side and 6 at the bottom,
        // so a 184 x 236 area gives x 8..176 and y 0..230; seeds run 5 to 9.
        drawHangingVine (canvas,
                         juce::Rectangle<float> (0.0f, 0.0f, (float) area.getWidth(), (float) area.getHeight())
                             .reduced (8.0f, 0.0f)
                             .withTrimmedBottom (6.0f),
                         5 + index);
        outlineFigures (canvas);
        placeOnSheet (sheet, canvas, area.getPosition(), area.getWidth(), area.getHeight());
    }
}

juce::Image PhilodendronArtSheetArtwork::render()
{
    auto sheet = emptySheet (width, height);
    for (int i = 0; i < 4; ++i)
        placePanel (sheet, i);
    for (int i = 0; i < 5; ++i)
        placeVine (sheet, i);
    return sheet;
}
