/*
 * Checks how StatusMessagePlate sorts status texts into steady states, results and errors, how
 * long each kind stays up on the millisecond clock passed to show and update, how a lasting
 * capture error sits behind newer messages, and where and how the plate is drawn at several skin
 * scales. Time is never read from a real clock: every expiry follows only from the timestamps the
 * test passes in. In these cases show, update, dismissErrors and setLastingError are expected to
 * return true exactly when the visible text changes, which is what the boolean assertions check.
 */
#include "view/StatusMessagePlate.h"

#include <gtest/gtest.h>

using Kind = StatusMessagePlate::Kind;

// The empty string counts as steady, and error texts come in both upper and mixed case, so the
// kind is not expected to follow from letter case alone.
TEST (StatusMessagePlate, SteadyStatesAreNotShownResultsAndAnythingElseAre)
{
    const struct
    {
        const char* text;
        Kind kind;
    } cases[] = {
        { "ALWAYS LISTENING", Kind::steady },
        { "SAMPLER PAUSED", Kind::steady },
        { "", Kind::steady },
        { "WAV READY", Kind::result },
        { "EXPORTED AudioCapture_261217_060000_000.wav", Kind::result },
        { "NORMALIZED TO -1 dBTP", Kind::result },
        { "PREVIEWING SELECTION", Kind::result },
        { "SNAP OFF", Kind::result },
        { "WAVEFORM DISPLAY 16X", Kind::result },
        { "HORIZONTAL ZOOM 3X", Kind::result },
        { "DRAG OUT TO CREATE WAV", Kind::result },
        { "SAVED LAST 30S", Kind::result },
        { "AUTOSTART NOT SAVED: NO FOLDER", Kind::error },
        { "SELECT AUDIO FIRST", Kind::error },
        { "PREVIEW AUDIO UNAVAILABLE", Kind::error },
        { "CAPTURE ERROR: Connection refused", Kind::error },
        { "Could not create the file /read-only/a.wav", Kind::error },
        { "COULD NOT START FILE DRAG", Kind::error },
    };

    // Streaming c.text into the failure message names the case that was sorted wrongly.
    for (const auto& c : cases)
        EXPECT_EQ (StatusMessagePlate::kindOf (c.text), c.kind) << c.text;
}

TEST (StatusMessagePlate, ResultsLastTwoAndAHalfSecondsErrorsSixOrUntilTheUserActs)
{
    StatusMessagePlate plate;
    // The lower-case input comes back upper-cased from visibleText, so shown text is normalised to
    // capitals.
    EXPECT_TRUE (plate.show ("wav ready", 1000.0));
    EXPECT_EQ (plate.visibleText(), "WAV READY");
    EXPECT_FALSE (plate.isShowingError());
    EXPECT_FALSE (plate.dismissErrors()); // a result is not dismissed by the user
    // Shown at 1000 ms with a 2500 ms lifetime, the result expires at 3500: at 3499 nothing
    // changes, at 3500 the text goes and update reports it.
    EXPECT_FALSE (plate.update (3499.0));
    EXPECT_TRUE (plate.update (3500.0));
    EXPECT_TRUE (plate.visibleText().isEmpty());

    // An error shown at 10000 ms lasts 6000 ms, so 15999 keeps it and 16000 clears it.
    EXPECT_TRUE (plate.show ("SELECT AUDIO FIRST", 10000.0));
    EXPECT_TRUE (plate.isShowingError());
    // A steady state arriving while an error is up changes nothing and show returns false.
    EXPECT_FALSE (plate.show ("ALWAYS LISTENING", 10100.0)); // a steady state leaves an error up
    EXPECT_FALSE (plate.update (15999.0));
    EXPECT_TRUE (plate.update (16000.0));

    // dismissErrors removes an error at once instead of waiting for its 6000 ms.
    plate.show ("COULD NOT START FILE DRAG", 20000.0);
    EXPECT_TRUE (plate.dismissErrors());
    EXPECT_TRUE (plate.visibleText().isEmpty());

    // A steady state ends a result at once; a newer message replaces an older one.
    plate.show ("SNAP ON", 30000.0);
    // Returns true because the result that was up is cleared, not because the steady text is
    // shown.
    EXPECT_TRUE (plate.show ("SAMPLER PAUSED", 30100.0));
    EXPECT_TRUE (plate.visibleText().isEmpty());
    plate.show ("SNAP ON", 31000.0);
    // An error shown over a live result takes its place.
    plate.show ("SELECT AUDIO FIRST", 31100.0);
    EXPECT_EQ (plate.visibleText(), "SELECT AUDIO FIRST");
}

