/*
 * Tests that raw capture bytes become float samples and that PulseAudio capture describes its
 * formats and failures in the converter's terms. Single-sample cases fix the scaling of each
 * integer and float layout: 16, 24 or 32 bits, packed or in four bytes, little or big endian,
 * aligned high or low. The chunk tests run convertInChunks with a recording callback. They check
 * that output comes in chunks of up to 1024 frames, that it matches convertSample times the gain,
 * that mono fills both channels, that separate per-channel buffers are read, and that 8-bit and
 * 64-bit float input are refused. The final tests tie PulseAudio's sample specs, error texts and
 * compensation gains to what the converter and the user see.
 */
#include "capture/CaptureSampleConverter.h"
#include "capture/PulseAudioSystemCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    using Format = CaptureSampleConverter::Format;
    using Buffers = CaptureSampleConverter::Buffers;

    // Builds an interleaved format at 48000 Hz where bytesPerFrame is bytesPerSample times
    // channels, so 24 bits held in 4 bytes over 2 channels gives 8 bytes per frame; `bits` and
    // `bytesPerSample` are separate so padded layouts can be described.
    Format interleaved (int bits, int bytesPerSample, int channels, bool isFloat = false, bool bigEndian = false,
                        bool alignedHigh = false)
    {
        Format f;
        f.sampleRate = 48000.0;
        f.bitsPerChannel = bits;
        f.isFloat = isFloat;
        f.isBigEndian = bigEndian;
        f.isAlignedHigh = alignedHigh;
        f.isInterleaved = true;
        f.bytesPerFrame = bytesPerSample * channels;
        f.channels = channels;
        return f;
    }

    // Wraps one byte vector as a single-buffer Buffers holding a pointer into the vector, so the
    // vector must outlive every use of the result; the size is narrowed to int.
    Buffers oneBuffer (const std::vector<uint8_t>& bytes)
    {
        Buffers b;
        b.data[0] = bytes.data();
        b.byteSize[0] = (int) bytes.size();
        b.count = 1;
        return b;
    }

    // The chunk callback for convertInChunks: it records each chunk's frame count and appends that
    // chunk's first two channels to left and right, and it fails the test if a call does not carry
    // exactly two channels, which is what the mono and three-channel tests rely on.
    struct Delivered
    {
        std::vector<int> chunkSizes;
        std::vector<float> left, right;

        void operator() (const float* const* channels, int numChannels, int numFrames)
        {
            EXPECT_EQ (numChannels, 2);
            chunkSizes.push_back (numFrames);
            left.insert (left.end(), channels[0], channels[0] + numFrames);
            right.insert (right.end(), channels[1], channels[1] + numFrames);
        }
    };

    // One single-sample case: the layout, the raw bytes of one sample, and the float it must give;
    // the name is printed when the value differs.
    struct SampleCase
    {
        const char* name;
        Format format;
        std::vector<uint8_t> bytes;
        float expected;
    };

    class OneSampleConversion : public ::testing::TestWithParam<SampleCase>
    {
    };

    // The arguments 1, 0, 0 read a one-frame buffer at channel 0, frame 0, matching how the later
    // test passes the frame count, the channel and the frame; canConvert must agree first, or the
    // value would mean nothing.
    TEST_P (OneSampleConversion, GivesTheExpectedValue)
    {
        const auto& c = GetParam();
        const auto buffers = oneBuffer (c.bytes);
        ASSERT_TRUE (CaptureSampleConverter::canConvert (c.format, buffers));
        EXPECT_FLOAT_EQ (CaptureSampleConverter::convertSample (c.format, buffers, 1, 0, 0), c.expected) << c.name;
    }

    // Returns a float's bytes in the order the case asks for: memcpy gives the host order, and the
    // big-endian variant is that order reversed.
    std::vector<uint8_t> floatBytes (float value, bool bigEndian)
    {
        uint8_t b[4];
        std::memcpy (b, &value, 4);
        if (bigEndian)
            return { b[3], b[2], b[1], b[0] };
        return { b[0], b[1], b[2], b[3] };
    }

    // Worked examples: little-endian 00 80 is 0x8000, so -32768/32768 = -1; aligned high 7f 00 00
    // 40 is 0x4000007f, which shifted right by 8 gives 0x400000 = 4194304/8388608 = 0.5 and loses
    // the 0x7f byte; low aligned 00 00 40 ff keeps the low 24 bits 0x400000 = 0.5 and ignores ff,
    // while 00 00 c0 00 sign-extends 0xc00000 to -0.5; big-endian s32 20 00 00 00 is
    // 0x20000000/2^31 = 0.25.
    INSTANTIATE_TEST_SUITE_P (
        CaptureSampleConverter, OneSampleConversion,
        ::testing::Values (
            SampleCase { "s16 0x8000 is -1", interleaved (16, 2, 1), { 0x00, 0x80 }, -1.0f },
            SampleCase { "s16 0x7fff", interleaved (16, 2, 1), { 0xff, 0x7f }, 32767.0f / 32768.0f },
            SampleCase { "s16 zero", interleaved (16, 2, 1), { 0x00, 0x00 }, 0.0f },
            SampleCase { "s16 big-endian 0x8000", interleaved (16, 2, 1, false, true), { 0x80, 0x00 }, -1.0f },
            SampleCase { "s16 big-endian 0x4000", interleaved (16, 2, 1, false, true), { 0x40, 0x00 }, 0.5f },
            SampleCase { "s24 packed minimum", interleaved (24, 3, 1), { 0x00, 0x00, 0x80 }, -1.0f },
            SampleCase { "s24 packed maximum", interleaved (24, 3, 1), { 0xff, 0xff, 0x7f }, 8388607.0f / 8388608.0f },
            SampleCase { "s24 packed big-endian", interleaved (24, 3, 1, false, true), { 0xc0, 0x00, 0x00 }, -0.5f },
            SampleCase { "s24 in 4 bytes, aligned high, shifted by 8",
                         interleaved (24, 4, 1, false, false, true),
                         { 0x7f, 0x00, 0x00, 0x40 },
                         0.5f },
            SampleCase { "s24 in 4 bytes, aligned high, negative",
                         interleaved (24, 4, 1, false, false, true),
                         { 0x00, 0x00, 0x00, 0x80 },
                         -1.0f },
            SampleCase { "s24 in 4 bytes, low aligned, top byte ignored",
                         interleaved (24, 4, 1),
                         { 0x00, 0x00, 0x40, 0xff },
                         0.5f },
            SampleCase {
                "s24 in 4 bytes, low aligned, negative", interleaved (24, 4, 1), { 0x00, 0x00, 0xc0, 0x00 }, -0.5f },
            SampleCase { "s24 in 4 bytes big-endian, low aligned",
                         interleaved (24, 4, 1, false, true),
                         { 0x00, 0x40, 0x00, 0x00 },
                         0.5f },
            SampleCase { "s32 minimum", interleaved (32, 4, 1), { 0x00, 0x00, 0x00, 0x80 }, -1.0f },
            SampleCase {
                "s32 big-endian quarter", interleaved (32, 4, 1, false, true), { 0x20, 0x00, 0x00, 0x00 }, 0.25f },
            SampleCase { "float32", interleaved (32, 4, 1, true), floatBytes (0.375f, false), 0.375f },
            SampleCase { "float32 big-endian", interleaved (32, 4, 1, true, true), floatBytes (-0.625f, true),
                         -0.625f }));

    // 2500 stereo frames must arrive as chunks of at most 1024 frames, in order: 1024 + 1024 + 452
    // = 2500, and the returned count is the number of callbacks.
    TEST (CaptureSampleConverter, TwentyFiveHundredFramesGiveChunksOf1024_1024_452InOrder)
    {
        constexpr int frames = 2500;
        std::vector<uint8_t> bytes;
        for (int i = 0; i < frames; ++i)
        {
            // Frame i is encoded as i on the left and -i on the right, little-endian, so every
            // delivered sample can be checked against its own position; 2499 fits easily in int16.
            const auto left = (int16_t) i, right = (int16_t) -i;
            for (auto v : { left, right })
            {
                bytes.push_back ((uint8_t) (v & 0xff));
                bytes.push_back ((uint8_t) ((v >> 8) & 0xff));
            }
        }

        Delivered delivered;
        const int chunks = CaptureSampleConverter::convertInChunks (interleaved (16, 2, 2), oneBuffer (bytes), frames,
                                                                    1.0f, delivered);

        EXPECT_EQ (chunks, 3);
        EXPECT_EQ (delivered.chunkSizes, (std::vector<int> { 1024, 1024, 452 }));
        ASSERT_EQ (delivered.left.size(), (size_t) frames);
        // A stride of 97 samples covers all three chunks, including the frames around each chunk
        // boundary's neighbourhood, without checking every frame.
        for (int i = 0; i < frames; i += 97)
        {
            // A 16-bit value v converts to v/32768, so frame 1024 must read 1024/32768 = 0.03125
            // on the left and the negative of that on the right.
            EXPECT_FLOAT_EQ (delivered.left[(size_t) i], (float) i / 32768.0f);
            EXPECT_FLOAT_EQ (delivered.right[(size_t) i], (float) -i / 32768.0f);
        }
    }

    // Random bytes in twelve layouts and one to three channels must give exactly the same floats,
    // bit for bit, from the chunked path as from convertSample times the gain, so the two code
    // paths cannot drift apart.
    TEST (CaptureSampleConverter, ChunkConversionMatchesSampleBySampleConversionForEveryLayout)
    {
        struct Layout
        {
            int bits, bytesPerSample;
            bool isFloat, bigEndian, alignedHigh;
        };
        const Layout layouts[] = { { 16, 2, false, false, false }, { 16, 2, false, true, false },
                                   { 24, 3, false, false, false }, { 24, 3, false, true, false },
                                   { 24, 4, false, false, false }, { 24, 4, false, true, false },
                                   { 24, 4, false, false, true },  { 24, 4, false, true, true },
                                   { 32, 4, false, false, false }, { 32, 4, false, true, false },
                                   { 32, 4, true, false, false },  { 32, 4, true, true, false } };
        constexpr int frames = 300;
        constexpr float gain = 2.0f;
        // A fixed seed makes every run use the same bytes, so a failure points at a reproducible
        // frame.
        juce::Random random (12345);

        for (const auto& layout : layouts)
            for (int channels = 1; channels <= 3; ++channels)
            {
                const auto format = interleaved (layout.bits, layout.bytesPerSample, channels, layout.isFloat,
                                                 layout.bigEndian, layout.alignedHigh);
                // Sized as frames times bytesPerFrame, for example 300 × 8 = 2400 bytes for
                // 24-in-4 stereo, so every frame the converter reads is filled.
                std::vector<uint8_t> bytes ((size_t) (frames * format.bytesPerFrame));
                for (auto& b : bytes)
                    b = (uint8_t) random.nextInt (256);

                // Keep float samples finite so they compare by value.
                if (layout.isFloat)
                    for (size_t i = 0; i < bytes.size(); i += 4)
                        bytes[i + (layout.bigEndian ? 0 : 3)] &= 0x3f;

                // Both conversions read the same Buffers, so any difference comes from the
                // conversion code and not from the input.
                const auto buffers = oneBuffer (bytes);
                Delivered delivered;
                CaptureSampleConverter::convertInChunks (format, buffers, frames, gain, delivered);
                ASSERT_EQ (delivered.left.size(), (size_t) frames);

                for (int f = 0; f < frames; ++f)
                {
                    const auto message = ::testing::Message() << layout.bits << " bits in " << layout.bytesPerSample
                                                              << " bytes, " << channels << " channels, frame " << f;
                    // EXPECT_EQ rather than a tolerance: the chunked result must equal
                    // convertSample scaled by the same gain exactly.
                    EXPECT_EQ (delivered.left[(size_t) f],
                               CaptureSampleConverter::convertSample (format, buffers, frames, 0, f) * gain)
                        << message;
                    // With one channel the right output is compared with channel 0, because mono
                    // is copied to both sides; with three channels only the first two reach the
                    // callback, so the third is not checked.
                    EXPECT_EQ (delivered.right[(size_t) f],
                               CaptureSampleConverter::convertSample (format, buffers, frames, channels > 1 ? 1 : 0, f)
                                   * gain)
                        << message;
                }
            }
    }

    TEST (CaptureSampleConverter, MonoFillsBothChannelsAndGainScalesEverySample)
    {
        // The gain of 2 doubles each converted value, which is why 0.25, -0.25 and 0.125 are
        // expected as 0.5, -0.5 and 0.25.
        const std::vector<uint8_t> bytes { 0x00, 0x20, 0x00, 0xe0, 0x00, 0x10 }; // 0.25, -0.25, 0.125

        Delivered delivered;
        CaptureSampleConverter::convertInChunks (interleaved (16, 2, 1), oneBuffer (bytes), 3, 2.0f, delivered);

        EXPECT_EQ (delivered.left, (std::vector<float> { 0.5f, -0.5f, 0.25f }));
        EXPECT_EQ (delivered.right, delivered.left);
    }

    // With isInterleaved false, each channel has its own buffer: left 0x4000 and 0x2000 give 0.5
    // and 0.25, right 0xc000 and 0xe000 give -0.5 and -0.25.
    TEST (CaptureSampleConverter, SeparateChannelBuffersAreReadPerChannel)
    {
        const std::vector<uint8_t> leftBytes { 0x00, 0x40, 0x00, 0x20 };
        const std::vector<uint8_t> rightBytes { 0x00, 0xc0, 0x00, 0xe0 };
        auto format = interleaved (16, 2, 2);
        // Only the interleaving flag changes; bytesPerFrame stays 4 as built for two interleaved
        // channels.
        format.isInterleaved = false;

        Buffers buffers;
        buffers.data[0] = leftBytes.data();
        buffers.data[1] = rightBytes.data();
        buffers.byteSize[0] = buffers.byteSize[1] = 4;
        buffers.count = 2;

        Delivered delivered;
        CaptureSampleConverter::convertInChunks (format, buffers, 2, 1.0f, delivered);

        EXPECT_EQ (delivered.left, (std::vector<float> { 0.5f, 0.25f }));
        EXPECT_EQ (delivered.right, (std::vector<float> { -0.5f, -0.25f }));
    }

    // Unsupported layouts are refused both ways: canConvert is false, and convertInChunks returns
    // 0 chunks without calling the callback; 64 bytes are enough for 4 frames of 8-byte stereo, so
    // the refusal does not come from a short buffer.
    TEST (CaptureSampleConverter, EightBitAndSixtyFourBitFloatAreSkipped)
    {
        const std::vector<uint8_t> bytes (64, 0x40);

        for (const auto& format : { interleaved (8, 1, 2), interleaved (64, 8, 2, true) })
        {
            Delivered delivered;
            EXPECT_FALSE (CaptureSampleConverter::canConvert (format, oneBuffer (bytes)));
            EXPECT_EQ (CaptureSampleConverter::convertInChunks (format, oneBuffer (bytes), 4, 1.0f, delivered), 0);
            EXPECT_TRUE (delivered.chunkSizes.empty());
        }
    }

    //==============================================================================
    struct FormatCase
    {
        // The expected description of one PulseAudio sample format: bits, float flag, byte order
        // and the bytes each sample takes.
        pa_sample_format_t format;
        int bits;
        bool isFloat;
        bool bigEndian;
        int bytesPerSample;
    };

    // Every linear PulseAudio format must map to a converter Format, including U8, which is
    // described here even though the converter refuses 8-bit data; A-law and µ-law must give no
    // description.
    TEST (PulseAudioSampleFormat, DescribesEveryLinearFormatForTheConverter)
    {
        const FormatCase cases[] = {
            { PA_SAMPLE_S16LE, 16, false, false, 2 },    { PA_SAMPLE_S16BE, 16, false, true, 2 },
            { PA_SAMPLE_S24LE, 24, false, false, 3 },    { PA_SAMPLE_S24BE, 24, false, true, 3 },
            { PA_SAMPLE_S24_32LE, 24, false, false, 4 }, { PA_SAMPLE_S24_32BE, 24, false, true, 4 },
            { PA_SAMPLE_S32LE, 32, false, false, 4 },    { PA_SAMPLE_S32BE, 32, false, true, 4 },
            { PA_SAMPLE_FLOAT32LE, 32, true, false, 4 }, { PA_SAMPLE_FLOAT32BE, 32, true, true, 4 },
            { PA_SAMPLE_U8, 8, false, false, 1 },
        };

        for (const auto& c : cases)
        {
            const pa_sample_spec sampleFormat { c.format, 48000, 2 };
            const auto format = PulseAudioSystemCapture::describeSampleFormat (sampleFormat);
            ASSERT_TRUE (format.has_value()) << pa_sample_format_to_string (c.format);
            EXPECT_EQ (format->bitsPerChannel, c.bits) << pa_sample_format_to_string (c.format);
            EXPECT_EQ (format->isFloat, c.isFloat) << pa_sample_format_to_string (c.format);
            EXPECT_EQ (format->isBigEndian, c.bigEndian) << pa_sample_format_to_string (c.format);
            EXPECT_FALSE (format->isAlignedHigh) << pa_sample_format_to_string (c.format);
            EXPECT_TRUE (format->isInterleaved);
            EXPECT_EQ (format->channels, 2);
            EXPECT_EQ (format->bytesPerFrame, 2 * c.bytesPerSample) << pa_sample_format_to_string (c.format);
            // Cross-checks bytesPerFrame against libpulse's own frame size, so padded formats such
            // as S24_32 are counted as 4 bytes per sample and not 3.
            EXPECT_EQ ((size_t) format->bytesPerFrame, pa_frame_size (&sampleFormat))
                << pa_sample_format_to_string (c.format);
            EXPECT_DOUBLE_EQ (format->sampleRate, 48000.0);
        }

        // Companded formats have no linear description, so they yield an empty optional rather
        // than a wrong layout.
        EXPECT_FALSE (PulseAudioSystemCapture::describeSampleFormat ({ PA_SAMPLE_ALAW, 48000, 2 }).has_value());
        EXPECT_FALSE (PulseAudioSystemCapture::describeSampleFormat ({ PA_SAMPLE_ULAW, 48000, 2 }).has_value());
    }

    TEST (PulseAudioSampleFormat, S24In32LittleEndianFromTheServerConvertsLikeItsSamples)
    {
        // 0x00200000 in the low 24 bits is a quarter of full scale; the top byte is padding.
        const std::vector<uint8_t> bytes { 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0xe0, 0x00 };
        // The format comes from the real describeSampleFormat rather than from interleaved(), so
        // this checks that the server's S24_32LE layout ends up low aligned.
        const auto format = PulseAudioSystemCapture::describeSampleFormat ({ PA_SAMPLE_S24_32LE, 48000, 2 });
        ASSERT_TRUE (format.has_value());

        Delivered delivered;
        CaptureSampleConverter::convertInChunks (*format, oneBuffer (bytes), 1, 1.0f, delivered);
        EXPECT_EQ (delivered.left, (std::vector<float> { 0.25f }));
        EXPECT_EQ (delivered.right, (std::vector<float> { -0.25f }));
    }

    // An error text reads "<step> failed [PulseAudio <code>]: " followed by pa_strerror for that
    // code, and a zero code gets its own sentence; compensation gain is 2.0 only for four output
    // channels and 1.0 for 0, 1, 2, 6 and 8.
    TEST (PulseAudioCaptureTexts, FailureTextsAndCompensationGain)
    {
        EXPECT_EQ (PulseAudioSystemCapture::describeError ("PulseAudioConnect", PA_ERR_CONNECTIONREFUSED),
                   "PulseAudioConnect failed [PulseAudio 6]: " + juce::String (pa_strerror (PA_ERR_CONNECTIONREFUSED)));
        EXPECT_EQ (PulseAudioSystemCapture::describeError ("PulseAudioRecordStream", 0),
                   "PulseAudioRecordStream failed without an error code.");
        EXPECT_EQ (PulseAudioSystemCapture::describeMissingDevice ("PulseAudioServerInfo"),
                   "PulseAudioServerInfo returned no output device.");

        const std::pair<int, float> gains[] = { { 0, 1.0f }, { 1, 1.0f }, { 2, 1.0f },
                                                { 4, 2.0f }, { 6, 1.0f }, { 8, 1.0f } };
        for (const auto& [channels, gain] : gains)
            EXPECT_EQ (PulseAudioSystemCapture::compensationGainFor (channels), gain) << channels << " channels";
    }
} // namespace
