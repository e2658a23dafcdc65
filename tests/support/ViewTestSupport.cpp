#include "ViewTestSupport.h"

namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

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
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return done();
            if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        }
        return true;
    }

    void pumpFor (int milliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + milliseconds;
        pumpUntil ([deadline] { return juce::Time::getMillisecondCounterHiRes() > deadline; }, milliseconds + 1000);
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
}