TEST (StatusMessagePlate, ACaptureErrorStaysWhileNoNewerMessageIsShown)
{
    StatusMessagePlate plate;
    // A lasting error is upper-cased and counts as an error, yet dismissErrors does not remove it
    // and no clock value ends it, even 1e9 ms.
    EXPECT_TRUE (plate.setLastingError ("CAPTURE ERROR: Connection refused"));
    EXPECT_EQ (plate.visibleText(), "CAPTURE ERROR: CONNECTION REFUSED");
    EXPECT_TRUE (plate.isShowingError());
    EXPECT_FALSE (plate.dismissErrors());
    EXPECT_FALSE (plate.update (1.0e9));

    // A newer result shows over the lasting error; once that result expires (shown at 0, updated
    // at resultMilliseconds) the lasting error is visible again, so it is kept beneath rather than
    // replaced.
    plate.show ("SNAP ON", 0.0);
    EXPECT_EQ (plate.visibleText(), "SNAP ON");
    plate.update (StatusMessagePlate::resultMilliseconds);
    EXPECT_EQ (plate.visibleText(), "CAPTURE ERROR: CONNECTION REFUSED");

    // An empty lasting error clears it and leaves the plate blank.
    EXPECT_TRUE (plate.setLastingError ({})); // capture runs again
    EXPECT_TRUE (plate.visibleText().isEmpty());
}

TEST (StatusMessagePlate, ThePlateIsLegibleAtEveryScaleAndStaysInsideTheWindow)
{
    StatusMessagePlate plate;
    // With nothing shown, plateBounds is empty whatever the area and window.
    EXPECT_TRUE (plate.plateBounds ({ 0, 0, 100, 20 }, { 0, 0, 400, 100 }, 1.0f).isEmpty()); // nothing shown

    const juce::String longError = "CAPTURE ERROR: Connecting to the sound server failed [pulse -1]: "
                                   "Connection refused, and a good deal more text than fits on one line";
    // Each case gives a skin scale, the window and the area the plate is centred on; the long
    // error is used at both the smallest and the full scale to test containment with text wider
    // than the plate.
    const struct
    {
        float scale;
        juce::Rectangle<int> window, area;
        const char* text;
    } cases[] = {
        { 1.0f / 3.0f, { 0, 0, 387, 73 }, { 41, 35, 341, 13 }, "WAV READY" },
        { 1.0f / 3.0f, { 0, 0, 387, 73 }, { 41, 35, 341, 13 }, longError.toRawUTF8() },
        { 0.5f, { 0, 0, 580, 238 }, { 126, 180, 335, 20 }, "EXPORTED AudioCapture_261217_060000_000.wav" },
        { 1.0f, { 0, 0, 1160, 218 }, { 122, 106, 1022, 40 }, "SNAP ON" },
        { 1.0f, { 0, 0, 1160, 218 }, { 122, 106, 1022, 40 }, longError.toRawUTF8() },
    };

    for (const auto& c : cases)
    {
        plate.show (c.text, 0.0);
        const auto bounds = plate.plateBounds (c.area, c.window, c.scale);
        SCOPED_TRACE (c.text);
        EXPECT_TRUE (c.window.contains (bounds)) << bounds.toString();
        EXPECT_EQ (bounds.getCentreY(), c.area.getCentreY());
        // At least 9-pixel text and its padding: never a sliver.
        EXPECT_GE (bounds.getHeight(), 11);
        // The height cap is half the window plus four, e.g. 73 / 2 + 4 = 40 pixels for the
        // one-third-scale window.
        EXPECT_LE (bounds.getHeight(), c.window.getHeight() / 2 + 4);

        // The plate is dark and its text light, in the plate's middle band.
        juce::Image image (juce::Image::ARGB, c.window.getWidth(), c.window.getHeight(), true);
        {
            juce::Graphics g (image);
            plate.paint (g, c.area, c.window, c.scale);
        }
        // Only pixels two in from each edge are counted; a pixel is dark when nearly opaque with
        // brightness under 0.15, light when brighter than 0.6, and anything between is ignored.
        int dark = 0, light = 0;
        for (int x = bounds.getX() + 2; x < bounds.getRight() - 2; ++x)
            for (int y = bounds.getY() + 2; y < bounds.getBottom() - 2; ++y)
            {
                const auto pixel = image.getPixelAt (x, y);
                if (pixel.getAlpha() > 200 && pixel.getBrightness() < 0.15f)
                    ++dark;
                else if (pixel.getBrightness() > 0.6f)
                    ++light;
            }
        // More dark than light pixels means a dark background, and over twenty light ones means
        // text was actually drawn.
        EXPECT_GT (dark, light);
        EXPECT_GT (light, 20);
        // The image starts cleared, so a fully transparent pixel just left of the plate shows
        // nothing was painted outside it; skipped when the plate touches x = 0.
        if (bounds.getX() > 0)
        {
            EXPECT_EQ (image.getPixelAt (bounds.getX() - 1, bounds.getCentreY()).getAlpha(), 0); // nothing around it
        }
    }
}
