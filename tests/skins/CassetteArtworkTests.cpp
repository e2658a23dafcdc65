#include <BinaryData.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The cassette skin stretches its images onto fixed design rectangles and paints lamps,
// reels, buttons and text over them, so each picture must put its parts where the skin
// draws: these checks read the embedded PNGs back and look at those places.

namespace
{
    juce::Image decode (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

    struct Embedded
    {
        const char* name;
        const char* data;
        int size;
        int width, height;
        juce::Point<int> solid; // a point inside the drawn thing
    };

    const Embedded images[] = {
        { "chassis",
          BinaryData::cassetteskinchassis_png,
          BinaryData::cassetteskinchassis_pngSize,
          1835,
          857,
          { 100, 100 } },
        { "reel", BinaryData::cassetteskinreel_png, BinaryData::cassetteskinreel_pngSize, 1254, 1254, { 627, 140 } },
        { "record", BinaryData::cassetterecord_png, BinaryData::cassetterecord_pngSize, 278, 279, { 139, 139 } },
        { "play", BinaryData::cassetteplay_png, BinaryData::cassetteplay_pngSize, 278, 279, { 139, 139 } },
        { "export", BinaryData::cassetteexport_png, BinaryData::cassetteexport_pngSize, 277, 279, { 138, 60 } },
        { "close", BinaryData::cassetteclose_png, BinaryData::cassetteclose_pngSize, 275, 278, { 137, 139 } },
        { "handle",
          BinaryData::cassetteselectionhandle_png,
          BinaryData::cassetteselectionhandle_pngSize,
          217,
          209,
          { 108, 104 } },
        { "cap",
          BinaryData::cassetteselectionboundarycap_png,
          BinaryData::cassetteselectionboundarycap_pngSize,
          95,
          214,
          { 47, 107 } },
        { "strip",
          BinaryData::cassettestatusstrip_png,
          BinaryData::cassettestatusstrip_pngSize,
          493,
          111,
          { 246, 30 } },
        { "knob", BinaryData::cassetteknob_png, BinaryData::cassetteknob_pngSize, 179, 181, { 89, 90 } },
    };

    juce::Image image (const char* name)
    {
        for (auto& e : images)
            if (juce::String (e.name) == name)
                return decode (e.data, e.size);
        return {};
    }

    /** Maps a point of a design rectangle onto the image stretched over it. */
    juce::Point<int> designToImage (const juce::Image& img, juce::Rectangle<float> designArea,
                                    juce::Point<float> designPoint)
    {
        return {
            (int) std::floor ((designPoint.x - designArea.getX()) * (float) img.getWidth() / designArea.getWidth()),
            (int) std::floor ((designPoint.y - designArea.getY()) * (float) img.getHeight() / designArea.getHeight())
        };
    }

    const juce::Rectangle<float> chassisArea { 0.0f, 0.0f, 1160.0f, 542.0f };
    const juce::Rectangle<float> stripArea { 455.0f, 424.0f, 250.0f, 37.0f };

    juce::Colour chassisAt (const juce::Image& chassis, float x, float y)
    {
        const auto p = designToImage (chassis, chassisArea, { x, y });
        return chassis.getPixelAt (p.x, p.y);
    }

    bool isDark (juce::Colour c) { return c.getAlpha() == 255 && c.getBrightness() < 0.2f; }
    bool isReddish (juce::Colour c) { return c.getRed() > c.getGreen() + 50 && c.getRed() > c.getBlue() + 50; }
}

TEST (CassetteArtwork, EveryImageDecodesAtItsSizeWithAlpha)
{
    for (auto& e : images)
    {
        const auto img = decode (e.data, e.size);
        ASSERT_TRUE (img.isValid()) << e.name;
        EXPECT_EQ (img.getWidth(), e.width) << e.name;
        EXPECT_EQ (img.getHeight(), e.height) << e.name;
        EXPECT_TRUE (img.hasAlphaChannel()) << e.name;
        EXPECT_EQ (img.getPixelAt (e.solid.x, e.solid.y).getAlpha(), 255) << e.name;
    }
}

TEST (CassetteArtwork, ChassisIsOpaqueWithDarkWindowOpeningsHolesAndBand)
{
    const auto chassis = image ("chassis");
    ASSERT_TRUE (chassis.isValid());

    // The body covers the whole design apart from its rounded corners.
    EXPECT_EQ (chassis.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (chassis.getPixelAt (1834, 856).getAlpha(), 0);
    for (int y = 20; y < 840; y += 7)
        for (int x = 20; x < 1815; x += 7)
            ASSERT_EQ (chassis.getPixelAt (x, y).getAlpha(), 255) << "hole in the body at " << x << "," << y;

    // The tape window is dark everywhere the waveform runs between the reels.
    for (float y = 192.0f; y < 334.0f; y += 4.0f)
        for (float x = 300.0f; x < 855.0f; x += 4.0f)
            ASSERT_TRUE (isDark (chassisAt (chassis, x, y))) << "window not dark at design " << x << "," << y;

    // Round reel openings, a little wider than the reels (radius 102) all round.
    for (auto centre : { juce::Point<float> (191.0f, 256.0f), juce::Point<float> (961.0f, 256.0f) })
        for (int i = 0; i < 16; ++i)
        {
            const auto angle = juce::MathConstants<float>::twoPi * (float) i / 16.0f;
            const auto p = centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * 104.0f;
            EXPECT_TRUE (isDark (chassisAt (chassis, p.x, p.y))) << "opening rim at " << p.toString();
        }

    // Dark holes show around each button plate (the plates are drawn 5 design pixels inside
    // their control regions, and pressed ones shrink and drop).
    const juce::Rectangle<float> buttons[] = { { 178.0f, 405.0f, 70.0f, 68.0f },
                                               { 912.0f, 405.0f, 70.0f, 68.0f },
                                               { 923.0f, 78.0f, 60.0f, 58.0f },
                                               { 997.0f, 78.0f, 60.0f, 58.0f } };
    for (auto b : buttons)
    {
        const auto ring = b.expanded (2.0f);
        for (auto p : { ring.getTopLeft(), juce::Point<float> (ring.getCentreX(), ring.getY()),
                        juce::Point<float> (ring.getX(), ring.getCentreY()) })
            EXPECT_LT (chassisAt (chassis, p.x, p.y).getBrightness(), 0.35f) << "hole edge of " << b.toString();
        EXPECT_TRUE (isDark (chassisAt (chassis, b.getCentreX(), b.getCentreY()))) << b.toString();
    }

    // The label: light paper, the red stripe along its top, the dark band under the text.
    EXPECT_GT (chassisAt (chassis, 300.0f, 92.0f).getBrightness(), 0.8f);
    for (float x : { 80.0f, 500.0f, 890.0f })
        EXPECT_TRUE (isReddish (chassisAt (chassis, x, 62.0f))) << x;
    for (float x : { 480.0f, 690.0f, 900.0f })
        for (float y : { 92.0f, 104.0f, 115.0f })
            EXPECT_TRUE (isDark (chassisAt (chassis, x, y))) << "text band at " << x << "," << y;

    // The cream plastic: warm and light, left of the window and below it.
    for (auto p : { juce::Point<float> (40.0f, 256.0f), juce::Point<float> (700.0f, 372.0f) })
    {
        const auto c = chassisAt (chassis, p.x, p.y);
        EXPECT_GT (c.getBrightness(), 0.55f) << p.toString();
        EXPECT_GT (c.getRed(), c.getBlue()) << p.toString();
    }
}

TEST (CassetteArtwork, ReelIsRoundFiveFoldAndTransparentAround)
{
    const auto reel = image ("reel");
    ASSERT_TRUE (reel.isValid());
    const juce::Point<float> centre { 627.0f, 627.0f };
    const auto at = [&] (float radius, float angle)
    {
        const auto p = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
        return reel.getPixelAt ((int) p.x, (int) p.y);
    };

    for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (1253, 0), juce::Point<int> (0, 1253),
                         juce::Point<int> (1253, 1253), juce::Point<int> (180, 180) })
        EXPECT_EQ (reel.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();

    // Brown tape all round, cream hub; the same picture every fifth of a turn.
    for (int i = 0; i < 72; ++i)
    {
        const auto tape = at (480.0f, juce::MathConstants<float>::twoPi * (float) i / 72.0f);
        ASSERT_EQ (tape.getAlpha(), 255) << i;
        EXPECT_GT (tape.getRed(), tape.getBlue() + 30) << i;
        EXPECT_LT (tape.getBrightness(), 0.7f) << i;
    }
    // Five cream spokes, straight up and every fifth of a turn on, with clear gaps between.
    const auto fifth = juce::MathConstants<float>::twoPi / 5.0f;
    for (int k = 0; k < 5; ++k)
    {
        const auto spoke = at (230.0f, fifth * (float) k);
        EXPECT_EQ (spoke.getAlpha(), 255) << k;
        EXPECT_GT (spoke.getBrightness(), 0.6f) << k;
        EXPECT_EQ (at (230.0f, fifth * ((float) k + 0.5f)).getAlpha(), 0) << k;
    }
    EXPECT_GT (at (330.0f, 0.1f).getBrightness(), 0.6f) << "cream rim";
}

TEST (CassetteArtwork, StatusStripHasCopperRingsAroundTheLamps)
{
    const auto strip = image ("strip");
    ASSERT_TRUE (strip.isValid());
    for (int y = 8; y < 103; y += 5)
        for (int x = 8; x < 485; x += 5)
            ASSERT_EQ (strip.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;

    for (int lamp = 0; lamp < 5; ++lamp)
    {
        const juce::Point<float> lampCentre { 499.0f + 40.1f * (float) lamp + 3.5f, 442.2f + 3.5f };
        // Under the lamp a dark socket, around it copper on every side.
        const auto socket = designToImage (strip, stripArea, lampCentre);
        EXPECT_LT (strip.getPixelAt (socket.x, socket.y).getBrightness(), 0.2f) << lamp;
        for (auto offset : { juce::Point<float> (6.0f, 0.0f), juce::Point<float> (-6.0f, 0.0f),
                             juce::Point<float> (0.0f, 6.0f), juce::Point<float> (0.0f, -6.0f) })
        {
            const auto p = designToImage (strip, stripArea, lampCentre + offset);
            const auto c = strip.getPixelAt (p.x, p.y);
            EXPECT_GT (c.getRed(), c.getBlue() + 40) << "lamp " << lamp << " offset " << offset.toString();
            EXPECT_GT (c.getBrightness(), 0.25f) << "lamp " << lamp << " offset " << offset.toString();
        }
    }
    // Between the rings the plate is dark.
    const auto between = designToImage (strip, stripArea, { 522.5f, 445.7f });
    EXPECT_LT (strip.getPixelAt (between.x, between.y).getBrightness(), 0.3f);
}

TEST (CassetteArtwork, ButtonsHandleCapAndKnobLookTheirPart)
{
    // Record: a red dot in the middle of a pale plate; close: a red plate with a cream cross.
    const auto record = image ("record");
    EXPECT_TRUE (isReddish (record.getPixelAt (139, 139)));
    EXPECT_FALSE (isReddish (record.getPixelAt (139, 30)));
    const auto close = image ("close");
    EXPECT_TRUE (isReddish (close.getPixelAt (137, 40)));
    EXPECT_GT (close.getPixelAt (137, 139).getBrightness(), 0.7f);
    // Play: a dark triangle in the middle; export: dark arrow shaft over a pale plate.
    EXPECT_TRUE (isDark (image ("play").getPixelAt (139, 139)));
    EXPECT_TRUE (isDark (image ("export").getPixelAt (138, 110)));

    // The handle: a 3 x 3 grid of dark holes on a lighter plate.
    const auto handle = image ("handle");
    int darkHoles = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            darkHoles += handle.getPixelAt (54 + i * 48, 52 + j * 46).getBrightness() < 0.25f ? 1 : 0;
    EXPECT_EQ (darkHoles, 9);
    EXPECT_GT (handle.getPixelAt (80, 75).getBrightness(), 0.4f);

    // The cap: solid the whole way down.
    const auto cap = image ("cap");
    for (int y = 0; y < 214; y += 3)
        ASSERT_EQ (cap.getPixelAt (47, y).getAlpha(), 255) << y;

    // The knob is round: clear corners, solid middle.
    const auto knob = image ("knob");
    EXPECT_EQ (knob.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (knob.getPixelAt (176, 178).getAlpha(), 0);
    EXPECT_EQ (knob.getPixelAt (89, 90).getAlpha(), 255);
}
