#pragma once

#include "tools/SelectionPreviewPlayer.h"

#include <juce_audio_devices/juce_audio_devices.h>

/**
    Where previews play: the default output device with the preview player on it. The
    device is opened once at start to learn that it works, then closed; it is reopened
    around each preview and closed again once no preview has played for a while (an open
    device keeps its audio thread and the sound server busy writing silence). The player
    is always detached from the device before its audio is replaced.

    Reports to its owner only through return values. Message thread only; the device's
    audio thread runs inside the player.
*/
class PreviewOutput
{
public:
    /** Owner ticks without a preview playing before the device is closed. */
    static constexpr int idleTicksBeforeClose = 60;

    PreviewOutput() = default;
    ~PreviewOutput();

    /** Opens the default output at the buffer's rate (so previews play without
        resampling where the device allows it), then closes it again. False when no
        device could be opened: previews then play nowhere. Allocates. */
    bool open();

    /** Plays the audio once from its start, reopening the device if it was closed, was
        lost (not playing) or never opened (the sound server may be back).
        Allocates (the audio is resampled when the device runs at another rate). */
    void play (juce::AudioBuffer<float>&& audio);

    /** Once per owner tick: closes the device after enough idle ticks. */
    void tick();

    /** Detaches the player and closes the device; a later play reopens it. */
    void close();

    bool isAvailable() const noexcept { return available; }
    bool isPlaying() const noexcept { return player.isPlaying(); }
    const juce::AudioDeviceManager& getDeviceManager() const noexcept { return deviceManager; }
    const SelectionPreviewPlayer& getPlayer() const noexcept { return player; }

private:
    void reopenDevice();

    SelectionPreviewPlayer player;
    juce::AudioDeviceManager deviceManager;
    bool available = false;
    int idleTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewOutput)
};
