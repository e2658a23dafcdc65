#include "ViewTestSupport.h"

#include "MessagePump.h"

#include <sndfile.h>

namespace viewtest
{
    std::unique_ptr<AudioCaptureEngine> makeEngine()
    {
        return std::make_unique<AudioCaptureEngine> ([] (AudioCaptureEngine& owner)
        {
            return std::make_unique<SilentCaptureImplementation> (owner);
        });
    }

    void feed (AudioCaptureEngine& engine, int64_t frames, const Signal& signal)
    {
        constexpr int chunk = 1024;
        juce::AudioBuffer<float> block (2, chunk);
        int64_t frame = engine.getTotalFramesWritten();
        while (frames > 0)
        {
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

    bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
    {
        return pumpMessagesUntil (done, timeoutMs);
    }

    void pumpFor (int milliseconds)
    {
        pumpMessagesFor (milliseconds);
    }

    juce::MouseEvent mouseEventAt (juce::Component& component, int x, int y, juce::ModifierKeys mods, int clicks)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> position ((float) x, (float) y);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                 &component, &component, now, position, now, clicks, false);
    }

    juce::File testOutputFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory().getParentDirectory().getChildFile ("test-output");
        folder.createDirectory();
        return folder;
    }

    WavContents readWav (const juce::File& file)
    {
        WavContents contents;
        SF_INFO info {};
        SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
        if (handle == nullptr)
            return contents;

        contents.opened = true;
        contents.sampleRate = info.samplerate;
        contents.channels = info.channels;
        contents.format = info.format;
        std::vector<float> interleaved ((size_t) (info.frames * info.channels));
        const auto read = sf_readf_float (handle, interleaved.data(), info.frames);
        sf_close (handle);

        contents.samples.assign ((size_t) info.channels, std::vector<float> ((size_t) read));
        for (sf_count_t frame = 0; frame < read; ++frame)
            for (int ch = 0; ch < info.channels; ++ch)
                contents.samples[(size_t) ch][(size_t) frame] = interleaved[(size_t) (frame * info.channels + ch)];
        return contents;
    }
}
