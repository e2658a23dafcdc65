/*
 * Holds the fixed colours of the jungle artwork as namespace-scope constants. Single colours cover
 * the sheet background, ink, the track and its waveform and selection, leaves, coral and the face
 * and sparkle accents. The multi-entry vectors cover the plant, pot, soil, headphones, vine, fern
 * and philodendron. Nothing here is modified after static initialisation, so every figure that
 * reads a colour gets the same value, and a drawn sample panel can match the live skin exactly.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    Colours of the jungle artwork (the Monstera skin's two art sheets). The track, waveform
    and selection colours are the ones the skin paints with, so the drawn sample panels
    and the live ones match. Artwork generator only.
*/
namespace JunglePalette
{
    // Sheet background: every channel below 8, so the skin's keying removes it.
    const juce::Colour background { 0xff040604 };

    const juce::Colour ink { 0xff1e2a1e };
    const juce::Colour forest { 0xff355e3b };
    const juce::Colour trackDark { 0xff1d3620 };
    const juce::Colour trackLight { 0xff365f39 };
    const juce::Colour waveform { 0xff74c94c };
    // This is the only colour in the palette whose leading alpha byte is below full. It is
    // therefore translucent and lets whatever lies beneath it show through when blended.
    const juce::Colour waveformGlow { 0x447cdb54 };
    const juce::Colour selectedWave { 0xffff9ba2 };
    const juce::Colour leaf { 0xff608b36 };
    const juce::Colour leafLight { 0xffa6d7a0 };
    const juce::Colour cream { 0xfff4f1e8 };
    const juce::Colour coral { 0xfff7a1a8 };
    const juce::Colour coralStrong { 0xffff7d87 };

    // Shade ramps, dark to light.
    const std::vector<juce::Colour> monsteraGreen { juce::Colour (0xff1f4a24), juce::Colour (0xff2c6a2f),
                                                    juce::Colour (0xff3f8a38), juce::Colour (0xff5aa844),
                                                    juce::Colour (0xff80c85a), juce::Colour (0xffa8e07a) };
    // The third shade has the same value as cream, so the variegated leaf's middle tone and any
    // cream details match exactly.
    const std::vector<juce::Colour> variegated { juce::Colour (0xffc9c6a8), juce::Colour (0xffdedbc4),
                                                 juce::Colour (0xfff4f1e8), juce::Colour (0xfffffdf4) };
    const std::vector<juce::Colour> stem { juce::Colour (0xff2a5227), juce::Colour (0xff3f6e2e),
                                           juce::Colour (0xff5d8f3a) };
    // The pot ramp has five shades and the monstera ramp has six. The other ramps have three to
    // five.
    const std::vector<juce::Colour> pot { juce::Colour (0xff040404), juce::Colour (0xff101210),
                                          juce::Colour (0xff1c201c), juce::Colour (0xff2c322c),
                                          juce::Colour (0xff434b43) };
    const std::vector<juce::Colour> soil { juce::Colour (0xff2a1c12), juce::Colour (0xff442f1d),
                                           juce::Colour (0xff5c412a) };
    const std::vector<juce::Colour> headphone { juce::Colour (0xff226b2a), juce::Colour (0xff35953a),
                                                juce::Colour (0xff55c24a), juce::Colour (0xff8fe47a) };
    const std::vector<juce::Colour> vine { juce::Colour (0xff6e5533), juce::Colour (0xff957547),
                                           juce::Colour (0xffbf9a62), juce::Colour (0xffdcbd84),
                                           juce::Colour (0xffeed9a8) };
    const std::vector<juce::Colour> fern { juce::Colour (0xff2e5f2a), juce::Colour (0xff3f7e34),
                                           juce::Colour (0xff5d9e42), juce::Colour (0xff86c25c) };
    const std::vector<juce::Colour> philodendron { juce::Colour (0xff1d4f2a), juce::Colour (0xff2b6b34),
                                                   juce::Colour (0xff3f8a3f), juce::Colour (0xff5fae4f),
                                                   juce::Colour (0xff8ad06a) };

    const juce::Colour faceGlow { 0xff8cf06a };
    const juce::Colour blush { 0xffe2707c };
    const juce::Colour pink { 0xffff8fb1 };
    const juce::Colour pinkLight { 0xffffc6d8 };
    const juce::Colour sparkleGreen { 0xff9be870 };
    const juce::Colour sparkleLight { 0xffe6ffd0 };
}
