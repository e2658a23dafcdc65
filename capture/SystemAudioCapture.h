#pragma once

#include "capture/AudioCaptureEngine.h"

/** Creates this platform's system audio capture for the engine (message thread). */
std::unique_ptr<AudioCaptureEngine::Implementation> createSystemAudioCapture (AudioCaptureEngine& engine);
