/*
 * Renders the icon by scaling a Graphics context so that a fixed 256-unit design fills the
 * requested square, then painting four layers in order: the gradient face with its rim, the
 * selection wash with its two handles, the waveform bars, and the lamp. The bars come after the
 * translucent wash so they sit on top of it. Each bar's colour depends on whether its whole width
 * lies inside the selection band, so the waveform and the selection share the same selection
 * constants.
 */
#include "artwork/OrvelleIconArtwork.h"

namespace
{
    // Everything is laid out on a 256-unit square and scaled to the requested size.
    constexpr float designSize = 256.0f;
    constexpr float faceInset = 12.0f;
    constexpr float faceCorner = 52.0f;
    constexpr float rimWidth = 6.0f;
    constexpr float centreY = 128.0f;
    constexpr float waveLeft = 40.0f;
    constexpr float waveRight = 216.0f;
    constexpr float barWidth = 8.0f;
    constexpr float selectionLeft = 96.0f;
    constexpr float selectionRight = 164.0f;
    constexpr float selectionTop = 62.0f;
    constexpr float selectionBottom = 194.0f;
    constexpr float handleWidth = 6.0f;
    constexpr float lampRadius = 9.0f;
    const juce::Point<float> lampCentre { 200.0f, 54.0f };

    // Half-heights of the waveform's bars, left to right: quiet, the grabbed sound, quiet.
    constexpr float barHeights[] = { 6, 10, 8, 14, 10, 8, 12, 30, 58, 50, 40, 26, 18, 12, 16, 10, 8, 12, 6, 4 };
    constexpr int barCount = static_cast<int> (std::size (barHeights));

    const juce::Colour faceTop { 0xff2c3038 };
    const juce::Colour faceBottom { 0xff15171c };
    const juce::Colour rim { 0xff4a505c };
    const juce::Colour quietWave { 0xff9aa3b2 };
    const juce::Colour heldWave { 0xffffa53a };
    const juce::Colour selectionWash { 0x40ff8a1f };
    const juce::Colour handle { 0xffff8a1f };
    const juce::Colour lamp { 0xff7dff6a };

    void drawFace (juce::Graphics& g)
    {
        const auto face = juce::Rectangle<float> (designSize, designSize).reduced (faceInset);
        g.setGradientFill (juce::ColourGradient (faceTop, face.getCentreX(), face.getY(), faceBottom, face.getCentreX(),
                                                 face.getBottom(), false));
        g.fillRoundedRectangle (face, faceCorner);
        g.setColour (rim);
        // A stroke is centred on its path, so the path is shrunk by half the rim width and the
        // corner radius by the same half; the stroke's outer edge then meets the face's edge
        // instead of spilling half a rim outside it.
        g.drawRoundedRectangle (face.reduced (rimWidth * 0.5f), faceCorner - rimWidth * 0.5f, rimWidth);
    }

    void drawSelection (juce::Graphics& g)
    {
        const juce::Rectangle<float> band (selectionLeft, selectionTop, selectionRight - selectionLeft,
                                           selectionBottom - selectionTop);
        g.setColour (selectionWash);
        g.fillRect (band);
        g.setColour (handle);
        g.fillRect (band.withWidth (handleWidth));
        g.fillRect (band.withLeft (band.getRight() - handleWidth));
    }

    void drawWave (juce::Graphics& g)
    {
        // Each bar gets an equal slot: (216 - 40) / 20 = 8.8 units, and the 8-unit bar is centred
        // in it with (8.8 - 8) / 2 = 0.4 units on each side.
        const float step = (waveRight - waveLeft) / static_cast<float> (barCount);

        for (int i = 0; i < barCount; ++i)
        {
            const float x = waveLeft + step * static_cast<float> (i) + (step - barWidth) * 0.5f;
            // Bar 7 starts at 40 + 8.8 * 7 + 0.4 = 102 and ends at 110, inside 96..164, so it is
            // held; bar 6 starts at 93.2 and bar 14 ends at 171.6, so both are quiet, which leaves
            // bars 7 to 13 orange.
            const bool held = x >= selectionLeft && x + barWidth <= selectionRight;
            const float half = barHeights[i];
            g.setColour (held ? heldWave : quietWave);
            // The bar spans centreY plus and minus its half-height, and a corner radius of half
            // the width gives it fully rounded ends.
            g.fillRoundedRectangle ({ x, centreY - half, barWidth, half * 2.0f }, barWidth * 0.5f);
        }
    }

    void drawLamp (juce::Graphics& g)
    {
        g.setColour (lamp);
        g.fillEllipse (juce::Rectangle<float> (lampRadius * 2.0f, lampRadius * 2.0f).withCentre (lampCentre));
    }
} // namespace

juce::Image OrvelleIconArtwork::render (int size)
{
    // The image starts cleared to transparent, so the corners outside the rounded face stay
    // transparent.
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // All drawing uses design units from here on; at size 48 the scale is 0.1875, so the 12-unit
    // face inset becomes 2.25 pixels.
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (size) / designSize));

    drawFace (g);
    drawSelection (g);
    drawWave (g);
    drawLamp (g);
    return image;
}
