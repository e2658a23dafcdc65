#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

/**
    A WAV file's chunks as the RIFF layout has them, read byte by byte without JUCE's
    reader: the top-level chunks, and the bext, cue and LIST/adtl labl fields that files
    of this program carry.
*/
struct RiffChunks
{
    struct Chunk
    {
        std::string id;
        std::vector<uint8_t> data;
    };

    struct Bext
    {
        std::string originator;
        std::string date;
        std::string time;
        uint64_t timeReference = 0;
    };

    struct Cue
    {
        uint32_t identifier = 0;
        uint32_t sampleOffset = 0;
    };

    bool valid = false; // "RIFF" .. "WAVE" with whole chunks
    std::vector<Chunk> chunks;

    static RiffChunks read (const juce::File& file);

    /** The first chunk with this id, or nullptr. */
    const Chunk* find (const std::string& id) const;

    /** The bext chunk's fields; empty strings and 0 without one. */
    Bext bext() const;

    /** The cue chunk's points in file order. */
    std::vector<Cue> cues() const;

    /** Every labl text of the LIST/adtl chunk, by cue identifier, in file order. */
    std::vector<std::pair<uint32_t, std::string>> labels() const;
};
