#pragma once

#include "tools/BackgroundWork.h"
#include "tools/SelectionPreviewPlayer.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>

/**
    Where previews play: the default output device with the preview player on it.

    Opening and closing an output device can take a second or more (a sound server that is
    slow to answer, a device close that drains), so the device is only ever touched on a
    thread of its own, never on the message thread. The device is opened around each preview
    and closed again once no preview has played for a while (an open device keeps its audio
    thread and the sound server busy writing silence). A probe, asked for once the window is
    up, opens and closes it once to learn whether previews can play at all. The player is
    always detached from the device before its audio is replaced.

    The public functions run on the message thread and never wait for the device; the
    device's own audio thread runs inside the player.
*/
class PreviewOutput
{
public:
    /** Owner ticks without a preview playing before the device is closed. */
    static constexpr int idleTicksBeforeClose = 60;

    /** Runs on the message thread when opening the output failed (the probe or a preview). */
    std::function<void()> onUnavailable;

    PreviewOutput();
    /** Waits (bounded) for the device thread's work, then closes the device. Blocks. */
    ~PreviewOutput();

    /** Opens the default output once and closes it again, on the device thread; tells
        onUnavailable when no device could be opened. Does not wait. Allocates. */
    void probe();

    /** Plays the audio once from its start: the device thread reopens the device when it
        was closed, lost (not playing) or never opened (the sound server may be back).
        Does not wait. Allocates (the audio is resampled when the device runs at another
        rate, on the device thread). */
    void play (juce::AudioBuffer<float>&& audio);

    /** Once per owner tick: asks for the device to close after enough idle ticks. */
    void tick();

    /** Detaches the player and closes the device (on the device thread); a later play
        reopens it. Does not wait. */
    void close();

    /** Any thread. False until a probe or a preview opened the device, and after one failed. */
    bool isAvailable() const noexcept;
    /** Any thread. True while the device is open with the player on it. */
    bool isDeviceOpen() const noexcept;
    /** Any thread. */
    bool isPlaying() const noexcept;
    /** Any thread. True while a request has not been carried out and reported back to the
        message thread yet. */
    bool isBusy() const noexcept;

    /** Any thread. How many devices exist now, and how many were destroyed on a thread other
        than the message thread (JUCE's device manager must not be): for tests. */
    static int devicesAlive() noexcept;
    static int devicesDestroyedOffTheMessageThread() noexcept;

private:
    struct Device;

    /** Queues work for the device thread; `work` returns true when it tried to open the
        device (a failure is then reported). */
    void post (std::function<bool (Device&)> work);
    void reportUnavailable();

    /** Device thread: lets go of the job's reference through the message thread, so that
        the device is never destroyed on the device thread, even by a job that ends after its
        owner stopped waiting for it. May allocate. */
    static void releaseOnMessageThread (std::shared_ptr<Device> reference);

    std::shared_ptr<Device> device;
    BackgroundWork deviceThread { 1 };
    int idleTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewOutput)
};
