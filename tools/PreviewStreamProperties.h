#pragma once

/**
    What the sound server shows for the preview stream. Previews play through JUCE's ALSA
    output, which reaches PulseAudio (or PipeWire's PulseAudio service) through ALSA's pulse
    plugin; that plugin names its client "ALSA plug-in [<program>]" and sets no role. libpulse
    takes properties for every client of the process from PULSE_PROP_* variables, and a
    stream takes the properties of its client that it does not set itself, so setting those
    variables names the preview stream: the application's name and icon, and the role of an
    audio production tool (a preview auditions a clip before it goes into other tools; the
    role keeps music policies such as corking for a call away from it). The capture streams
    set their own role, which the client's does not override.

    The client's language is given the same way. Without it libpulse reads the locale's name
    (setlocale) in whichever thread opens a connection, while JUCE switches the locale back and
    forth on the message thread each time it shapes text: a data race on the locale's name
    string, which the preview's own device thread would otherwise run into.

    Call once, first thing in main(), before any thread exists (setenv is not thread-safe);
    a value the user set already is kept. Allocates.
*/
class PreviewStreamProperties
{
public:
    static constexpr const char* applicationName = "Orvelle";
    static constexpr const char* iconName = "app.orvelle.Orvelle";
    static constexpr const char* role = "production";

    /** The variables the process sets (the application name overrides the plugin's). */
    static constexpr const char* applicationNameVariable = "PULSE_PROP_OVERRIDE_application.name";
    static constexpr const char* iconNameVariable = "PULSE_PROP_application.icon_name";
    static constexpr const char* roleVariable = "PULSE_PROP_media.role";
    static constexpr const char* languageVariable = "PULSE_PROP_application.language";

    /** Sets the variables for this process's sound-server clients. */
    static void applyToThisProcess();

    PreviewStreamProperties() = delete;
};
