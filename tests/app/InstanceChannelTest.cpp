/*
 * Tests the single-instance channel. It checks that requests and replies encode and decode, that
 * bad or oversized requests are refused with a reason, and that the deadline clock survives the
 * counter wrap. The end-to-end tests follow one path: InstanceServer::acquire takes the lock,
 * createForAcquiredLock builds the server, start opens instance.sock in the channel folder, and
 * setHandler answers each request. A second start is played by InstanceChannel::send on another
 * thread while the test thread pumps the messages the server posts. When acquire returns primary,
 * a later createForAcquiredLock or the server's destruction releases the lock again, so every test
 * leaves the lock free.
 */
#include "app/InstanceChannel.h"
#include "app/InstanceServer.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolder.h"
#include "tools/AudioFileExporter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Used as an owner other than the test's user. chown to it needs root, so the cases that use
    // it are skipped otherwise.
    constexpr uid_t otherUser = 65534; // "nobody"

    struct InstanceChannelFixture : ::testing::Test
    {
        TestFolder runtime { "orvelle-instance" };
        // Declared after runtime so the folder exists before its path is exported; destruction
        // runs in reverse, so the variable is restored before the folder goes.
        ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName().toStdString() };

        juce::File channelFolder() const { return runtime.child ("Orvelle"); }

        /** A started server answering every request with `reply` (and the arguments it got
            in `received`, when given). */
        std::unique_ptr<InstanceServer> startServer (InstanceChannel::Reply reply,
                                                     juce::StringArray* received = nullptr)
        {
            // Returns null when the lock is taken or the socket cannot start, and callers assert
            // on that.
            if (InstanceServer::acquire() != InstanceServer::Acquired::primary)
                return {};

            auto server = InstanceServer::createForAcquiredLock();

            if (server == nullptr || ! server->start())
                return {};

            // reply is copied into the handler; received is a raw pointer, so its target must
            // outlive the server.
            server->setHandler (
                [reply, received] (const juce::StringArray& arguments, InstanceServer::RespondFunction respond)
                {
                    if (received != nullptr)
                        *received = arguments;
                    respond (reply);
                });
            return server;
        }

        /** Sends on another thread while this one runs the messages the server posts. */
        std::optional<InstanceChannel::Reply> sendPumping (const juce::MemoryBlock& request, int timeoutMs = 10000)
        {
            // reply and done are written by the sending thread; join comes before returning, so
            // reply is complete when read.
            std::optional<InstanceChannel::Reply> reply;
            std::atomic<bool> done { false };
            std::thread secondStart (
                [&]
                {
                    reply = InstanceChannel::send (request, 1000, timeoutMs);
                    done = true;
                });
            // Without pumping, the handler posted to this thread would never run and the send
            // would time out. The extra 2000 ms lets a send that uses its whole timeoutMs still
            // finish inside the pump.
            pumpMessagesUntil ([&done] { return done.load(); }, timeoutMs + 2000);
            secondStart.join();
            return reply;
        }

        /** A connection to the instance socket, or -1. */
        int connectRaw() const
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const auto path = channelFolder().getChildFile ("instance.sock").getFullPathName().toStdString();
            // Copies the path with its terminating NUL into sun_path.
            std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
            const int socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

            // On failure the socket is closed and -1 is returned, which callers check with
            // ASSERT_GE.
            if (::connect (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
            {
                ::close (socket);
                return -1;
            }

            return socket;
        }
    };

    // Builds the block from an explicit length, so embedded NUL bytes are kept.
    juce::MemoryBlock bytesOf (const std::string& text) { return juce::MemoryBlock (text.data(), text.size()); }
} // namespace

