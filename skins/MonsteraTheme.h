#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/**
    What the Monstera skin draws with: its palette, its pixel font, the two jungle art
    sheets with their near-black background keyed out, the sprite table of the main
    sheet, the three composed character frames, sheet-section drawing and the chamfered
    pixel speech bubble.

    The keyed sheets and the character frames are made once, together, on first use or on
    a worker started by prepareArt (a thread-safe function-local static; keying walks
    every pixel of two 1.5-megapixel sheets once, a noticeable fraction of a second on a
    busy machine, so the skin starts it early and paints without the pictures until they
    are ready), and kept until exit; after that nothing here allocates or locks except the paths and the
    font it returns. Drawing: message thread only.
*/
namespace MonsteraTheme
{
    inline const juce::Colour ink { 0xFF1E2A1E };
    inline const juce::Colour forest { 0xFF355E3B };
    inline const juce::Colour trackDark { 0xFF1D3620 };
    inline const juce::Colour trackLight { 0xFF365F39 };
    inline const juce::Colour waveform { 0xFF74C94C };
    inline const juce::Colour waveformGlow { 0x447CDB54 };
    inline const juce::Colour leaf { 0xFF608B36 };
    inline const juce::Colour leafLight { 0xFFA6D7A0 };
    inline const juce::Colour cream { 0xFFF4F1E8 };
    inline const juce::Colour coral { 0xFFF7A1A8 };
    inline const juce::Colour coralStrong { 0xFFFF7D87 };

    /** Sprites of the main art sheet. */
    enum class ArtAsset : int
    {
        idleCharacter = 0,
        listeningCharacter = 1,
        findingCharacter = 2,
        variegatedLeaf = 3, // the cream leaf of the idle character
        samplePanel = 4,    // the first sample panel, character included
        sampleTrack = 5,    // its track part, without the character
        selectionCorner = 6 // fern sprig and top arm of a selection corner marker
    };

    /** "Menlo" (or the system's stand-in) at `size`, bold or plain. */
    juce::Font pixelFont (float size, bool bold);

    /** The keyed pictures the skin draws: both sheets and the three character frames. */
    struct Art
    {
        juce::Image mainSheet;
        juce::Image philodendron;
        std::array<juce::Image, 3> frames; // idle, listening, finding

        /** A set from two keyed sheets, the frames composed from the first. Allocates. */
        static Art fromKeyedSheets (juce::Image keyedMainSheet, juce::Image keyedPhilodendronSheet);
    };

    /** The embedded set once it is ready, else null (and its making is started). Painting
        uses this, so it never waits for the keying. Message thread; no locks. */
    const Art* readyArt();

    /** Starts keying the sheets and composing the character frames as a job of the
        application's BackgroundWork, once per process; returns at once. Any thread. */
    void prepareArt();

    /** True once the keyed sheets and frames exist, so that reaching them cannot wait
        for the keying. Painting draws the images only then. Any thread; no locks. */
    bool isArtReady();

    /** The keyed sheets; invalid images when the embedded bytes do not decode. The first
        call from anywhere makes both sheets and the frames (or waits for prepareArt's
        worker to finish them). */
    const juce::Image& artSheet();
    const juce::Image& philodendronSheet();

    /** Where an asset lies on the main sheet; empty for values outside the table. */
    juce::Rectangle<int> artSourceBounds (ArtAsset asset);

    /** The listening frame for listeningCharacter, the finding frame for
        findingCharacter, the idle frame for every other value. */
    const juce::Image& characterFrame (ArtAsset asset);

    /** Copies `source` of the main sheet stretched into `destination` (truncated to whole
        pixels) at `opacity`; leaves the context's opacity at 1. */
    void drawArtSection (juce::Graphics& g, juce::Rectangle<int> source, juce::Rectangle<float> destination,
                         float opacity);
    void drawArtAsset (juce::Graphics& g, ArtAsset asset, juce::Rectangle<float> destination, float opacity);
    /** The same on the philodendron sheet. */
    void drawPhilodendronSection (juce::Graphics& g, juce::Rectangle<int> source, juce::Rectangle<float> destination,
                                  float opacity);

    /** A speech bubble with chamfered corners and a tail 8 pixels long at x + 31, on the
        top edge or the bottom edge. Allocates. */
    juce::Path createPixelBubblePath (juce::Rectangle<float> area, bool tailOnTop);

    //==============================================================================
    // The steps behind the cached images, for tests and for anyone holding other pictures.

    /** Decodes the bytes and makes every near-black pixel (red, green and blue below 8)
        that is 4-connected to the border fully transparent, and every other pixel fully
        opaque. An invalid image when the bytes do not decode. Allocates. */
    juce::Image loadSheetWithTransparentBackground (const void* data, size_t size);

    /** The three character frames (idle, listening, finding) cut from a keyed main sheet,
        the idle frame's variegated leaf laid over the other two; fully transparent frames
        of the right sizes when the sheet is invalid. Allocates. */
    std::array<juce::Image, 3> composeCharacterFrames (const juce::Image& keyedSheet);

    /** drawArtSection on any sheet: nothing for an invalid sheet or an empty source. */
    void drawSheetSection (juce::Graphics& g, const juce::Image& sheet, juce::Rectangle<int> source,
                           juce::Rectangle<float> destination, float opacity);
}
