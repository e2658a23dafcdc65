/*
 * Classifies status texts and keeps at most one timed message plus a lasting capture error,
 * answering after each change whether the visible text changed. show(), dismissErrors() and
 * update() move messageKind between steady, result and error. visibleText() gives the message
 * while its kind is not steady, and the lasting error otherwise. The host calls update() with its
 * clock to expire messages and repaints plateBounds() when a call returns true. Every size derives
 * from textHeightFor(), so the plate scales with the window down to the minimum text height.
 */
#include "view/StatusMessagePlate.h"

#include "skins/kit/SkinFonts.h"

namespace
{
    namespace palette
    {
        const juce::Colour plate { 0xE8121212 };
        const juce::Colour plateEdge { 0x55FFFFFF };
        const juce::Colour resultText { 0xFFF2F1EC };
        const juce::Colour errorText { 0xFFFF8A70 };
    }

    // Proportions of the text height.
    constexpr float horizontalPadding = 0.8f;
    constexpr float verticalPadding = 0.3f;
    constexpr float lineSpacing = 1.15f;
    constexpr float cornerRadius = 0.45f;
    constexpr float edgeThickness = 1.0f;
    constexpr int maximumLines = 2;
    constexpr float minimumHorizontalScale = 0.75f;
    constexpr int limitsMargin = 2; // window pixels kept free inside the limits

    // Compared whole after trimming and upper-casing, so "always listening" is steady too, while
    // "ALWAYS LISTENING NOW" falls through to the prefix checks.
    const char* const steadyTexts[] = { "ALWAYS LISTENING", "SAMPLER PAUSED" };

    // Texts that report an action that worked (or is under way); every other text is an error.
    const char* const resultPrefixes[] = {
        "WAV READY", "EXPORTED ", "NORMALIZED ",       "ANALYZING ",       "PREVIEWING ", "DRAG OUT ",
        "SNAP ON",   "SNAP OFF",  "WAVEFORM DISPLAY ", "HORIZONTAL ZOOM ", "SAVED ",
    };
}

StatusMessagePlate::Kind StatusMessagePlate::kindOf (const juce::String& statusText)
{
    const auto text = statusText.trim().toUpperCase();
    // An empty or blank status is treated like a steady state, so it clears a result but never an
    // error.
    if (text.isEmpty())
        return Kind::steady;

    for (const auto* steady : steadyTexts)
        if (text == steady)
            return Kind::steady;

    // Prefixes are matched on the upper-cased text; a status that starts with none of them, such
    // as "SELECT AUDIO FIRST", is classed an error.
    for (const auto* prefix : resultPrefixes)
        if (text.startsWith (prefix))
            return Kind::result;

    return Kind::error;
}

bool StatusMessagePlate::show (const juce::String& statusText, double nowMs)
{
    const auto before = visibleText();
    const auto kind = kindOf (statusText);

    if (kind == Kind::steady)
    {
        // A steady state replaces a result (its news is over) but not an error.
        if (messageKind == Kind::result)
            messageKind = Kind::steady;
    }
    else
    {
        // Each new result or error restarts the timer, e.g. a result at nowMs 1000 ends at 3500,
        // an error at 7000.
        message = statusText.trim().toUpperCase();
        messageKind = kind;
        messageEndsMs = nowMs + (kind == Kind::error ? errorMilliseconds : resultMilliseconds);
    }

    // A repeat of the same text returns false here, although its timer was still extended.
    return visibleText() != before;
}

bool StatusMessagePlate::setLastingError (const juce::String& text)
{
    const auto before = visibleText();
    // While a timed message shows, changing the lasting error does not change the visible text, so
    // this returns false.
    lastingError = text.trim().toUpperCase();
    return visibleText() != before;
}

bool StatusMessagePlate::dismissErrors()
{
    // Results are left to time out; dropping an error uncovers the lasting error, if there is one.
    if (messageKind != Kind::error)
        return false;

    const auto before = visibleText();
    messageKind = Kind::steady;
    return visibleText() != before;
}

