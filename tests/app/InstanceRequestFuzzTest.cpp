/*
 * Feeds random and damaged requests to InstanceChannel::decodeRequest with a fixed seed, so every
 * run sees the same inputs. The first phase uses random byte strings; the second uses mutated
 * copies of valid requests. Each input goes through exercise: a refused input must leave no
 * arguments and give a message; an accepted one must encode back to the same bytes and is then
 * passed to SaveLastCommand and chooseStartSkin. Each phase tallies what it accepts and refuses,
 * and the final checks require both outcomes to occur.
 */
#include "app/InstanceChannel.h"
#include "app/SaveLastCommand.h"
#include "app/SondrelApplication.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

// Throws random and damaged requests at the decoder and at everything an accepted request
// reaches (the --save-last parser, the skin choice): none may crash or be misread.
namespace
{
    // A fixed seed makes a failing input come back on every run.
    constexpr std::uint32_t seed = 20261217;
    constexpr int randomRequests = 60000;
    constexpr int mutatedRequests = 60000;
    // Every 500th random request (i = 0, 500, …) may be up to maximumRequestBytes + 2 long,
    // reaching past the limit.
    constexpr int longRandomEvery = 500; // now and then a request near or past the size limit
    constexpr size_t shortRandomBytes = 96;
    constexpr int mutationsAtMost = 4;

    struct Tally
    {
        int accepted = 0;
        int refused = 0;
    };

    /** Decodes and, when accepted, uses the request as the instance would. */
    void exercise (const std::string& bytes, Tally& tally)
    {
        juce::StringArray arguments;
        const auto decoded = InstanceChannel::decodeRequest (juce::MemoryBlock (bytes.data(), bytes.size()), arguments);

        if (decoded.failed())
        {
            ++tally.refused;
            // An ASSERT here leaves only exercise, so the test checks HasFatalFailure after every
            // call to stop.
            ASSERT_TRUE (arguments.isEmpty());
            ASSERT_TRUE (decoded.getErrorMessage().isNotEmpty());
            return;
        }

        ++tally.accepted;
        // Accepted means read exactly: the arguments encode back to the same bytes.
        const auto again = InstanceChannel::encodeRequest (arguments);
        ASSERT_EQ (std::string (static_cast<const char*> (again.getData()), again.getSize()), bytes);

        juce::String error;
        auto status = SaveLastCommand::saved;
        // The results are thrown away; reaching these calls without a crash is what counts.
        if (SaveLastCommand::isRequested (arguments))
            (void) SaveLastCommand::parse (arguments, juce::File(), error, status);

        (void) SondrelApplication::chooseStartSkin (arguments.joinIntoString (" "), SkinId::kal);
    }

    std::string mutate (std::string bytes, std::mt19937& random)
    {
        std::uniform_int_distribution<int> byte (0, 255);
        const int count = std::uniform_int_distribution<int> (1, mutationsAtMost) (random);

        for (int i = 0; i < count; ++i)
        {
            // For an empty string at is 0: an insert or a cut still works, while a change or a
            // drop does nothing.
            const auto at = bytes.empty() ? 0 : std::uniform_int_distribution<size_t> (0, bytes.size() - 1) (random);

            switch (std::uniform_int_distribution<int> (0, 4) (random))
            {
            case 0: // change a byte
                if (! bytes.empty())
                    bytes[at] = static_cast<char> (byte (random));
                break;
            case 1: // insert a byte
                bytes.insert (bytes.begin() + static_cast<std::ptrdiff_t> (at), static_cast<char> (byte (random)));
                break;
            case 2: // drop a byte
                if (! bytes.empty())
                    bytes.erase (at, 1);
                break;
            case 3: // cut short
                // at is below the size, so a cut always removes at least one byte.
                bytes.resize (at);
                break;
            default: // a terminator in the middle
                bytes.insert (bytes.begin() + static_cast<std::ptrdiff_t> (at), '\0');
                break;
            }
        }

        return bytes;
    }
} // namespace

TEST (InstanceRequestFuzz, RandomAndDamagedRequestsAreReadOrRefusedWithoutHarm)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> byte (0, 255);
    Tally randomTally, mutatedTally;

    for (int i = 0; i < randomRequests; ++i)
    {
        const bool longOne = i % longRandomEvery == 0;
        const auto size = std::uniform_int_distribution<size_t> (
            0, longOne ? InstanceChannel::maximumRequestBytes + 2 : shortRandomBytes) (random);
        std::string bytes (size, '\0');

        for (auto& b : bytes)
            b = static_cast<char> (byte (random));

        // Most random strings fail at once; an ended last argument gets them further.
        if (i % 2 == 0 && ! bytes.empty())
            bytes.back() = '\0';

        exercise (bytes, randomTally);
        if (HasFatalFailure())
            return;
    }

    // Lengths are given explicitly so the embedded NULs stay. The set includes uppercase option
    // names, an unknown skin, a name with a line feed, and the empty request.
    const std::vector<std::string> valid {
        std::string ("--save-last=10\0", 15),
        std::string ("--save-last=5\0--output=/tmp/a b.wav\0", 37),
        std::string ("--skin=punkdog\0", 15),
        std::string ("--SKIN=KAL\0extra\0\0", 18),
        std::string ("--try-skin=nonesuch\0", 20),
        std::string ("--save-last=60\0--output=/tmp/\xe5\xbd\x95\xe9\x9f\xb3\n.wav\0", 42),
        std::string(),
    };

    for (int i = 0; i < mutatedRequests; ++i)
    {
        // Cycles through the valid requests in turn, mutating a fresh copy each time.
        exercise (mutate (valid[static_cast<size_t> (i) % valid.size()], random), mutatedTally);
        if (HasFatalFailure())
            return;
    }

    const int total = randomTally.accepted + randomTally.refused + mutatedTally.accepted + mutatedTally.refused;
    std::cout << "[ FUZZ     ] seed " << seed << ": " << total << " requests; random " << randomTally.accepted
              << " accepted, " << randomTally.refused << " refused; mutated " << mutatedTally.accepted << " accepted, "
              << mutatedTally.refused << " refused" << std::endl;
    RecordProperty ("requests", total);

    // Every request lands in exactly one tally, so a full run totals 120000.
    EXPECT_GE (total, 100000);
    EXPECT_GT (randomTally.accepted, 0);
    EXPECT_GT (mutatedTally.accepted, 0);
    EXPECT_GT (mutatedTally.refused, 0);
}