TEST (InstanceChannelMessages, RequestsAndRepliesSurviveTheirEncoding)
{
    // The empty argument, spaces, non-ASCII text and a line feed must all come back unchanged.
    // Each argument ends in a NUL, as the refused cases below show, so none of these characters
    // needs escaping.
    const juce::StringArray arguments { "--skin=punkdog", "", "a name with spaces",
                                        juce::String::fromUTF8 ("--output=录音/一.wav"), "line\nfeed" };
    juce::StringArray decodedArguments;
    EXPECT_TRUE (InstanceChannel::decodeRequest (InstanceChannel::encodeRequest (arguments), decodedArguments).wasOk());
    EXPECT_EQ (decodedArguments, arguments);

    // A file name may hold any character but the NUL byte and the slash: line feeds too.
    const InstanceChannel::Reply replies[] = {
        { 3, "/home/me/Music/x.wav", juce::String::fromUTF8 ("Only 2.0 s — saved") },
        { 0, "/home/me/a\nb.wav", {} },
        { 1, {}, "Cannot write /tmp/\r\nx\n.wav: no room.\n" },
        { 0, "/tmp/\n\n\n", "\n" },
        { 255, juce::String::fromUTF8 ("/tmp/录\t音.wav"), "" },
    };

    for (const auto& reply : replies)
    {
        SCOPED_TRACE (reply.output.quoted() + " " + reply.error.quoted());
        const auto decoded = InstanceChannel::decodeReply (InstanceChannel::encodeReply (reply));
        ASSERT_TRUE (decoded.has_value());
        EXPECT_EQ (decoded->exitStatus, reply.exitStatus);
        EXPECT_EQ (decoded->output, reply.output);
        EXPECT_EQ (decoded->error, reply.error);
    }

    // Going by these cases, a reply is a decimal status of 0 to 255, then output and error, each
    // ended by a NUL. Each garbage case breaks one rule: empty, no NULs, a non-number, two or four
    // fields, a negative or too large status, an unended last field, or output that is not UTF-8.
    for (const std::string& garbage :
         { std::string(), std::string ("\n\n"), std::string ("x\0a\0b\0", 6), std::string ("1\0only two\0", 11),
           std::string ("-1\0a\0b\0", 7), std::string ("1\0a\0b", 5), std::string ("1\0a\0b\0c\0", 8),
           std::string ("256\0\0\0", 6), std::string ("0\0\xa0\0\0", 5) })
        EXPECT_FALSE (InstanceChannel::decodeReply (bytesOf (garbage)).has_value()) << juce::String (garbage).quoted();
}

TEST (InstanceChannelMessages, BadRequestsAreRefusedWithTheReason)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    };

    // Each argument ends in a NUL. 65 × 2 NULs are 130 bytes, so 65 empty arguments, one over the
    // limit of 64. 8193 'a's are one over 8192. 65537 NULs are also 65537 arguments, yet the size
    // reason is expected, so size is judged before the argument count.
    const Case cases[] = {
        { "a lone continuation byte", std::string ("\xa0\0", 2), "Argument 1 is not valid UTF-8." },
        { "in a later argument", std::string ("--skin=kal\0a\xff\0", 14), "Argument 2 is not valid UTF-8." },
        { "an overlong slash", std::string ("\xc0\xaf\0", 3), "Argument 1 is not valid UTF-8." },
        { "a surrogate", std::string ("\xed\xa0\x80\0", 4), "Argument 1 is not valid UTF-8." },
        { "past U+10FFFF", std::string ("\xf4\x90\x80\x80\0", 5), "Argument 1 is not valid UTF-8." },
        { "a sequence cut short", std::string ("\xe5\xbd\0", 3), "Argument 1 is not valid UTF-8." },
        { "no end to the last argument", std::string ("--skin=kal"), "The request is cut short" },
        { "too many arguments", std::string (65 * 2, '\0'), "more than 64 arguments" },
        { "too long an argument", std::string (8193, 'a') + std::string (1, '\0'), "Argument 1 is longer than 8192" },
        { "too large a request", std::string (64 * 1024 + 1, '\0'), "larger than 65536 bytes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Pre-filled so each case checks that a refusal clears what the caller passed in.
        juce::StringArray arguments { "left over" };
        const auto result = InstanceChannel::decodeRequest (bytesOf (c.bytes), arguments);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        EXPECT_TRUE (arguments.isEmpty());
    }

    // The limits themselves are fine, and so is an empty request (a plain second start).
    juce::StringArray arguments;
    // Zero bytes mean zero arguments and are accepted, as a second start with no arguments sends.
    EXPECT_TRUE (InstanceChannel::decodeRequest ({}, arguments).wasOk());
    EXPECT_TRUE (arguments.isEmpty());
    // 64 NULs are 64 empty arguments, exactly the limit.
    EXPECT_TRUE (InstanceChannel::decodeRequest (bytesOf (std::string (64, '\0')), arguments).wasOk());
    EXPECT_EQ (arguments.size(), 64);
    const auto longest = std::string (8192, 'a') + std::string (1, '\0');
    EXPECT_TRUE (InstanceChannel::decodeRequest (bytesOf (longest), arguments).wasOk());
    // F4 8F BF BF is U+10FFFF, the highest code point, and E5 BD 95 is a complete three-byte
    // sequence. These are the accepted counterparts of the "past U+10FFFF" and "cut short" cases.
    EXPECT_TRUE (
        InstanceChannel::decodeRequest (bytesOf (std::string ("\xf4\x8f\xbf\xbf\0\xe5\xbd\x95\0", 9)), arguments)
            .wasOk());
}

