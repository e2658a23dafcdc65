/*
 * Draws the swordswoman with her sword on a 4-pixel cell canvas, painting layers back to front:
 * back hair, robe with collar and sash, neck and head, front hair and ribbon, brows and eyes (open
 * or closed), sleeves, sword, then hands. Each fill carries a Part tag. Later outline passes use
 * these tags to draw skin-coloured lines where face meets hair, dark robe lines between sleeve and
 * cloth, and shadowed skin lines between hands and clothes, then ink around most parts. Part of
 * the blade right of the guard is then erased. The public rectangles mark regions in image pixels,
 * and the blink artwork cuts blinkArea from the closed-eye render.
 */
#include "artwork/WuxiaSwordswomanArtwork.h"

#include "artwork/PixelCanvas.h"
#include "artwork/WuxiaPalette.h"

#include <cmath>

using namespace WuxiaPalette;

// Image x = design x - 20 (the skin draws the picture at design (20, 0) unscaled).
const juce::Rectangle<int> WuxiaSwordswomanArtwork::handArea { 70, 168, 145, 152 };
// These areas use the same offset: blinkArea at image x 177 is design x 197, where the 99 x 71
// blink image is laid.
const juce::Rectangle<int> WuxiaSwordswomanArtwork::swordEndArea { 520, 194, 30, 142 };
const juce::Rectangle<int> WuxiaSwordswomanArtwork::blinkArea { 177, 98, 99, 71 };
const juce::Rectangle<int> WuxiaSwordswomanArtwork::leftEyeWindow { 183, 140, 41, 31 };
const juce::Rectangle<int> WuxiaSwordswomanArtwork::rightEyeWindow { 227, 140, 42, 31 };
// bladeRows covers y 216 to 288, the same rows as bladeTop and bladeBottom below, and x 184 to
// 550.
const juce::Rectangle<int> WuxiaSwordswomanArtwork::bladeRows { 184, 216, 366, 72 };

namespace
{
    // Each canvas cell covers 4 x 4 image pixels, which is why most eye and feature sizes below
    // are multiples of 4.
    constexpr int cell = 4;

    // Every fill and paint is given one of these tags; render's outline calls name them to choose
    // where lines are drawn, so drawing a shape under the wrong tag changes its outline.
    enum Part
    {
        none = PixelCanvas::noPart,
        hairBack,
        cloth,
        innerCollar,
        trim,
        sash,
        sleeve,
        neck,
        face,
        hairFront,
        ribbon,
        eye,
        mouth,
        blade,
        guard,
        grip,
        pommel,
        tassel,
        hand,
        outline
    };

    // The face and the two eyes (image pixels).
    constexpr float faceCentreX = 226.0f;
    // The eyes sit 23 px either side of faceCentreX (226 - 23 and 226 + 23), on the same row.
    const juce::Point<float> leftEye { 203.0f, 155.0f };
    const juce::Point<float> rightEye { 249.0f, 155.0f };
    constexpr float eyeHalfWidth = 13.0f;

    // The sword: blade rows, guard, grip and pommel.
    constexpr float bladeTop = 216.0f, bladeBottom = 288.0f;
    // (216 + 288) / 2 = 252; the grip, pommel, tassel, palms and fingers are all placed relative
    // to this row.
    constexpr float bladeMiddle = 0.5f * (bladeTop + bladeBottom);
    const juce::Rectangle<float> guardArea { 164.0f, 204.0f, 16.0f, 96.0f };
    const juce::Rectangle<float> gripArea { 84.0f, bladeMiddle - 12.0f, 80.0f, 24.0f };
    const juce::Rectangle<float> pommelArea { 70.0f, bladeMiddle - 16.0f, 16.0f, 32.0f };

    // Adds ±0.05 of per-cell noise to the level before the ramp lookup; each region passes its own
    // seed so its texture is repeatable and differs from its neighbours'.
    juce::Colour shadeOf (const std::vector<juce::Colour>& shades, float level, int c, int r, int seed)
    {
        return PixelCanvas::ramp (shades, level + 0.05f * cellNoise (c, r, seed), c, r);
    }

    juce::Path rect (juce::Rectangle<float> r)
    {
        juce::Path p;
        p.addRectangle (r);
        return p;
    }

