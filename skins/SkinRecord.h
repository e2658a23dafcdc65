#pragma once

#include "skins/SkinTypes.h"
#include "skins/kit/DesignPixels.h"
#include "skins/kit/MarkStyle.h"

#include <memory>
#include <optional>
#include <vector>

class SkinDefinition;

/** How the skin menu offers a skin. A skin without a command is not offered: only
    "--try-skin=<key>" starts it. */
struct SkinMenuEntry
{
    int commandId = 0;                // the application command that switches to the skin
    const char* nameUtf8 = "";        // the menu item's text
    const char* descriptionUtf8 = ""; // the command's description
    char shortcutDigit = 0;           // Ctrl + this key switches to the skin; menus list skins by it

    bool isOffered() const noexcept { return commandId != 0; }
};

/**
    Everything about one skin that is data, in design pixels: what the registry, the host
    and the settings need to know without drawing anything. The skin's own files fill one
    in (their skinRecord(), named in the skin table); the skin object answers from it.
    Plain value; any thread. Texts are UTF-8 literals.
*/
struct SkinRecord
{
    using Factory = std::unique_ptr<SkinDefinition> (*)();

    SkinId id {};
    const char* stableKey = "";   // lower case; the settings file and "--skin=" use it
    const char* displayName = ""; // the skin's name, upper case
    juce::Point<int> designSize;  // { DesignPixels::width, the skin's own height }
    SkinResizeLimits resizeLimits;
    SkinLayout layout;
    std::vector<SkinControlRegion> controls;

    /** Onset snap, waveform scale, zoom and pan: the keys, the wheel and the skin's controls
        for them act only when this is set. */
    bool hasFeatureControls = false;

    /** Where the host centres its message plate; by default it straddles the lower edge of
        the waveform area. */
    std::optional<juce::Rectangle<int>> messagePlateArea;

    /** The skin paints the status text itself, results and errors included (no plate). */
    bool paintsStatusText = false;

    /** The window takes clicks only where the skin's art is (isInteractiveAtDesignPoint). */
    bool usesPerPixelHitTest = false;

    SkinMenuEntry menu;

    /** How marks and saved spans look over the waveform, in the skin's palette. */
    MarkStyle markStyle;

    /** A new skin object of this kind. */
    Factory create = nullptr;

    /** The factory of a skin class, for `create`. */
    template <typename Skin>
    static std::unique_ptr<SkinDefinition> factoryOf()
    {
        return std::make_unique<Skin>();
    }
};
