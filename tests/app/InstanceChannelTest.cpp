#include "app/InstanceChannel.h"
#include "app/InstanceServer.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace
{
    struct InstanceChannelFixture : ::testing::Test
    {
        TestFolder runtime { "orvelle-instance" };
        ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName().toStdString() };
    };
} // namespace

TEST (InstanceChannelMessages, RequestsAndRepliesSurviveTheirEncoding)
{
    const juce::StringArray arguments { "--skin=punkdog", "", "a name with spaces",
                                        juce::String::fromUTF8 ("--output=录音/一.wav"), "line\nfeed" };
    juce::StringArray decodedArguments;
    EXPECT_TRUE (InstanceChannel::decodeRequest (InstanceChannel::encodeRequest (arguments), decodedArguments).wasOk());
    EXPECT_EQ (decodedArguments, arguments);

    const InstanceChannel::Reply reply { 3, "/home/me/Music/x.wav", juce::String::fromUTF8 ("Only 2.0 s — saved") };
    const auto decoded = InstanceChannel::decodeReply (InstanceChannel::encodeReply (reply));
    ASSERT_TRUE (decoded.has_value());
    EXPECT_EQ (decoded->exitStatus, 3);
    EXPECT_EQ (decoded->output, reply.output);
    EXPECT_EQ (decoded->error, reply.error);

    for (const char* garbage : { "", "\n\n", "x\na\nb", "1\nonly two lines", "-1\na\nb" })
        EXPECT_FALSE (InstanceChannel::decodeReply (juce::MemoryBlock (garbage, std::strlen (garbage))).has_value())
            << garbage;
}

TEST_F (InstanceChannelFixture, TheFirstStartServesAndASecondStartIsAnswered)
{
    ASSERT_EQ (InstanceServer::acquire(), InstanceServer::Acquired::primary);
    // The lock is held: any other start (another open of the lock file) hands over.
    EXPECT_EQ (InstanceServer::acquire(), InstanceServer::Acquired::anotherRunning);

    juce::StringArray received;
    auto server = InstanceServer::createForAcquiredLock();
    ASSERT_NE (server, nullptr);
    ASSERT_TRUE (server->start());
    server->setHandler (
        [&received] (const juce::StringArray& arguments, InstanceServer::RespondFunction respond)
        {
            received = arguments;
            respond ({ 0, "front", {} });
        });

    std::optional<InstanceChannel::Reply> reply;
    std::thread secondStart ([&reply] { reply = InstanceChannel::send ({ "--skin=kal" }, 1000, 5000); });
    EXPECT_TRUE (pumpMessagesUntil ([&reply] { return reply.has_value(); }, 10000));
    secondStart.join();

    ASSERT_TRUE (reply.has_value());
    EXPECT_EQ (reply->output, "front");
    EXPECT_EQ (received, juce::StringArray { "--skin=kal" });

    // Once the instance is gone its socket is removed and the next start is the primary.
    server = nullptr;
    EXPECT_FALSE (runtime.child ("Orvelle").getChildFile ("instance.sock").exists());
    EXPECT_FALSE (InstanceChannel::send ({ "--skin=kal" }, 100, 100).has_value());
    EXPECT_EQ (InstanceServer::acquire(), InstanceServer::Acquired::primary);
    InstanceServer::createForAcquiredLock(); // releases the lock again
}

TEST_F (InstanceChannelFixture, AFolderOthersCouldReachIsNeverUsed)
{
    const auto folder = runtime.child ("Orvelle");

    // Too open: another user could plant a socket or take the lock.
    ASSERT_TRUE (folder.createDirectory());
    chmod (folder.getFullPathName().toRawUTF8(), 0777);
    EXPECT_EQ (InstanceServer::acquire(), InstanceServer::Acquired::unavailable);
    EXPECT_FALSE (InstanceChannel::send ({ "--skin=kal" }, 100, 100).has_value());

    // A link to somewhere else.
    folder.deleteRecursively();
    ASSERT_TRUE (runtime.child ("elsewhere").createDirectory());
    ASSERT_TRUE (runtime.child ("elsewhere").createSymbolicLink (folder, true));
    EXPECT_EQ (InstanceServer::acquire(), InstanceServer::Acquired::unavailable);

    // A folder of our own is created private.
    folder.deleteFile();
    EXPECT_EQ (InstanceServer::acquire(), InstanceServer::Acquired::primary);
    struct stat info
    {
    };
    ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    InstanceServer::createForAcquiredLock();
}