    // A closed straight-edged path through the points in order, the first starting the subpath.
    juce::Path polygon (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path p;
        bool first = true;
        for (auto q : points)
        {
            if (first)
                p.startNewSubPath (q);
            else
                p.lineTo (q);
            first = false;
        }
        p.closeSubPath();
        return p;
    }

    //==============================================================================
    void drawBackHair (PixelCanvas& canvas)
    {
        // Long hair streaming to the left in the wind, down past her shoulders.
        juce::Path flow;
        // The outer edge curves out to the left while the path steps back in between curves,
        // cutting separate locks whose tips reach (24, 214), (30, 300), (58, 332) and (116, 340).
        flow.startNewSubPath (196.0f, 70.0f);
        flow.quadraticTo (120.0f, 60.0f, 70.0f, 110.0f);
        flow.quadraticTo (36.0f, 150.0f, 24.0f, 214.0f);
        flow.lineTo (48.0f, 200.0f);
        flow.quadraticTo (40.0f, 250.0f, 30.0f, 300.0f);
        flow.lineTo (62.0f, 270.0f);
        flow.quadraticTo (66.0f, 300.0f, 58.0f, 332.0f);
        flow.lineTo (96.0f, 296.0f);
        flow.quadraticTo (110.0f, 318.0f, 116.0f, 340.0f);
        flow.lineTo (136.0f, 300.0f);
        flow.lineTo (150.0f, 240.0f);
        flow.lineTo (190.0f, 190.0f);
        flow.closeSubPath();
        // And a fall behind her right shoulder.
        flow.startNewSubPath (262.0f, 90.0f);
        flow.quadraticTo (300.0f, 150.0f, 294.0f, 214.0f);
        flow.lineTo (306.0f, 262.0f);
        flow.lineTo (276.0f, 236.0f);
        flow.lineTo (262.0f, 180.0f);
        flow.closeSubPath();

        canvas.fillPath (
            flow,
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // Strands run down and to the left: stripes across that direction.
                const auto phase = (p.x * 0.8f + p.y * 0.45f) * 0.09f;
                const auto strand = std::sin (phase);
                // Hair left of x 200 darkens by 0.0008 per pixel; at x 24 that is 176 × 0.0008 ≈
                // 0.14 darker.
                auto level = 0.26f + 0.16f * strand - 0.0008f * (float) std::max (0.0f, 200.0f - p.x);
                // This term has half the phase frequency, so the narrow bright bands where it
                // exceeds 0.93 recur about every 152 px.
                if (std::sin (phase * 0.5f + 0.7f) > 0.93f)
                    level += 0.3f; // a strand catching the light
                return flatShade (hair, level);
            },
            hairBack);
    }

    void drawRobe (PixelCanvas& canvas)
    {
        // Shoulders and body down to the waist, a little turned towards the sword.
        juce::Path body;
        // The body spans x 126 to 344 and runs from the chin line at y 206 down to y 352.
        body.startNewSubPath (226.0f, 206.0f);
        body.quadraticTo (300.0f, 206.0f, 326.0f, 236.0f);
        body.quadraticTo (346.0f, 290.0f, 344.0f, 352.0f);
        body.lineTo (126.0f, 352.0f);
        body.quadraticTo (124.0f, 280.0f, 140.0f, 236.0f);
        body.quadraticTo (160.0f, 208.0f, 226.0f, 206.0f);
        body.closeSubPath();
        canvas.fillPath (
            body,
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                const auto fold = std::sin (p.x * 0.09f + p.y * 0.02f);
                // The robe lightens 0.0022 per pixel right of the face centre: at x 326 it is 0.22
                // above the middle, before the ±0.1 fold.
                const auto level = 0.42f + 0.0022f * (p.x - 226.0f) + 0.1f * fold;
                return flatShade (robe, level);
            },
            cloth);

        // The crossed collar: white under-robe, gold-trimmed red lapels meeting at the left.
        canvas.paintOnto (
            polygon (
                { { 208.0f, 204.0f }, { 248.0f, 204.0f }, { 238.0f, 236.0f }, { 222.0f, 300.0f }, { 200.0f, 236.0f } }),
            [] (int c, int r)
            { return shadeOf (skin, 0.92f, c, r, 32).interpolatedWith (juce::Colours::white, 0.55f); },
            cloth);
        // The two lapels mirror each other about faceCentreX. At the collar they start at x 202
        // and 250 and flare out to 190 and 262, then narrow to x 220 and 228 beside x 222 at y
        // 306.
        for (auto side : { -1.0f, 1.0f })
        {
            const auto x0 = faceCentreX + side * 24.0f;
            juce::Path lapel = polygon ({ { x0, 204.0f },
                                          { x0 + side * 12.0f, 206.0f },
                                          { 224.0f + side * 4.0f, 306.0f },
                                          { 222.0f, 306.0f } });
            canvas.paintOnto (lapel, [] (int c, int r) { return shadeOf (gold, 0.55f, c, r, 33); });
        }

        // A dark sash at the waist with a gold cord.
        canvas.paintOnto (rect ({ 120.0f, 312.0f, 230.0f, 30.0f }),
                          [&canvas] (int c, int r)
                          {
                              const auto y = canvas.centreOf (c, r).y;
                              // The sash band runs from y 312 to 342; cells with centres above 316
                              // or below 338 form the gold edges, and the rest is dark.
                              if (y < 316.0f || y > 338.0f)
                                  return shadeOf (gold, 0.5f, c, r, 34);
                              return shadeOf (hair, 0.55f, c, r, 35);
                          });
        // The gold cord hangs from inside the sash down to y 352, the bottom of the robe.
        canvas.paintOnto (rect ({ 236.0f, 318.0f, 12.0f, 34.0f }),
                          [] (int c, int r) { return shadeOf (gold, 0.7f, c, r, 36); });
    }

    void drawFace (PixelCanvas& canvas)
    {
        canvas.fillPath (
            rect ({ 212.0f, 186.0f, 28.0f, 24.0f }), [] (int c, int r) { return shadeOf (skin, 0.35f, c, r, 41); },
            neck);

        juce::Path head;
        head.startNewSubPath (178.0f, 120.0f);
        // The head runs from x 178 to 274, 96 px across and centred on faceCentreX, and from the
        // crown at y 84 to the chin at y 206, where the neck and collar meet it.
        head.quadraticTo (178.0f, 86.0f, faceCentreX, 84.0f);
        head.quadraticTo (274.0f, 86.0f, 274.0f, 120.0f);
        head.quadraticTo (274.0f, 172.0f, 252.0f, 192.0f);
        head.quadraticTo (236.0f, 206.0f, faceCentreX, 206.0f);
        head.quadraticTo (216.0f, 206.0f, 200.0f, 192.0f);
        head.quadraticTo (178.0f, 172.0f, 178.0f, 120.0f);
        head.closeSubPath();
        canvas.fillPath (
            head,
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // Level starts at 0.78, falls 0.006 per pixel left of x 205 and 0.004 per pixel
                // below y 180. Alone, each drops it under 0.7 once x < about 191.7 (0.08 / 0.006 ≈
                // 13.3 px) or y > 200, giving a shadowed left cheek and a darker jaw band.
                const auto level =
                    0.78f - 0.006f * std::max (0.0f, 205.0f - p.x) - 0.004f * std::max (0.0f, p.y - 180.0f);
                return level > 0.7f ? skin[3] : skin[2]; // flat, undithered: a calm face
            },
            face);
    }

    void drawFrontHair (PixelCanvas& canvas)
    {
        // Crown and bangs with pointed locks over the forehead.
        juce::Path crown;
        // The lower edge zigzags between y 104 and 134 to cut pointed bangs. The crown's sides at
        // x 168 and 284 lie outside the head's 178 to 274, so the hair wraps the head.
        crown.startNewSubPath (168.0f, 150.0f);
        crown.quadraticTo (160.0f, 60.0f, faceCentreX, 50.0f);
        crown.quadraticTo (292.0f, 58.0f, 284.0f, 150.0f);
        crown.lineTo (270.0f, 118.0f);
        crown.lineTo (262.0f, 134.0f);
        crown.lineTo (252.0f, 108.0f);
        crown.lineTo (238.0f, 128.0f);
        crown.lineTo (228.0f, 104.0f);
        crown.lineTo (214.0f, 130.0f);
        crown.lineTo (204.0f, 108.0f);
        crown.lineTo (192.0f, 132.0f);
        crown.lineTo (184.0f, 116.0f);
        crown.closeSubPath();
        // Side locks framing the face down to the shoulders.
        crown.startNewSubPath (166.0f, 110.0f);
        crown.quadraticTo (160.0f, 190.0f, 176.0f, 232.0f);
        crown.lineTo (186.0f, 206.0f);
        crown.quadraticTo (182.0f, 160.0f, 186.0f, 124.0f);
        crown.closeSubPath();
        crown.startNewSubPath (286.0f, 110.0f);
        crown.quadraticTo (294.0f, 190.0f, 278.0f, 236.0f);
        crown.lineTo (266.0f, 206.0f);
        crown.quadraticTo (270.0f, 160.0f, 266.0f, 124.0f);
        crown.closeSubPath();
        // A high topknot.
        crown.addPath (ellipse ({ 232.0f, 44.0f }, 22.0f, 16.0f));

        const juce::Point<float> shineCentre { 226.0f, 96.0f };
        canvas.fillPath (
            crown,
            [&canvas, shineCentre] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // Strands repeat every 2π / 0.16 ≈ 39 px across, measured from the face centre,
                // and the small x term lightens the right side.
                const auto strand = std::sin ((p.x - faceCentreX) * 0.16f);
                auto level = 0.34f + 0.1f * strand + 0.0015f * (p.x - faceCentreX);
                // A glossy ring of light across the crown.
                const auto ring = std::abs ((p - shineCentre).getDistanceFromOrigin() - 36.0f);
                if (ring < 5.0f && p.y < 96.0f)
                    level += 0.45f;
                return flatShade (hair, level);
            },
            hairFront);

        // A red ribbon round the topknot with two tails flying left.
        canvas.fillPath (
            rect ({ 212.0f, 52.0f, 40.0f, 8.0f }), [] (int c, int r) { return shadeOf (robe, 0.62f, c, r, 52); },
            ribbon);
        juce::Path tails;
        // Two ribbon tails, each a loop from the knot out to the left and back, tagged ribbon like
        // the band.
        tails.startNewSubPath (214.0f, 54.0f);
        tails.quadraticTo (170.0f, 40.0f, 122.0f, 58.0f);
        tails.lineTo (140.0f, 66.0f);
        tails.lineTo (126.0f, 72.0f);
        tails.quadraticTo (176.0f, 60.0f, 214.0f, 62.0f);
        tails.closeSubPath();
        tails.startNewSubPath (214.0f, 60.0f);
        tails.quadraticTo (180.0f, 76.0f, 136.0f, 96.0f);
        tails.lineTo (152.0f, 98.0f);
        tails.quadraticTo (186.0f, 84.0f, 216.0f, 66.0f);
        tails.closeSubPath();
        canvas.fillPath (
            tails,
            [&canvas] (int c, int r)
            {
                // The tails darken towards their tips: 0.0025 per pixel left of x 170, so at x 122
                // level is 0.38.
                const auto level = 0.5f + 0.0025f * (canvas.centreOf (c, r).x - 170.0f);
                return shadeOf (robe, level, c, r, 53);
            },
            ribbon);
    }

    void drawEye (PixelCanvas& canvas, juce::Point<float> centre, bool closed, float side)
    {
        // Colours go down with paintOnto tagged face, as solid rectangles with no shading.
        const auto paintCells = [&canvas] (juce::Rectangle<float> area, juce::Colour colour)
        {
            canvas.paintOnto (
                rect (area), [colour] (int, int) { return colour; }, face);
        };
        // Each eye spans 26 px from x0 to x1. side is -1 for the eye on the image's left and +1
        // for the one on the right.
        const auto x0 = centre.x - eyeHalfWidth, x1 = centre.x + eyeHalfWidth;
        if (closed)
        {
            // A lowered lid: a lash line curving down, the lid above it in shadow.
            paintCells ({ x0, centre.y - 8.0f, 2.0f * eyeHalfWidth, 8.0f }, skin[2]);
            paintCells ({ x0, centre.y, 2.0f * eyeHalfWidth, 4.0f }, ink);
            paintCells ({ x0 + 4.0f, centre.y + 4.0f, 2.0f * eyeHalfWidth - 8.0f, 4.0f }, ink);
            // An extra lash cell sits just past the outer corner, left of x0 for the left eye and
            // right of x1 for the right. In both states it lies one cell above the main lash line.
            paintCells ({ side < 0 ? x0 - 4.0f : x1, centre.y - 4.0f, 4.0f, 4.0f }, ink);
            return;
        }
        // Open: heavy upper lash line, white, a dark red-brown iris with a light glint.
        paintCells ({ x0, centre.y - 8.0f, 2.0f * eyeHalfWidth, 4.0f }, ink);
        paintCells ({ side < 0 ? x0 - 4.0f : x1, centre.y - 12.0f, 4.0f, 4.0f }, ink);
        paintCells ({ x0 + 2.0f, centre.y - 4.0f, 2.0f * eyeHalfWidth - 4.0f, 12.0f }, juce::Colour (0xfff6ece4));
        // The iris shifts 2 px outward on each side: for the left eye at x 203 it starts at 195
        // and covers 195 to 207.
        const auto irisX = centre.x - 6.0f + side * 2.0f;
        paintCells ({ irisX, centre.y - 4.0f, 12.0f, 12.0f }, juce::Colour (0xff3a1414));
        paintCells ({ irisX + 4.0f, centre.y, 4.0f, 8.0f }, ink);
        paintCells ({ irisX, centre.y + 4.0f, 4.0f, 4.0f }, juce::Colour (0xff8a2a22));
        // The glint sits in the iris's upper-right cell, and a dark pupil column runs down its
        // middle.
        paintCells ({ irisX + 8.0f, centre.y - 4.0f, 4.0f, 4.0f }, juce::Colour (0xfffff8f0));
        paintCells ({ x0 + 4.0f, centre.y + 8.0f, 2.0f * eyeHalfWidth - 8.0f, 4.0f }, skin[1]);
    }

    void drawFaceDetails (PixelCanvas& canvas, bool eyesClosed)
    {
        // Brows: thin, rising to the outside, set in a frown of resolve.
        for (auto side : { -1.0f, 1.0f })
        {
            // Each brow's inner end sits at y 140 to 144 and its outer end at 132 to 136, so the
            // brow rises towards the outside. For the left eye it runs from x 215 out to 189.
            const auto eye = side < 0 ? leftEye : rightEye;
            canvas.paintOnto (
                polygon ({ { eye.x - side * 12.0f, 140.0f },
                           { eye.x + side * 14.0f, 132.0f },
                           { eye.x + side * 14.0f, 136.0f },
                           { eye.x - side * 12.0f, 144.0f } }),
                [] (int, int) { return hair[1]; }, face);
            drawEye (canvas, eye, eyesClosed, side);
        }
        // Nose shadow, mouth and a touch of colour on the cheeks.
        canvas.paintOnto (
            rect ({ 228.0f, 172.0f, 4.0f, 8.0f }), [] (int, int) { return skin[1]; }, face);
        canvas.paintOnto (
            rect ({ 218.0f, 190.0f, 16.0f, 4.0f }), [] (int, int) { return juce::Colour (0xff9a2a2e); }, face);
        // The cheek blush marks sit 38 px either side of x 226 (188 + 6 and 256 + 6 are their
        // centres), just below the eyes.
        for (auto x : { 188.0f, 256.0f })
            canvas.paintOnto (
                rect ({ x, 172.0f, 12.0f, 4.0f }), [] (int, int) { return juce::Colour (0xffec9c8a); }, face);
    }

    //==============================================================================
    void drawSleeves (PixelCanvas& canvas)
    {
        // Both arms reach forward to the grip; the wide sleeves hang open below the hands.
        juce::Path sleeves;
        // The sleeve shape runs from the shoulder at (150, 226) out to both wrists. It dips
        // between them at (150, 282) so the two openings hang separately below the hands.
        sleeves.startNewSubPath (150.0f, 226.0f);
        sleeves.quadraticTo (118.0f, 232.0f, 92.0f, 246.0f);
        sleeves.lineTo (80.0f, 300.0f);
        sleeves.quadraticTo (96.0f, 326.0f, 132.0f, 318.0f);
        sleeves.lineTo (150.0f, 282.0f);
        sleeves.quadraticTo (170.0f, 300.0f, 164.0f, 330.0f);
        sleeves.quadraticTo (190.0f, 320.0f, 200.0f, 300.0f);
        sleeves.lineTo (186.0f, 262.0f);
        sleeves.quadraticTo (180.0f, 232.0f, 150.0f, 226.0f);
        sleeves.closeSubPath();
        canvas.fillPath (
            sleeves,
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // The sleeves darken 0.004 per pixel below y 240, and a diagonal sine adds ±0.08
                // folds.
                const auto level = 0.5f - 0.004f * (p.y - 240.0f) + 0.08f * std::sin (p.x * 0.14f - p.y * 0.05f);
                return flatShade (robe, level);
            },
            sleeve);
        // Gold cuffs at the wrists.
        canvas.paintOnto (
            polygon ({ { 84.0f, 284.0f }, { 132.0f, 300.0f }, { 130.0f, 312.0f }, { 82.0f, 296.0f } }),
            [] (int c, int r) { return shadeOf (gold, 0.55f, c, r, 62); }, sleeve);
        // The second cuff sits at the right wrist, from x 154 to 200; its seed differs from the
        // first cuff's so the noise does not repeat.
        canvas.paintOnto (
            polygon ({ { 154.0f, 292.0f }, { 196.0f, 284.0f }, { 200.0f, 296.0f }, { 160.0f, 304.0f } }),
            [] (int c, int r) { return shadeOf (gold, 0.55f, c, r, 63); }, sleeve);
    }

    void drawSword (PixelCanvas& canvas)
    {
        // Her own blade: a dark bar with bright rims, out to the picture's edge.
        canvas.fillPath (
            rect ({ 180.0f, bladeTop, (float) WuxiaSwordswomanArtwork::width - 180.0f, bladeBottom - bladeTop }),
            [&canvas] (int c, int r)
            {
                // The edge bands are chosen by cell centre y. From the top: a 4-px bright rim, 6
                // px of light steel and a 2-px dark line. From the bottom: a 4-px rim, 8 px of mid
                // steel and a 2-px dark line. Between them, y 228 to 274 is bladeInk.
                const auto y = canvas.centreOf (c, r).y;
                if (y < bladeTop + 4.0f)
                    return steel[5];
                if (y < bladeTop + 10.0f)
                    return steel[3];
                if (y < bladeTop + 12.0f)
                    return steel[0];
                if (y > bladeBottom - 4.0f)
                    return steel[1];
                if (y > bladeBottom - 12.0f)
                    return steel[2];
                if (y > bladeBottom - 14.0f)
                    return steel[0];
                return bladeInk;
            },
            blade);

        // Grip wrapped in dark red cord, a gold pommel with a red tassel, and the guard.
        canvas.fillPath (
            rect (gripArea),
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // The sum of the x and y distances from (84, 252), taken modulo 16, splits the
                // grip into alternating 8-px bands; these form nested diamonds that read as
                // wrapped cord.
                const auto diamond = std::fmod (std::abs (p.x - 84.0f) + std::abs (p.y - bladeMiddle), 16.0f) < 8.0f;
                return shadeOf (robe, diamond ? 0.2f : 0.05f, c, r, 73);
            },
            grip);
        juce::Path tasselPath;
        tasselPath.startNewSubPath (76.0f, bladeMiddle + 12.0f);
        tasselPath.quadraticTo (62.0f, 290.0f, 56.0f, 318.0f);
        tasselPath.lineTo (76.0f, 318.0f);
        tasselPath.quadraticTo (78.0f, 290.0f, 84.0f, bladeMiddle + 12.0f);
        tasselPath.closeSubPath();
        canvas.fillPath (
            tasselPath,
            [&canvas] (int c, int r)
            {
                const auto x = canvas.centreOf (c, r).x;
                // sin(0.5 x) makes stripes about 12.6 px apart, showing the tassel's threads.
                return shadeOf (robe, 0.45f + 0.2f * std::sin (x * 0.5f), c, r, 74);
            },
            tassel);
        canvas.fillPath (
            ellipse (pommelArea.getCentre(), pommelArea.getWidth() * 0.5f, pommelArea.getHeight() * 0.5f),
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // The pommel darkens 0.02 per pixel down from its top at y 236, so its bottom, 32
                // px lower, reaches 0.75 - 0.64 = 0.11.
                return shadeOf (gold, 0.75f - 0.02f * (p.y - pommelArea.getY()), c, r, 75);
            },
            pommel);
        juce::Path guardPath;
        guardPath.addRoundedRectangle (guardArea, 6.0f);
        canvas.fillPath (
            guardPath,
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // The guard darkens 0.006 per pixel downward over its 96 px, and its right half is
                // a further 0.2 darker.
                const auto level =
                    0.85f - 0.006f * (p.y - guardArea.getY()) - (p.x > guardArea.getCentreX() ? 0.2f : 0.0f);
                return shadeOf (gold, level, c, r, 76);
            },
            guard);
    }

    void drawHands (PixelCanvas& canvas)
    {
        // Two fists side by side round the grip: four fingers wrapped over it, seen from the
        // front as rounded columns (the index finger highest), the thumb across the top.
        constexpr float fingerWidth = 8.0f, fingerHeight = 30.0f;
        for (auto x : { 96.0f, 132.0f })
        {
            juce::Path palm;
            // Each palm is 32 px wide, one finger width for each of the four fingers, and spans y
            // 240 to 264 over the grip.
            palm.addRoundedRectangle (x, bladeMiddle - 12.0f, 4.0f * fingerWidth, fingerHeight - 6.0f, 3.0f);
            canvas.fillPath (
                palm, [] (int, int) { return flatShade (skin, 0.45f); }, hand);
            for (int f = 0; f < 4; ++f)
            {
                const auto fx = x + fingerWidth * (float) f;
                // Finger f starts 2f px lower and is 2f px shorter, so all four end at y 268 while
                // the first begins highest at 238.
                const auto top = bladeMiddle - 14.0f + 2.0f * (float) f;
                juce::Path finger;
                finger.addRoundedRectangle (fx, top, fingerWidth, fingerHeight - 2.0f * (float) f, 2.0f);
                canvas.fillPath (
                    finger,
                    [&canvas, fx, top] (int c, int r)
                    {
                        const auto p = canvas.centreOf (c, r);
                        // Each finger darkens 0.006 per pixel downward, and its right half past fx
                        // + 4 is 0.25 darker, which rounds each column.
                        const auto level = 0.95f - 0.006f * (p.y - top) - (p.x > fx + 4.0f ? 0.25f : 0.0f);
                        return flatShade (skin, level);
                    },
                    hand);
            }
            juce::Path thumb;
            // The thumb spans y 232 to 241, above the fingers' tops, and starts 2 px left of the
            // palm.
            thumb.addRoundedRectangle (x - 2.0f, bladeMiddle - 20.0f, 26.0f, 9.0f, 4.0f);
            canvas.fillPath (
                thumb, [] (int, int) { return flatShade (skin, 0.9f); }, hand);
        }
    }
}