TEST (ChannelDeadlineClock, HoldsAcrossTheThirtyTwoBitMillisecondWrap)
{
    using namespace std::chrono;
    constexpr int64_t wrapMs = int64_t { 1 } << 32; // where a 32-bit millisecond counter wraps (49.7 days)

    // The starts sit at zero, 5 ms before the wrap, 1999 ms before it (so the 2000 ms deadline
    // falls 1 ms past it), on it, and 1 ms before the third wrap.
    for (const int64_t startMs : { int64_t { 0 }, wrapMs - 5, wrapMs - 1999, wrapMs, 3 * wrapMs - 1 })
    {
        SCOPED_TRACE (juce::String (startMs) + " ms after boot");
        const ChannelDeadline::Clock::time_point start (milliseconds { startMs });
        const ChannelDeadline deadline (start, milliseconds (2000));

        EXPECT_FALSE (deadline.hasPassed (start));
        EXPECT_EQ (deadline.remainingMs (start), 2000);
        EXPECT_EQ (deadline.remainingMs (start + milliseconds (10)), 1990);
        EXPECT_FALSE (deadline.hasPassed (start + milliseconds (1999)));
        // The deadline has passed at exactly 2000 ms. After it, remainingMs stops at 0 rather than
        // going negative: 2500 ms in gives 0, not -500.
        EXPECT_TRUE (deadline.hasPassed (start + milliseconds (2000)));
        EXPECT_EQ (deadline.remainingMs (start + milliseconds (2500)), 0);
    }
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

    const auto reply = sendPumping (InstanceChannel::encodeRequest (juce::StringArray { "--skin=kal" }));
    ASSERT_TRUE (reply.has_value());
    EXPECT_EQ (reply->output, "front");
    EXPECT_EQ (received, juce::StringArray { "--skin=kal" });

    // Once the instance is gone its socket is removed and the next start is the primary.
    server = nullptr;
    EXPECT_FALSE (channelFolder().getChildFile ("instance.sock").exists());
    EXPECT_FALSE (InstanceChannel::send ({ "--skin=kal" }, 100, 100).has_value());
    EXPECT_EQ (InstanceServer::acquire(), InstanceServer::Acquired::primary);
    // The returned server is dropped at once, which releases the lock acquire just took.
    InstanceServer::createForAcquiredLock(); // releases the lock again
}

