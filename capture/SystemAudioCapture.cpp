#include "capture/SystemAudioCapture.h"
#include "capture/PipeWireSystemCapture.h"
#include "capture/PulseAudioSystemCapture.h"

#include <cstdio>

std::unique_ptr<AudioCaptureEngine::Implementation> createSystemAudioCapture (AudioCaptureEngine& engine)
{
    // PipeWire lets us take every playback stream but our own; PulseAudio only offers the
    // monitor of the output device, which also carries our preview.
    const bool onPipeWire = PipeWireSystemCapture::isDaemonAvailable();
    std::fprintf (stderr, "Sondrel capture path: %s\n",
                  onPipeWire ? "PipeWire, own audio excluded" : "PulseAudio, own audio included");
    std::fflush (stderr);

    if (onPipeWire)
        return std::make_unique<PipeWireSystemCapture> (engine);

    return std::make_unique<PulseAudioSystemCapture> (engine);
}
