#include "capture/SystemAudioCapture.h"

namespace
{
/** Placeholder until the sound-server capture exists: fails with a clear text. */
class UnavailableSystemAudioCapture final : public AudioCaptureEngine::Implementation
{
public:
    using Implementation::Implementation;

    void start() override
    {
        setState (AudioCaptureEngine::State::Starting, AudioCaptureEngine::textFor (AudioCaptureEngine::State::Starting));
        setState (AudioCaptureEngine::State::Failed, "SystemAudioCapture failed without an error code.");
    }

    void stop() override {}
};
} // namespace

std::unique_ptr<AudioCaptureEngine::Implementation> createSystemAudioCapture (AudioCaptureEngine& engine)
{
    return std::make_unique<UnavailableSystemAudioCapture> (engine);
}
