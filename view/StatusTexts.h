/*
 * Collects every status string as compile-time constants, grouped by feature. StatusMessagePlate
 * matches incoming texts against literals equal to several of these to decide how long and in
 * which colour to show them. Changing a text here without the same change there can change its
 * kind.
 */
#pragma once

/**
    Every upper-case status text the waveform view and its host show, in one table.
    Names ending in Prefix are followed by a value ("HORIZONTAL ZOOM 3X").
*/
struct StatusTexts
{
    static constexpr const char* alwaysListening = "ALWAYS LISTENING";
    static constexpr const char* samplerPaused = "SAMPLER PAUSED";
    /* Followed by the capture's error detail. No result prefix starts this way, so the plate
       counts it as an error. */
    static constexpr const char* captureErrorPrefix = "CAPTURE ERROR: ";

    /* Starts with the plate's "PREVIEWING " prefix, so it shows as a result. */
    static constexpr const char* previewingSelection = "PREVIEWING SELECTION";
    static constexpr const char* previewUnavailable = "PREVIEW AUDIO UNAVAILABLE";
    /* Matches no result prefix, so the plate shows it as an error for 6 s or until the next
       action. */
    static constexpr const char* selectAudioFirst = "SELECT AUDIO FIRST";
    static constexpr const char* selectedAudioExpired = "SELECTED AUDIO EXPIRED";

    static constexpr const char* snapOn = "SNAP ON";
    static constexpr const char* snapOff = "SNAP OFF";
    static constexpr const char* waveformDisplayPrefix = "WAVEFORM DISPLAY ";
    static constexpr const char* horizontalZoomPrefix = "HORIZONTAL ZOOM ";

    static constexpr const char* analyzingTruePeak = "ANALYZING TRUE PEAK";
    /* Starts with "NORMALIZED ", so it is a result and stays 2.5 s. */
    static constexpr const char* normalizedToTarget = "NORMALIZED TO -1 dBTP";
    /* Matches no result prefix and shows as an error. */
    static constexpr const char* noValidAudioToNormalize = "NO VALID AUDIO TO NORMALIZE";
    static constexpr const char* couldNotStartNormalization = "COULD NOT START NORMALIZATION";

    static constexpr const char* exportedPrefix = "EXPORTED ";
    static constexpr const char* dragOutToCreateWav = "DRAG OUT TO CREATE WAV";
    static constexpr const char* wavReady = "WAV READY";
    static constexpr const char* dropNotTaken = "DROP NOT TAKEN";
    static constexpr const char* couldNotStartFileDrag = "COULD NOT START FILE DRAG";
    static constexpr const char* copiedToClipboardPrefix = "COPIED TO CLIPBOARD: ";
    static constexpr const char* couldNotTakeClipboard = "COULD NOT TAKE THE CLIPBOARD";
};
