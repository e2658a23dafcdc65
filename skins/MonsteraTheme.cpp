/*
 * Keys out the near-black background of two embedded art sheets, composes three character frames
 * from the main one, and draws sections of the sheets and a chamfered speech-bubble path. keyedArt
 * holds the one cached Art in a function-local static. prepareArt posts a single background job
 * that builds it, and artIsReady becomes true once it exists. readyArt checks that flag so
 * painting gets null instead of building the art itself. artSheet, philodendronSheet and
 * characterFrame all go through keyedArt, so their first call builds the set or waits for it.
 */
#include "skins/MonsteraTheme.h"

#include "skins/kit/EmbeddedImages.h"
#include "skins/kit/SkinFonts.h"
#include "tools/BackgroundWork.h"

#include <BinaryData.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace MonsteraTheme
{
    namespace
    {
        // A pixel is background when (0xAARRGGBB & backgroundMask) == 0: red, green, blue < 8.
        constexpr juce::uint32 backgroundMask = 0x00F8F8F8;

        // Indexed by the integer value of ArtAsset, so its order must follow the enum: entry 3 is
        // variegatedLeaf and entry 6 is selectionCorner. Each rectangle is x, y, width, height in
        // main-sheet pixels.
        const juce::Rectangle<int> spriteTable[] = {
            { 25, 8, 365, 304 },    // idleCharacter
            { 397, 8, 418, 304 },   // listeningCharacter
            { 818, 8, 462, 306 },   // findingCharacter
            { 205, 35, 130, 155 },  // variegatedLeaf
            { 25, 318, 1250, 292 }, // samplePanel
            { 330, 335, 945, 260 }, // sampleTrack
            { 533, 645, 38, 38 },   // selectionCorner
        };

        // Where the idle frame's variegated leaf lands in the listening and finding frames.
        const juce::Point<int> variegatedLeafInFrame { 180, 27 };

        // Positions in Art::frames, in the order composeCharacterFrames fills them: idle,
        // listening, finding.
        constexpr int idleFrame = 0, listeningFrame = 1, findingFrame = 2;

        // Chamfers of the pixel bubble (horizontal / vertical) and its tail.
        constexpr float tailOffset = 31.0f, tailLength = 8.0f;

        // Set only after the static Art in keyedArt has finished building, so reading true means
        // keyedArt returns without building or waiting.
        std::atomic<bool> artIsReady { false };

        /** Both keyed sheets and the character frames, made together once. */
        const Art& keyedArt()
        {
            // Built on the first call from any thread, and concurrent callers block until that
            // call finishes, as C++ static initialization requires. Both sheets are keyed before
            // the frames are composed from the first one.
            static const Art art = Art::fromKeyedSheets (
                loadSheetWithTransparentBackground (BinaryData::monstera_art_sheet_png,
                                                    (size_t) BinaryData::monstera_art_sheet_pngSize),
                loadSheetWithTransparentBackground (BinaryData::philodendron_art_sheet_png,
                                                    (size_t) BinaryData::philodendron_art_sheet_pngSize));
            // Stored on every call, but only ever after the static exists and only ever as true.
            artIsReady = true;
            return art;
        }

        const std::array<juce::Image, 3>& characterFrames() { return keyedArt().frames; }
    }

    void prepareArt()
    {
        // call_once posts the job once per process even when several threads call prepareArt
        // together; later calls return at once.
        static std::once_flag started;
        std::call_once (started,
                        []
                        {
                            // The job ignores the cancellation flag it is handed and returns a
                            // default Completion; building the static is its whole effect.
                            BackgroundWork::shared().post (
                                [] (const std::atomic<bool>&) -> BackgroundWork::Completion
                                {
                                    keyedArt();
                                    return {};
                                });
                        });
    }

    bool isArtReady() { return artIsReady.load(); }

    const Art* readyArt()
    {
        // While the flag is false this never touches keyedArt, so painting never waits on the
        // worker. Calling prepareArt again starts nothing new, because its call_once ignores
        // repeats.
        if (isArtReady())
            return &keyedArt();
        prepareArt();
        return nullptr;
    }

    Art Art::fromKeyedSheets (juce::Image keyedMainSheet, juce::Image keyedPhilodendronSheet)
    {
        Art art;
        art.frames = composeCharacterFrames (keyedMainSheet);
        art.mainSheet = std::move (keyedMainSheet);
        art.philodendron = std::move (keyedPhilodendronSheet);
        return art;
    }

    juce::Font pixelFont (float size, bool bold) { return SkinFonts::menlo (size, bold); }

    // The result starts fully transparent, so pixels marked as background are simply never
    // written. Background is found by a breadth-first flood fill from the border over near-black
    // pixels. A dark pixel inside the picture that does not reach the edge through other dark
    // pixels is kept.
    juce::Image loadSheetWithTransparentBackground (const void* data, size_t size)
    {
        const auto decoded = EmbeddedImages::decode (data, size);
        if (! decoded.isValid())
            return {};

        const int w = decoded.getWidth(), h = decoded.getHeight();
        juce::Image result (juce::Image::ARGB, w, h, true);
        const juce::Image::BitmapData source (decoded, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);

        // One flag per pixel, indexed x + y * w; in a 4 × 3 image, pixel (1, 2) is index 9.
        std::vector<juce::uint8> background ((size_t) w * (size_t) h, 0);
        std::vector<int> queue;
        queue.reserve ((size_t) w * (size_t) h / 2);

        // Marks and enqueues a pixel once, when it is still unmarked and near-black under
        // backgroundMask. 0xFF070707 masks to zero and joins the fill; 0xFF080000 keeps 0x00080000
        // and stops it. The unmarked test prevents duplicates, such as corners reached by both
        // border loops.
        const auto visit = [&] (int x, int y)
        {
            const auto index = x + y * w;
            if (background[(size_t) index] == 0 && (source.getPixelColour (x, y).getARGB() & backgroundMask) == 0)
            {
                background[(size_t) index] = 1;
                queue.push_back (index);
            }
        };

        for (int x = 0; x < w; ++x)
        {
            visit (x, 0);
            visit (x, h - 1);
        }
        for (int y = 0; y < h; ++y)
        {
            visit (0, y);
            visit (w - 1, y);
        }

        // queue grows while it is walked, so the bound is reread on every pass. Each index enters
        // once, so the loop ends after at most w * h steps. Coordinates come back from the index:
        // with w = 4, index 9 is x 1, y 2.
        for (size_t next = 0; next < queue.size(); ++next)
        {
            const int x = queue[next] % w, y = queue[next] / w;
            if (x > 0)
                visit (x - 1, y);
            if (x + 1 < w)
                visit (x + 1, y);
            if (y > 0)
                visit (x, y - 1);
            if (y + 1 < h)
                visit (x, y + 1);
        }

        // Each unmarked pixel is copied with its alpha forced to 255, so partly transparent source
        // pixels become fully opaque.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (background[(size_t) (x + y * w)] == 0)
                    target.setPixelColour (x, y, source.getPixelColour (x, y).withAlpha ((juce::uint8) 255));
        return result;
    }

    const juce::Image& artSheet() { return keyedArt().mainSheet; }

    const juce::Image& philodendronSheet() { return keyedArt().philodendron; }

    // The cast lets out-of-range enum values reach the bounds check, where they get an empty
    // rectangle instead of reading past the table.
    juce::Rectangle<int> artSourceBounds (ArtAsset asset)
    {
        const auto index = static_cast<int> (asset);
        if (index < 0 || index >= (int) std::size (spriteTable))
            return {};
        return spriteTable[index];
    }

    // Each frame is sized from its sprite rectangle even when the sheet is invalid, so callers
    // always get three images of fixed sizes.
    std::array<juce::Image, 3> composeCharacterFrames (const juce::Image& keyedSheet)
    {
        const ArtAsset sprites[] = { ArtAsset::idleCharacter, ArtAsset::listeningCharacter,
                                     ArtAsset::findingCharacter };
        std::array<juce::Image, 3> frames;
        for (int i = 0; i < 3; ++i)
        {
            const auto area = artSourceBounds (sprites[i]);
            frames[(size_t) i] = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
            if (! keyedSheet.isValid())
                continue;
            juce::Graphics g (frames[(size_t) i]);
            g.drawImage (keyedSheet, 0, 0, area.getWidth(), area.getHeight(), area.getX(), area.getY(), area.getWidth(),
                         area.getHeight(), false);
            // Only the listening and finding frames get the idle leaf. It is drawn at
            // variegatedLeafInFrame at its own size, after the body, so it lies on top.
            if (i != idleFrame)
            {
                const auto leafArea = artSourceBounds (ArtAsset::variegatedLeaf);
                g.drawImage (keyedSheet, variegatedLeafInFrame.x, variegatedLeafInFrame.y, leafArea.getWidth(),
                             leafArea.getHeight(), leafArea.getX(), leafArea.getY(), leafArea.getWidth(),
                             leafArea.getHeight(), false);
            }
        }
        return frames;
    }

    const juce::Image& characterFrame (ArtAsset asset)
    {
        // Every value other than the two posed frames, including the non-character assets, falls
        // through to the idle frame.
        switch (asset)
        {
        case ArtAsset::listeningCharacter:
            return characterFrames()[(size_t) listeningFrame];
        case ArtAsset::findingCharacter:
            return characterFrames()[(size_t) findingFrame];
        case ArtAsset::idleCharacter:
        case ArtAsset::variegatedLeaf:
        case ArtAsset::samplePanel:
        case ArtAsset::sampleTrack:
        case ArtAsset::selectionCorner:
        default:
            return characterFrames()[(size_t) idleFrame];
        }
    }

    void drawSheetSection (juce::Graphics& g, const juce::Image& sheet, juce::Rectangle<int> source,
                           juce::Rectangle<float> destination, float opacity)
    {
        // Opacity is reset to 1 afterwards rather than to its earlier value, so a caller that
        // wants another opacity must set it again. Destination edges are truncated: an x of 10.9
        // draws at 10.
        if (! sheet.isValid() || source.getWidth() <= 0 || source.getHeight() <= 0)
            return;
        g.setOpacity (opacity);
        g.drawImage (sheet, (int) destination.getX(), (int) destination.getY(), (int) destination.getWidth(),
                     (int) destination.getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight(),
                     false);
        g.setOpacity (1.0f);
    }

    void drawArtSection (juce::Graphics& g, juce::Rectangle<int> source, juce::Rectangle<float> destination,
                         float opacity)
    {
        drawSheetSection (g, artSheet(), source, destination, opacity);
    }

    void drawArtAsset (juce::Graphics& g, ArtAsset asset, juce::Rectangle<float> destination, float opacity)
    {
        drawArtSection (g, artSourceBounds (asset), destination, opacity);
    }

    void drawPhilodendronSection (juce::Graphics& g, juce::Rectangle<int> source, juce::Rectangle<float> destination,
                                  float opacity)
    {
        drawSheetSection (g, philodendronSheet(), source, destination, opacity);
    }

    // Traced clockwise from just right of the top-left corner. The tail is a triangle whose tip
    // sits tailLength beyond the edge at x + tailOffset. On top its base runs from x + 22 to x +
    // 41; on the bottom it runs from x + 40 back to x + 21. The chamfers are 9 by 7 at top left, 6
    // by 7 at top right, 7 by 6 at bottom right and 7 by 7 at bottom left.
    juce::Path createPixelBubblePath (juce::Rectangle<float> area, bool tailOnTop)
    {
        const auto x = area.getX(), y = area.getY(), R = area.getRight(), B = area.getBottom();
        juce::Path p;
        p.startNewSubPath (x + 9.0f, y);
        if (tailOnTop)
        {
            p.lineTo (x + 22.0f, y);
            p.lineTo (x + tailOffset, y - tailLength);
            p.lineTo (x + 41.0f, y);
        }
        p.lineTo (R - 6.0f, y);
        p.lineTo (R, y + 7.0f);
        p.lineTo (R, B - 6.0f);
        p.lineTo (R - 7.0f, B);
        if (! tailOnTop)
        {
            p.lineTo (x + 40.0f, B);
            p.lineTo (x + tailOffset, B + tailLength);
            p.lineTo (x + 21.0f, B);
        }
        p.lineTo (x + 7.0f, B);
        p.lineTo (x, B - 7.0f);
        p.lineTo (x, y + 7.0f);
        p.closeSubPath();
        return p;
    }
}