TEST_F (InstanceChannelFixture, RequestsBeforeTheWindowExistsAreAnsweredWhenItDoes)
{
    // The server listens from the moment the lock is held; the handler comes once the
    // application has its window.
    ASSERT_EQ (InstanceServer::acquire(), InstanceServer::Acquired::primary);
    auto server = InstanceServer::createForAcquiredLock();
    ASSERT_TRUE (server != nullptr && server->start());

    std::optional<InstanceChannel::Reply> reply;
    std::atomic<bool> done { false };
    std::thread secondStart (
        [&]
        {
            // The 20 s timeout keeps this send waiting through the 1.5 s with no handler.
            reply = InstanceChannel::send ({ "--skin=punkdog" }, 1000, 20000);
            done = true;
        });

    pumpMessagesFor (1500); // longer than a second start once waited to connect, in steps
    // Without a handler the server holds the request instead of answering it.
    EXPECT_FALSE (done) << "answered before there was anything to answer with";

    juce::StringArray received;
    server->setHandler (
        [&received] (const juce::StringArray& arguments, InstanceServer::RespondFunction respond)
        {
            received = arguments;
            respond ({ 0, "front", {} });
        });
    pumpMessagesUntil ([&done] { return done.load(); }, 10000);
    secondStart.join();

    ASSERT_TRUE (reply.has_value());
    EXPECT_EQ (reply->output, "front");
    EXPECT_EQ (received, juce::StringArray { "--skin=punkdog" });

    // A server that goes without ever getting a handler says so instead of leaving the
    // second start waiting.
    server->setHandler (nullptr);
    std::optional<InstanceChannel::Reply> late;
    std::thread lateStart ([&late] { late = InstanceChannel::send ({ "--skin=kal" }, 1000, 20000); });
    // (Gone only once the request is in: a busy machine may take a while to connect.)
    EXPECT_TRUE (pumpMessagesUntil ([&server] { return server->waitingRequests() == 1; }, 10000));
    server = nullptr;
    lateStart.join();
    ASSERT_TRUE (late.has_value());
    // A request held when the server is destroyed gets exit status 1 and this message.
    EXPECT_EQ (late->exitStatus, 1);
    EXPECT_EQ (late->error, "Orvelle is closing.");
}

TEST_F (InstanceChannelFixture, RepliesCarryAnyFileNameThroughTheSocket)
{
    // Names with line feeds (one at the end), a carriage return, a tab, quotes, a dollar sign, a
    // backslash and non-ASCII text.
    for (const auto& name : { juce::String ("/tmp/a\nb.wav"), juce::String ("/tmp/ends with a line feed\n"),
                              juce::String ("/tmp/\r\t'\"$x\\.wav"), juce::String::fromUTF8 ("/tmp/录\n音.wav") })
    {
        SCOPED_TRACE (name.quoted());
        // The previous iteration's server is destroyed at the end of the loop body, which frees
        // the lock for this acquire.
        auto server = startServer ({ 0, name, "Saved " + name });
        ASSERT_NE (server, nullptr);

        const auto reply = sendPumping (InstanceChannel::encodeRequest (juce::StringArray { "--save-last=1" }));
        ASSERT_TRUE (reply.has_value());
        EXPECT_EQ (reply->output, name);
        EXPECT_EQ (reply->error, "Saved " + name);
    }
}

TEST_F (InstanceChannelFixture, ABadRequestIsRefusedAndTheInstanceGoesOn)
{
    juce::StringArray received;
    auto server = startServer ({ 0, "front", {} }, &received);
    ASSERT_NE (server, nullptr);

    // What a second start sends for `Orvelle $'\xa0'`: the bytes it was given.
    const auto refused = sendPumping (InstanceChannel::encodeRequest (std::vector<std::string> { "\xa0" }));
    ASSERT_TRUE (refused.has_value());
    // A refused request gets status 2 and the decoder's reason after a fixed prefix.
    EXPECT_EQ (refused->exitStatus, 2);
    EXPECT_EQ (refused->error, "Orvelle refused the request: Argument 1 is not valid UTF-8.");
    EXPECT_TRUE (received.isEmpty()) << "the handler saw a bad request";

    const auto answered = sendPumping (InstanceChannel::encodeRequest (juce::StringArray { "--skin=kal" }));
    ASSERT_TRUE (answered.has_value());
    EXPECT_EQ (answered->output, "front");
}

