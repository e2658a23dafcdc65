#pragma once

#include "capture/AudioCaptureEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace viewtest
{
    /** A platform part that opens nothing: start only reports Running. Audio is fed
        by the test through the engine's receiveAudio. */
    class SilentCaptureImplementation final : public AudioCaptureEngine::Implementation
    {
    public:
        using AudioCaptureEngine::Implementation::Implementation;
        void start() override { setState (AudioCaptureEngine::State::Running, {}); }
        void stop() override {}
    };

    std::unique_ptr<AudioCaptureEngine> makeEngine();

    /** Sample value for an absolute frame and channel. */
    using Signal = std::function<float (int64_t frame, int channel)>;

    /** Appends `frames` frames, in chunks of at most 1024, continuing from the engine's
        current total. */
    void feed (AudioCaptureEngine& engine, int64_t frames, const Signal& signal);
    void feedConstant (AudioCaptureEngine& engine, int64_t frames, float value);

    /** Runs the message loop until `done` is true or the timeout passes; returns done(). */
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 20000);
    /** Runs the message loop for the given time. */
    void pumpFor (int milliseconds);

    /** A mouse event on the component at (x, y) with the given modifiers. */
    juce::MouseEvent mouseEventAt (juce::Component& component, int x, int y, juce::ModifierKeys mods, int clicks = 1);

    /** Where rendered images for review go: <build>/test-output (created). */
    juce::File testOutputFolder();
}

namespace viewtest
{
    /** A WAV file as libsndfile reads it back. */
    struct WavContents
    {
        bool opened = false;
        int sampleRate = 0;
        int channels = 0;
        int format = 0;                          // libsndfile's SF_FORMAT_* bits
        std::vector<std::vector<float>> samples; // per channel
        int64_t frames() const { return samples.empty() ? 0 : (int64_t) samples[0].size(); }
    };

    WavContents readWav (const juce::File& file);
}