bool StatusMessagePlate::update (double nowMs)
{
    // A message goes once nowMs reaches messageEndsMs, including when the two are equal.
    if (messageKind == Kind::steady || nowMs < messageEndsMs)
        return false;

    const auto before = visibleText();
    messageKind = Kind::steady;
    return visibleText() != before;
}

juce::String StatusMessagePlate::visibleText() const { return messageKind != Kind::steady ? message : lastingError; }

bool StatusMessagePlate::isShowingError() const
{
    // A lasting error counts only while no timed message covers it; a shown result hides it and
    // takes the result colour.
    return messageKind == Kind::error || (messageKind == Kind::steady && lastingError.isNotEmpty());
}

float StatusMessagePlate::textHeightFor (float scale) noexcept
{
    // Example: at scale 0.4 the design height 18 gives 7.2, raised to 9; at scale 1.5 it gives 27.
    return juce::jmax (minimumTextHeight, designTextHeight * scale);
}

juce::Font StatusMessagePlate::fontFor (float scale) { return SkinFonts::menlo (textHeightFor (scale), true); }

juce::Rectangle<int> StatusMessagePlate::plateBounds (juce::Rectangle<int> area, juce::Rectangle<int> limits,
                                                      float scale) const
{
    const auto text = visibleText();
    if (text.isEmpty())
        return {};

    const auto height = textHeightFor (scale);
    const auto padX = horizontalPadding * height;
    const auto padY = verticalPadding * height;
    // limitsMargin is kept free on each side, so the widest plate is the limits' width minus 4.
    const auto room = limits.reduced (limitsMargin);
    const auto widest = (float) room.getWidth();
    const auto textWidth = juce::GlyphArrangement::getStringWidth (fontFor (scale), text);

    // At text height 18 the padding is 14.4 on each side, so a 200-pixel text fits on one line
    // only if the room is at least 228.8 wide. Longer text takes the whole room and two lines, and
    // drawFittedText wraps or squeezes it.
    const bool oneLine = textWidth + 2.0f * padX <= widest;
    const auto width = oneLine ? textWidth + 2.0f * padX : widest;
    const auto lines = oneLine ? 1 : maximumLines;
    // Example: one line at height 18 is 1.15 × 18 + 2 × 5.4 = 31.5 pixels tall.
    const auto plateHeight = (float) lines * lineSpacing * height + 2.0f * padY;

    const auto plate = juce::Rectangle<float> (width, plateHeight).withCentre (area.getCentre().toFloat());
    // Rounded outward, then moved (and shrunk if it is too big) to lie inside the room.
    return plate.getSmallestIntegerContainer().constrainedWithin (room);
}

void StatusMessagePlate::paint (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int> limits,
                                float scale) const
{
    const auto bounds = plateBounds (area, limits, scale);
    if (bounds.isEmpty())
        return;

    const auto height = textHeightFor (scale);
    const auto plate = bounds.toFloat();

    // Layers: plate, edge, text.
    g.setColour (palette::plate);
    g.fillRoundedRectangle (plate, cornerRadius * height);
    g.setColour (palette::plateEdge);
    // Reduced by half the stroke so the stroke's outer edge lies on the plate's edge instead of
    // spilling outside the bounds.
    g.drawRoundedRectangle (plate.reduced (edgeThickness / 2.0f), cornerRadius * height, edgeThickness);

    g.setColour (isShowingError() ? palette::errorText : palette::resultText);
    g.setFont (fontFor (scale));
    // The text box is the plate without its padding. drawFittedText may use both lines and squeeze
    // the glyphs to 75% width before cutting the text short.
    const auto textArea = plate.reduced (horizontalPadding * height, verticalPadding * height).toNearestInt();
    g.drawFittedText (visibleText(), textArea, juce::Justification::centred, maximumLines, minimumHorizontalScale);
}