TEST_F (InstanceChannelFixture, ClientsTricklingBytesHoldUpNoOtherClient)
{
    auto server = startServer ({ 0, "/tmp/saved.wav", {} });
    ASSERT_NE (server, nullptr);

    // Ten clients send a byte every 50 ms and never end their request; each notes when the
    // instance has stopped reading from it (a send fails once it has closed the connection).
    constexpr int trickling = 10;
    std::atomic<int> cutOff { 0 };
    std::atomic<bool> stop { false };
    std::vector<std::thread> clients;

    for (int i = 0; i < trickling; ++i)
    {
        const int socket = connectRaw();
        ASSERT_GE (socket, 0);
        clients.emplace_back (
            [socket, &cutOff, &stop]
            {
                // MSG_NOSIGNAL makes a send on a closed connection fail with an error instead of
                // raising SIGPIPE in the test process.
                while (! stop && ::send (socket, "-", 1, MSG_NOSIGNAL) == 1)
                    std::this_thread::sleep_for (std::chrono::milliseconds (50));

                // Only cut-offs that come before stop are counted, so closing at the end adds
                // nothing.
                if (! stop)
                    ++cutOff;

                ::close (socket);
            });
    }

    std::this_thread::sleep_for (std::chrono::milliseconds (200)); // all of them are being read now
    const auto reply = sendPumping (InstanceChannel::encodeRequest (juce::StringArray { "--save-last=1" }));
    // Read right after the answer: zero means the good request was served while all ten slow
    // clients were still connected.
    const int cutOffBeforeTheAnswer = cutOff;

    ASSERT_TRUE (reply.has_value());
    EXPECT_EQ (reply->output, "/tmp/saved.wav");
    EXPECT_EQ (cutOffBeforeTheAnswer, 0) << "the answer waited for slow clients to be cut off";

    // Each slow client meets its own deadline.
    EXPECT_TRUE (pumpMessagesUntil ([&cutOff] { return cutOff == trickling; }, 15000));
    stop = true;

    for (auto& client : clients)
        client.join();
}

