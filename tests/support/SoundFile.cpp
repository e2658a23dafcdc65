/*
 * Opens a sound file with libsndfile and copies its format fields and all its samples, as floats,
 * into a deinterleaved JUCE buffer.
 */
#include "support/SoundFile.h"

#include <sndfile.h>

#include <vector>

SoundFile SoundFile::read (const juce::File& file)
{
    SoundFile result;
    SF_INFO info {};
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

    if (handle == nullptr)
    {
        // A null handle makes libsndfile report the error from the failed open. The result then
        // keeps opened false and no audio.
        result.error = sf_strerror (nullptr);
        return result;
    }

    result.opened = true;
    result.majorFormat = info.format & SF_FORMAT_TYPEMASK;
    result.subtype = info.format & SF_FORMAT_SUBMASK;
    result.sampleRate = info.samplerate;
    result.channels = info.channels;
    result.frames = info.frames;

    std::vector<float> interleaved ((size_t) (info.frames * info.channels));
    // The buffer is sized to framesRead rather than to info.frames. A short read therefore leaves
    // the buffer shorter than frames says.
    const auto framesRead = sf_readf_float (handle, interleaved.data(), info.frames);
    sf_close (handle);

    result.audio.setSize (info.channels, (int) framesRead);
    for (int frame = 0; frame < (int) framesRead; ++frame)
        for (int channel = 0; channel < info.channels; ++channel)
            result.audio.setSample (channel, frame, interleaved[(size_t) (frame * info.channels + channel)]);

    return result;
}
