/*
 * Drives SelectionPreviewPlayer by calling its device callback by hand. A buffer set with setAudio
 * plays once from its start in device-sized blocks, and buffer channels are spread over the
 * device's channels. New audio restarts playback, and a stopped device ends it. At another device
 * rate the audio must be resampled, which is checked offline and then through a real PulseAudio
 * sink recorded with parec. Numbered samples show where each output sample came from, and tone
 * measurements reveal pitch or length errors.
 */
#include "tools/SelectionPreviewPlayer.h"
#include "support/MessagePump.h"
#include "support/PulseServer.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double sourceRate = 48000.0;
    constexpr double pi = juce::MathConstants<double>::pi;

    /** A buffer whose sample i of channel c is (c + 1) * 1000 + i + 1, so every copied
    sample says where it came from (and silence stands out as 0). */
    juce::AudioBuffer<float> makeNumbered (int channels, int frames)
    {
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, (float) ((c + 1) * 1000 + i + 1));
        return audio;
    }

    // The same numbering as makeNumbered, for the values a test expects.
    float numbered (int channel, int index) { return (float) ((channel + 1) * 1000 + index + 1); }

    juce::AudioBuffer<float> makeTone (double frequency, double rate, int frames, float level)
    {
        // Both channels carry the same sine, level * sin(2 * pi * frequency * i / rate).
        juce::AudioBuffer<float> audio (2, frames);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                audio.setSample (c, i, level * (float) std::sin (2.0 * pi * frequency * i / rate));
        return audio;
    }

    /** Runs the device callback once on an output of the given shape (null entries
    stand for channels the device leaves out); returns the output. */
    struct Output
    {
        // Each channel starts filled with -7, a value none of the test buffers contains, so a
        // channel the player leaves alone shows up unchanged.
        std::vector<std::vector<float>> channels;
        // One pointer per device channel; channels listed in missing get null, as a device passes
        // for channels it leaves out.
        std::vector<float*> pointers;

        Output (int numChannels, int numSamples, std::vector<int> missing = {})
            : channels ((size_t) numChannels, std::vector<float> ((size_t) numSamples, -7.0f))
        {
            for (int c = 0; c < numChannels; ++c)
                pointers.push_back (std::find (missing.begin(), missing.end(), c) == missing.end()
                                        ? channels[(size_t) c].data()
                                        : nullptr);
        }

        void render (SelectionPreviewPlayer& player)
        {
            // No input channels, and the block size is taken from channel 0, so all channels must
            // have the same length.
            player.audioDeviceIOCallbackWithContext (nullptr, 0, pointers.data(), (int) pointers.size(),
                                                     (int) channels[0].size(), {});
        }
    };

    /** Frequency from upward zero crossings, and the length, of the stretch of `samples`
    louder than `threshold`. */
    struct ToneMeasurement
    {
        double frequency = 0.0;
        double seconds = 0.0;
    };

    // Only the stretch between the first and last sample above threshold counts. Its span gives
    // the length, so 48000 samples at 48000 Hz is 1.0 s.
    ToneMeasurement measureTone (const std::vector<float>& samples, double rate, float threshold)
    {
        int first = -1, last = -1;
        for (int i = 0; i < (int) samples.size(); ++i)
            if (std::abs (samples[(size_t) i]) > threshold)
            {
                if (first < 0)
                    first = i;
                last = i;
            }

        ToneMeasurement result;
        if (first < 0)
            return result;

        result.seconds = (last - first + 1) / rate;

        double firstCrossing = -1.0, lastCrossing = -1.0;
        int crossings = 0;
        for (int i = first + 1; i <= last; ++i)
        {
            const float a = samples[(size_t) i - 1], b = samples[(size_t) i];
            if (a < 0.0f && b >= 0.0f)
            {
                // The crossing is placed by linear interpolation: with a = -0.2 and b = 0.6 it
                // lands at i - 1 + 0.25.
                const double at = i - 1 + a / (a - b);
                if (firstCrossing < 0.0)
                    firstCrossing = at;
                lastCrossing = at;
                ++crossings;
            }
        }

        // Whole cycles between the first and last crossing: a 1000 Hz tone at 48000 Hz crosses
        // every 48 samples, so 1000 crossings span 999 * 48 samples and give 999 * 48000 / 47952 =
        // 1000 Hz.
        if (crossings > 1)
            result.frequency = (crossings - 1) * rate / (lastCrossing - firstCrossing);
        return result;
    }
} // namespace