TEST_F (InstanceChannelFixture, PrivateFoldersAreRepairedWhenOursAndRefusedWithTheReasonOtherwise)
{
    const auto folder = channelFolder();
    const auto elsewhere = runtime.child ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    struct Case
    {
        const char* what;
        std::function<void()> plant;
        InstanceServer::Acquired expected;
        const char* reason; // for a refused folder
    };

    const Case cases[] = {
        { "our own folder open to everyone",
          [&]
          {
              // Folders we own that are open to others are expected back as 0700 with primary.
              folder.createDirectory();
              chmod (folder.getFullPathName().toRawUTF8(), 0777);
          },
          InstanceServer::Acquired::primary, "" },
        { "our own folder open to the group",
          [&]
          {
              folder.createDirectory();
              chmod (folder.getFullPathName().toRawUTF8(), 0750);
          },
          InstanceServer::Acquired::primary, "" },
        { "no folder yet", [] {}, InstanceServer::Acquired::primary, "" },
        { "a folder of another user",
          [&]
          {
              folder.createDirectory();
              chmod (folder.getFullPathName().toRawUTF8(), 0777);
              ASSERT_EQ (chown (folder.getFullPathName().toRawUTF8(), otherUser, otherUser), 0);
          },
          InstanceServer::Acquired::unavailable, "belongs to another user (uid 65534)" },
        { "a link to somewhere else", [&] { ASSERT_TRUE (elsewhere.createSymbolicLink (folder, true)); },
          InstanceServer::Acquired::unavailable, "is a link, not a folder" },
        { "a plain file", [&] { ASSERT_TRUE (folder.create().wasOk()); }, InstanceServer::Acquired::unavailable,
          "is not a folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Handing a folder to uid 65534 needs root; for anyone else the case is skipped with a
        // note.
        if (geteuid() != 0 && juce::String (c.reason).contains ("another user"))
        {
            std::cout << "[ SKIPPED  ] " << c.what << ": only root can give a folder to another user" << std::endl;
            continue;
        }

        c.plant();
        juce::String reason;
        // The overload with a reason fills it when the folder is refused.
        EXPECT_EQ (InstanceServer::acquire (reason), c.expected);

        if (c.expected == InstanceServer::Acquired::primary)
        {
            struct stat info
            {
            };
            ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
            EXPECT_TRUE (S_ISDIR (info.st_mode));
            // lstat is used so a link would not be followed. The folder must be a real directory
            // with mode exactly 0700, so the 0777 and 0750 cases were tightened.
            EXPECT_EQ (info.st_mode & 07777, 0700u);
            InstanceServer::createForAcquiredLock(); // releases the lock
        }
        else
        {
            // The message is built as "The folder <path> <reason>.".
            EXPECT_EQ (reason, "The folder " + folder.getFullPathName() + " " + c.reason + ".");
            // A refused folder has no socket, so a send finds no one.
            EXPECT_FALSE (InstanceChannel::send ({ "--skin=kal" }, 100, 100).has_value());
        }

        // Links and plain files go by deleteFile, folders by deleteRecursively, so each case
        // starts with no folder.
        if (folder.isSymbolicLink() || folder.existsAsFile())
            folder.deleteFile();
        else
            folder.deleteRecursively (false);
    }
}

TEST_F (InstanceChannelFixture, WithoutARuntimeFolderNoOtherUserCanPlantOurFolders)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";

    // In the shared temporary folder another local user could create our folders first.
    ScopedEnvironment noRuntime ("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnvironment sharedTemp ("TMPDIR", runtime.get().getFullPathName().toStdString());
    ScopedEnvironment cache ("XDG_CACHE_HOME", runtime.child ("cache").getFullPathName().toStdString());
    const auto uid = juce::String ((juce::int64) geteuid());

    for (const auto& name : { "Orvelle-" + uid, "Sondrel-" + uid })
    {
        const auto planted = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        ASSERT_TRUE (planted.createDirectory());
        // Set to 0700 and then given away, so the planted folder is usable only by its other
        // owner.
        chmod (planted.getFullPathName().toRawUTF8(), 0700);
        ASSERT_EQ (chown (planted.getFullPathName().toRawUTF8(), otherUser, otherUser), 0);
    }

    // The planted folder is passed over for one under XDG_CACHE_HOME.
    EXPECT_EQ (InstanceChannel::folder(), runtime.child ("cache").getChildFile ("Orvelle"));
    ASSERT_EQ (InstanceServer::acquire(), InstanceServer::Acquired::primary);
    auto server = InstanceServer::createForAcquiredLock();
    ASSERT_TRUE (server->start());
    server->setHandler (
        [] (const juce::StringArray&, InstanceServer::RespondFunction respond) {
            respond ({ 0, "front", {} });
        });

    const auto reply = sendPumping (InstanceChannel::encodeRequest (juce::StringArray {}));
    ASSERT_TRUE (reply.has_value());
    EXPECT_EQ (reply->output, "front");

    const auto dragFile = AudioFileExporter::makeTemporaryFile();
    // The temporary export files avoid the planted Sondrel folder in the same way.
    EXPECT_TRUE (dragFile.isAChildOf (runtime.child ("cache").getChildFile ("Sondrel")));
}
