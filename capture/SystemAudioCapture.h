#pragma once

#include "capture/AudioCaptureEngine.h"

/** Creates this platform's system audio capture for the engine (message thread): the
    PipeWire graph capture when a PipeWire daemon that carries audio answers, else the
    PulseAudio monitor capture. Writes which one to standard error. May block for up to
    a second while it asks the PipeWire daemon. */
std::unique_ptr<AudioCaptureEngine::Implementation> createSystemAudioCapture (AudioCaptureEngine& engine);