TEST (SelectionPreviewPlayer, PlaysTheBufferOnceInDeviceBlocks)
{
    SelectionPreviewPlayer player;
    EXPECT_FALSE (player.isPlaying());

    Output idle (2, 64);
    idle.render (player);
    EXPECT_EQ (idle.channels[0], std::vector<float> (64, 0.0f)) << "idle plays silence";

    player.setAudio (makeNumbered (2, 100));
    EXPECT_TRUE (player.isPlaying());

    // 100 frames in 64-frame blocks: the first block holds frames 0..63, the second holds frames
    // 64..99 followed by 28 zeros, and the third is silent.
    Output first (2, 64), second (2, 64), third (2, 64);
    first.render (player);
    second.render (player);
    // Playback counts as over once the last frame has been handed out, before any further block is
    // asked for.
    EXPECT_FALSE (player.isPlaying());
    third.render (player);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (first.channels[(size_t) c][(size_t) i], numbered (c, i));
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ (second.channels[(size_t) c][(size_t) i], numbered (c, 64 + i));
        for (int i = 36; i < 64; ++i)
            EXPECT_EQ (second.channels[(size_t) c][(size_t) i], 0.0f);
        EXPECT_EQ (third.channels[(size_t) c], std::vector<float> (64, 0.0f));
    }
}

