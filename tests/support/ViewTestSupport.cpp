/*
 * Helpers that let view tests run an AudioCaptureEngine with no sound device, push made-up audio
 * into it, drive the message loop, build mouse events and read WAV files back. makeEngine pairs
 * the engine with SilentCaptureImplementation, so starting it only reports Running. feed then
 * supplies all the audio the engine sees, numbering frames from the engine's own written total so
 * that back-to-back calls continue one signal without a jump.
 */
#include "ViewTestSupport.h"

#include "MessagePump.h"

#include "SoundFile.h"

namespace viewtest
{
    std::unique_ptr<AudioCaptureEngine> makeEngine()
    {
        // The factory receives the engine under construction, so the silent implementation is
        // bound to that owner.
        return std::make_unique<AudioCaptureEngine> ([] (AudioCaptureEngine& owner)
                                                     { return std::make_unique<SilentCaptureImplementation> (owner); });
    }

    void feed (AudioCaptureEngine& engine, int64_t frames, const Signal& signal)
    {
        constexpr int chunk = 1024;
        juce::AudioBuffer<float> block (2, chunk);
        // Frames are absolute: after 3000 frames have been written, the next call asks signal
        // (3000, ch) first.
        int64_t frame = engine.getTotalFramesWritten();
        while (frames > 0)
        {
            // For 2500 frames the chunks are 1024, 1024 and 452; the buffer stays 1024 long and
            // only the first n samples are passed on. Zero or negative frames feed nothing.
            const int n = (int) std::min<int64_t> (chunk, frames);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, signal (frame + i, ch));
            engine.receiveAudio (block.getArrayOfReadPointers(), 2, n);
            frame += n;
            frames -= n;
        }
    }

    void feedConstant (AudioCaptureEngine& engine, int64_t frames, float value)
    {
        feed (engine, frames, [value] (int64_t, int) { return value; });
    }

    bool pumpUntil (const std::function<bool()>& done, int timeoutMs) { return pumpMessagesUntil (done, timeoutMs); }

    void pumpFor (int milliseconds) { pumpMessagesFor (milliseconds); }

    juce::MouseEvent mouseEventAt (juce::Component& component, int x, int y, juce::ModifierKeys mods, int clicks)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> position ((float) x, (float) y);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                                 &component, now, position, now, clicks, false);
    }

    juce::File testOutputFolder()
    {
        // The folder sits beside the directory that holds the executable, in that directory's
        // parent.
        auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory()
                          .getParentDirectory()
                          .getChildFile ("test-output");
        // This runs on every call; a folder that already exists is left as it is.
        folder.createDirectory();
        return folder;
    }

    WavContents readWav (const juce::File& file)
    {
        const auto sound = SoundFile::read (file);
        WavContents contents;
        contents.opened = sound.opened;
        contents.sampleRate = sound.sampleRate;
        contents.channels = sound.channels;
        // libsndfile keeps the major format and the subtype in separate bit ranges, so ORing them
        // gives one SF_FORMAT_* value.
        contents.format = sound.majorFormat | sound.subtype;
        // Each channel gets its own vector, and frames() takes the length of the first one.
        for (int channel = 0; channel < sound.audio.getNumChannels(); ++channel)
        {
            const float* data = sound.audio.getReadPointer (channel);
            contents.samples.emplace_back (data, data + sound.audio.getNumSamples());
        }
        return contents;
    }
}
