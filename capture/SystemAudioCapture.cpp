#include "capture/SystemAudioCapture.h"
#include "capture/PulseAudioSystemCapture.h"

std::unique_ptr<AudioCaptureEngine::Implementation> createSystemAudioCapture (AudioCaptureEngine& engine)
{
    return std::make_unique<PulseAudioSystemCapture> (engine);
}
