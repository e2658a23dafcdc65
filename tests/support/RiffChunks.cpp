/*
 * Reads a whole WAV file into memory and splits its RIFF body into top-level chunks, which the
 * accessors then search for the bext, cue and LIST/adtl chunks and decode by fixed byte offsets.
 * Every multi-byte number is read as little-endian no matter the host. read() must run first,
 * since find(), bext(), cues() and labels() only look at the chunks it stored. Truncated or
 * malformed input never throws: it yields fewer chunks or fields, empty strings and zeros, with
 * valid false when a chunk ran past the end.
 */
#include "support/RiffChunks.h"

#include <fstream>
#include <iterator>

namespace
{
    // Each chunk header is a four-byte id followed by a four-byte size. The RIFF form type sits at
    // byte 8, and the first chunk starts at byte 12.
    constexpr size_t idSize = 4;
    constexpr size_t headerSize = 8;
    constexpr size_t riffFormOffset = 8;
    constexpr size_t firstChunkOffset = 12;
    constexpr size_t bextOriginatorOffset = 256;
    constexpr size_t bextOriginatorSize = 32;
    constexpr size_t bextDateOffset = 320;
    constexpr size_t bextDateSize = 10;
    constexpr size_t bextTimeOffset = 330;
    constexpr size_t bextTimeSize = 8;
    constexpr size_t bextTimeReferenceOffset = 338;
    constexpr size_t cuePointSize = 24;
    constexpr size_t cueSampleOffsetField = 20;

    uint32_t little32 (const uint8_t* p)
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    /** A fixed-size text field up to its first zero byte. */
    std::string field (const std::vector<uint8_t>& data, size_t offset, size_t size)
    {
        std::string text;
        // Stops at the field's end, at the data's end, or at the first zero byte, whichever comes
        // first. A field that fills all its bytes therefore has no terminator.
        for (size_t i = offset; i < offset + size && i < data.size() && data[i] != 0; ++i)
            text.push_back ((char) data[i]);
        return text;
    }

    /** Walks the chunks in [begin, end), each padded to an even length. */
    std::vector<RiffChunks::Chunk> walk (const std::vector<uint8_t>& bytes, size_t begin, size_t end, bool& whole)
    {
        std::vector<RiffChunks::Chunk> chunks;
        size_t at = begin;
        whole = true;
        // If fewer than eight bytes remain before end, the loop stops with whole still true. A
        // trailing pad byte or a short tail of bytes is therefore ignored rather than counted as
        // damage.
        while (at + headerSize <= end)
        {
            const auto size = little32 (bytes.data() + at + idSize);
            // A chunk whose stated size runs past end sets whole to false. The chunks read before
            // it are still returned.
            if (at + headerSize + size > end)
            {
                whole = false;
                break;
            }

            RiffChunks::Chunk chunk;
            chunk.id.assign ((const char*) bytes.data() + at, idSize);
            chunk.data.assign (bytes.begin() + (long) (at + headerSize),
                               bytes.begin() + (long) (at + headerSize + size));
            chunks.push_back (std::move (chunk));
            // Skips the pad byte after an odd-sized chunk. For example, a chunk at 12 with size 5
            // moves at to 12 + 8 + 5 + 1 = 26.
            at += headerSize + size + (size & 1);
        }
        return chunks;
    }
} // namespace

RiffChunks RiffChunks::read (const juce::File& file)
{
    RiffChunks result;
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    // If the file cannot be opened, the stream yields no bytes. The size check below then returns
    // an invalid result with no chunks.
    const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (bytes.size() < firstChunkOffset || std::string ((const char*) bytes.data(), idSize) != "RIFF"
        || std::string ((const char*) bytes.data() + riffFormOffset, idSize) != "WAVE")
        return result;

    // The RIFF size counts the bytes after the eight-byte header, so the body ends at size + 8.
    // That end is clipped to the file's length. For example, a size of 992 in a 1000-byte file
    // gives 1000, while a size that claims more than the file holds is cut back, and walk then
    // flags any chunk left short.
    const auto riffEnd = std::min (bytes.size(), (size_t) little32 (bytes.data() + idSize) + headerSize);
    bool whole = false;
    // The chunks are kept even when the walk stopped early. Only valid records that the walk
    // stopped early.
    result.chunks = walk (bytes, firstChunkOffset, riffEnd, whole);
    result.valid = whole;
    return result;
}

const RiffChunks::Chunk* RiffChunks::find (const std::string& id) const
{
    for (const auto& chunk : chunks)
        if (chunk.id == id)
            return &chunk;
    return nullptr;
}

RiffChunks::Bext RiffChunks::bext() const
{
    Bext fields;
    const auto* chunk = find ("bext");
    // The chunk must reach past the 64-bit time reference, that is, 338 + 8 = 346 bytes. A shorter
    // chunk gives all fields empty and zero, not a partial read.
    if (chunk == nullptr || chunk->data.size() < bextTimeReferenceOffset + 2 * sizeof (uint32_t))
        return fields;

    fields.originator = field (chunk->data, bextOriginatorOffset, bextOriginatorSize);
    fields.date = field (chunk->data, bextDateOffset, bextDateSize);
    fields.time = field (chunk->data, bextTimeOffset, bextTimeSize);
    const auto* reference = chunk->data.data() + bextTimeReferenceOffset;
    // The time reference is two little-endian 32-bit words, low word first.
    fields.timeReference = (uint64_t) little32 (reference) | ((uint64_t) little32 (reference + 4) << 32);
    return fields;
}

std::vector<RiffChunks::Cue> RiffChunks::cues() const
{
    std::vector<Cue> points;
    const auto* chunk = find ("cue ");
    if (chunk == nullptr || chunk->data.size() < sizeof (uint32_t))
        return points;

    // The stated count is not trusted. The loop below stops at the first point that does not fit,
    // so data of 4 + 2 × 24 = 52 bytes yields 2 points even if the count says 3.
    const auto count = little32 (chunk->data.data());
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto offset = sizeof (uint32_t) + i * cuePointSize;
        if (offset + cuePointSize > chunk->data.size())
            break;

        const auto* point = chunk->data.data() + offset;
        // Each 24-byte point contributes its first word as the identifier and its word at byte 20
        // as the sample offset.
        points.push_back ({ little32 (point), little32 (point + cueSampleOffsetField) });
    }
    return points;
}

std::vector<std::pair<uint32_t, std::string>> RiffChunks::labels() const
{
    std::vector<std::pair<uint32_t, std::string>> found;
    for (const auto& chunk : chunks)
    {
        // Only LIST chunks whose form type is "adtl" are searched. Every such chunk counts, not
        // just the first.
        if (chunk.id != "LIST" || chunk.data.size() < idSize
            || std::string ((const char*) chunk.data.data(), idSize) != "adtl")
            continue;

        bool whole = false;
        // The sub-chunks start after the four-byte form type. A truncated sub-chunk ends that
        // chunk's scan without any flag, because whole is ignored here.
        for (const auto& sub : walk (chunk.data, idSize, chunk.data.size(), whole))
            if (sub.id == "labl" && sub.data.size() >= sizeof (uint32_t))
                found.emplace_back (little32 (sub.data.data()), field (sub.data, sizeof (uint32_t), sub.data.size()));
    }
    return found;
}