juce::Image WuxiaSwordswomanArtwork::render (bool eyesClosed)
{
    // Runs the drawing steps from the back layer to the front. The outline calls after them come
    // last, once every part tag is in place.
    PixelCanvas canvas (width, height, cell);
    drawBackHair (canvas);
    drawRobe (canvas);
    drawFace (canvas);
    drawFrontHair (canvas);
    drawFaceDetails (canvas, eyesClosed);
    drawSleeves (canvas);
    drawSword (canvas);
    drawHands (canvas);

    // The outline calls draw face against front and back hair in skin[1], sleeve against cloth in
    // robe[0], and hand against sleeve or cloth in skin[0]. The ink call then surrounds the listed
    // parts; blade, eye, mouth, innerCollar, trim and sash are not in that list.
    canvas.outlineBetween (face, { hairFront, hairBack }, skin[1]);
    canvas.outlineBetween (sleeve, { cloth }, robe[0]);
    canvas.outlineBetween (hand, { sleeve, cloth }, skin[0]);
    canvas.outlineOutside (
        ink, { hairBack, cloth, sleeve, neck, face, hairFront, ribbon, guard, grip, pommel, tassel, hand }, outline,
        false);

    // Right of the guard, inside the rectangle the skin redraws over the long blade, her own
    // blade is left out so that the long blade and the waveform in it show through.
    canvas.erase (
        rect ({ guardArea.getRight() + (float) cell, bladeTop,
                (float) (handArea.getRight() + cell) - guardArea.getRight() - (float) cell, bladeBottom - bladeTop }));
    return canvas.render (width, height);
}