TEST (SelectionPreviewPlayer, MapsBufferChannelsOntoDeviceChannels)
{
    struct Case
    {
        const char* name;
        int bufferChannels;
        int deviceChannels;
        std::vector<int> missing;
        std::vector<int> expectedSource; // buffer channel per device channel, -1 = left out
    };

    // Extra device channels repeat the last buffer channel, and mono audio is copied to both
    // sides. A mono device receives only buffer channel 0.
    const Case cases[] = {
        { "stereo on four channels", 2, 4, {}, { 0, 1, 1, 1 } },
        { "mono on stereo", 1, 2, {}, { 0, 0 } },
        { "stereo on mono", 2, 1, {}, { 0 } },
        { "a channel the device leaves out", 2, 3, { 1 }, { 0, -1, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SelectionPreviewPlayer player;
        player.setAudio (makeNumbered (c.bufferChannels, 10));
        Output out (c.deviceChannels, 16, c.missing);
        out.render (player);

        for (int d = 0; d < c.deviceChannels; ++d)
        {
            const int source = c.expectedSource[(size_t) d];
            if (source < 0)
            {
                EXPECT_EQ (out.channels[(size_t) d], std::vector<float> (16, -7.0f)) << "untouched";
                continue;
            }
            // 10 buffer frames in a 16-frame block, so frames 10..15 must be zeros.
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ (out.channels[(size_t) d][(size_t) i], i < 10 ? numbered (source, i) : 0.0f) << d << ":" << i;
        }
    }
}

TEST (SelectionPreviewPlayer, NewAudioRestartsAndADeviceStopEnds)
{
    SelectionPreviewPlayer player;
    player.setAudio (makeNumbered (2, 1000));
    Output block (2, 64);
    block.render (player);
    // After these two blocks, playback is at frame 128 of 1000.
    block.render (player);

    // The owner detaches, replaces the audio and attaches again.
    player.setAudio (makeNumbered (1, 500));
    EXPECT_TRUE (player.isPlaying());
    block.render (player);
    // The new mono buffer plays from frame 0 on both device channels, so channel 1's frame 63 is
    // mono frame 63.
    EXPECT_EQ (block.channels[0][0], numbered (0, 0));
    EXPECT_EQ (block.channels[1][63], numbered (0, 63));

    // A device stop ends playback, and starting the device again does not resume it.
    player.audioDeviceStopped();
    EXPECT_FALSE (player.isPlaying());
    player.audioDeviceAboutToStart (nullptr);
    EXPECT_FALSE (player.isPlaying()) << "a restarted device does not resume";
    block.render (player);
    EXPECT_EQ (block.channels[0], std::vector<float> (64, 0.0f));

    // A zero-frame buffer does not start playback.
    player.setAudio (juce::AudioBuffer<float> (2, 0));
    EXPECT_FALSE (player.isPlaying()) << "empty audio leaves the player idle";
    block.render (player);
    EXPECT_EQ (block.channels[1], std::vector<float> (64, 0.0f));
}

TEST (SelectionPreviewPlayer, ResamplesForADeviceAtAnotherRate)
{
    constexpr int sourceFrames = 48000;
    SelectionPreviewPlayer player;

    for (const double deviceRate : { 44100.0, 96000.0, 48000.0 })
    {
        SCOPED_TRACE (deviceRate);
        // The same player is reused across rates, and each round sets the device rate before
        // handing over the audio.
        player.setDeviceSampleRate (deviceRate);
        player.setAudio (makeTone (1000.0, sourceRate, sourceFrames, 0.5f));

        std::vector<float> played;
        Output block (2, 512);
        // Blocks are gathered until the player reports the end, so played holds the whole
        // rendition plus the silent tail of its last block.
        while (player.isPlaying())
        {
            block.render (player);
            played.insert (played.end(), block.channels[0].begin(), block.channels[0].end());
        }

        // Measured at the device rate: correct resampling keeps 1000 Hz and one second of sound
        // above the threshold.
        const auto tone = measureTone (played, deviceRate, 0.05f);
        EXPECT_NEAR (tone.frequency, 1000.0, 0.5);
        EXPECT_NEAR (tone.seconds, 1.0, 0.002);
        // The playback buffer holds the source second at the device rate, for example 44100 frames
        // at 44.1 kHz.
        EXPECT_EQ (player.getPlaybackAudio().getNumSamples(), (int) deviceRate);
    }
}

TEST (SelectionPreviewPlayer, ToneThroughTheSoundServerKeepsItsPitchAndLength)
{
    constexpr double toneSeconds = 1.0;
    constexpr float level = 0.5f;
    constexpr int recordSeconds = 6;
    constexpr int robustBufferSize = 2048; // fewer underruns on a loaded machine

    PulseServer server;
    ASSERT_TRUE (server.isRunning());
    TestFolder scratch ("orvelle-preview");

    for (const double deviceRate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (deviceRate);
        juce::AudioDeviceManager devices;
        // No inputs and two outputs, no saved state, and a fall back to the default device if the
        // first choice fails.
        ASSERT_EQ (devices.initialise (0, 2, nullptr, true), juce::String());

        auto setup = devices.getAudioDeviceSetup();
        setup.sampleRate = deviceRate;
        setup.bufferSize = robustBufferSize;
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
        ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
        // The device must actually run at the requested rate, or the case would test a different
        // rate than it names.
        ASSERT_EQ (devices.getCurrentAudioDevice()->getCurrentSampleRate(), deviceRate);

        const auto recording = scratch.child ("recording-" + juce::String ((int) deviceRate) + ".raw");
        juce::ChildProcess recorder;
        // parec records the sink's monitor at a fixed 48 kHz, as float stereo, whatever the device
        // rate; timeout ends it with SIGINT after recordSeconds.
        ASSERT_TRUE (recorder.start (juce::StringArray { "sh", "-c",
                                                         "exec timeout -s INT " + juce::String (recordSeconds)
                                                             + " parec -d " + server.getSinkName() + ".monitor"
                                                             + " --format=float32le --rate=48000 --channels=2 > '"
                                                             + recording.getFullPathName() + "'" },
                                     0));
        // Let the recorder connect before anything plays.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return recording.getSize() > 0; }, 5000));

        SelectionPreviewPlayer player;
        // The audio is set while the player is not registered as a callback, in the same way an
        // owner replaces it.
        devices.removeAudioCallback (&player);
        player.setAudio (makeTone (1000.0, sourceRate, (int) (toneSeconds * sourceRate), level));
        devices.addAudioCallback (&player);

        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! player.isPlaying(); }, 10000));
        // The recorder has a fixed run time, so this waits out the rest of its six seconds.
        ASSERT_TRUE (recorder.waitForProcessToFinish ((recordSeconds + 5) * 1000));
        devices.removeAudioCallback (&player);
        devices.closeAudioDevice();

        juce::MemoryBlock raw;
        ASSERT_TRUE (recording.loadFileAsData (raw));
        const auto* frames = static_cast<const float*> (raw.getData());
        // The raw file is interleaved float32 stereo, so the left channel is every even sample.
        std::vector<float> left (raw.getSize() / (2 * sizeof (float)));
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = frames[2 * i];

        // Measured at 48 kHz, the recording's own rate, with a threshold of half the tone's level,
        // 0.25.
        const auto tone = measureTone (left, sourceRate, level * 0.5f);
        std::cout << "[ MEASURED ] device at " << deviceRate << " Hz: " << tone.frequency << " Hz for " << tone.seconds
                  << " s" << std::endl;
        // These tolerances are wider than in the offline resampling test because the tone passes
        // through a real device and recorder.
        EXPECT_NEAR (tone.frequency, 1000.0, 2.0);
        EXPECT_NEAR (tone.seconds, toneSeconds, 0.03);
    }
}
