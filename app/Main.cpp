#include "app/CommandLineHelp.h"
#include "app/InstanceChannel.h"
#include "app/InstanceServer.h"
#include "app/MarkRequests.h"
#include "app/ProcessSignals.h"
#include "app/SaveLastCommand.h"
#include "app/SaveMarkCommand.h"
#include "app/SondrelApplication.h"
#include "app/StartupActivation.h"
#include "tools/PreviewStreamProperties.h"
#include "view/X11Platform.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

// The process entry. One instance runs per user session: a second start hands its
// command line to the running one (which comes to the front, switches skin or saves the
// last seconds) and exits with the status it answers.

namespace
{
    constexpr int connectTimeoutMs = 3000;
    constexpr int replyTimeoutMs = InstanceServer::handlerTimeoutMs + 5000;

    const char* const noAnswerText = "Orvelle is running but did not answer.";
    const char* const noChannelText = "Orvelle cannot reach a running instance: ";
    const char* const cannotPrintText = "Orvelle: cannot write to standard output.";
    constexpr int cannotPrintStatus = 1;

    // Capture and the instance channel started by main() before the application object
    // exists; the application takes both over.
    std::unique_ptr<EarlyCapture> startedCapture;
    std::unique_ptr<InstanceServer> startedServer;

    juce::JUCEApplicationBase* createApplication()
    {
        return new SondrelApplication (std::move (startedCapture), std::move (startedServer));
    }

    bool isUtf8 (const char* argument) { return InstanceChannel::isValidUtf8 (argument, std::strlen (argument)); }

    /** The arguments as text. One that is not valid UTF-8 stands as an empty text: it is
        refused before anything acts on it (see firstArgumentNotUtf8). */
    juce::StringArray argumentsOf (int argc, char* argv[])
    {
        juce::StringArray arguments;

        for (int i = 1; i < argc; ++i)
            arguments.add (isUtf8 (argv[i]) ? juce::String::fromUTF8 (argv[i]) : juce::String());

        return arguments;
    }

    void print (const InstanceChannel::Reply& reply, bool outputIsPath)
    {
        if (reply.output.isNotEmpty())
            std::cout << (outputIsPath ? SaveLastCommand::printablePath (reply.output) : reply.output) << std::endl;

        if (reply.error.isNotEmpty())
            std::cerr << reply.error << std::endl;
    }

    int refuse (SaveLastCommand::ExitStatus status, const juce::String& text)
    {
        print ({ status, {}, text }, false);
        return status;
    }

    juce::String notUtf8Text (int argument)
    {
        return "Orvelle: argument " + juce::String (argument) + " is not valid UTF-8.";
    }

    /** The first argument (counted from 1) that is not valid UTF-8, or 0. */
    int firstArgumentNotUtf8 (int argc, char* argv[])
    {
        for (int i = 1; i < argc; ++i)
            if (! isUtf8 (argv[i]))
                return i;

        return 0;
    }

    /** Gives the arguments to the running instance; the exit status for this process. The
        arguments go as the bytes the process got: the instance checks them. */
    int handOver (int argc, char* argv[])
    {
        const bool saveLast = SaveLastCommand::isRequested (argumentsOf (argc, argv));
        const bool saveMark = ! saveLast && SaveMarkCommand::isRequested (argumentsOf (argc, argv));
        juce::MemoryBlock request;

        if (saveMark)
        {
            if (const int bad = firstArgumentNotUtf8 (argc, argv); bad != 0)
                return refuse (SaveLastCommand::wrongArguments, notUtf8Text (bad));

            juce::String error;
            auto status = SaveLastCommand::wrongArguments;
            const auto parsed =
                SaveMarkCommand::parse (argumentsOf (argc, argv), SaveLastCommand::currentFolder(), error, status);
            if (! parsed.has_value())
                return refuse (status, error);

            request = InstanceChannel::encodeRequest (parsed->toRequest());
        }
        else if (saveLast)
        {
            // The file name is resolved here, so the arguments are checked here too.
            if (const int bad = firstArgumentNotUtf8 (argc, argv); bad != 0)
                return refuse (SaveLastCommand::wrongArguments, notUtf8Text (bad));

            juce::String error;
            auto status = SaveLastCommand::wrongArguments;
            const auto parsed =
                SaveLastCommand::parse (argumentsOf (argc, argv), SaveLastCommand::currentFolder(), error, status);

            if (! parsed.has_value())
                return refuse (status, error);

            // The instance runs elsewhere: it gets the output file as a full path.
            juce::StringArray arguments { juce::String (SaveLastCommand::saveLastOption) + "="
                                          + juce::String (parsed->getSeconds()) };

            if (parsed->getOutputFile() != juce::File())
                arguments.add (SaveLastCommand::outputOption + parsed->getOutputFile().getFullPathName());

            request = InstanceChannel::encodeRequest (arguments);
        }
        else
        {
            request = InstanceChannel::encodeRequest (
                StartupActivation::argumentsWithStartupId (std::vector<std::string> (argv + 1, argv + argc)));
        }

        const auto reply = InstanceChannel::send (request, connectTimeoutMs, replyTimeoutMs);

        if (! reply.has_value())
            return refuse (SaveLastCommand::failed, noAnswerText);

        print (*reply, saveLast || saveMark);
        return reply->exitStatus;
    }
} // namespace

int main (int argc, char* argv[])
{
    // Answered before anything looks for a display, a sound server or a running instance.
    if (const auto text = CommandLineHelp::requestedText (argc, argv); text.has_value())
    {
        std::cout << *text << std::flush;

        if (std::cout.good())
            return 0;

        std::cerr << cannotPrintText << std::endl;
        return cannotPrintStatus;
    }

    ProcessSignals::setUp();
    PreviewStreamProperties::applyToThisProcess(); // before any thread reads the environment

    juce::JUCEApplicationBase::createInstance = &createApplication;
    const auto arguments = argumentsOf (argc, argv);
    juce::String reason;
    const auto acquired = InstanceServer::acquire (reason);

    if (acquired == InstanceServer::Acquired::anotherRunning)
        return handOver (argc, argv);

    // The running instance checks what a second start hands it; a first start checks its own.
    if (const int bad = firstArgumentNotUtf8 (argc, argv); bad != 0)
    {
        InstanceServer::createForAcquiredLock(); // lets the lock go
        return refuse (SaveLastCommand::wrongArguments, notUtf8Text (bad));
    }

    switch (acquired)
    {
    case InstanceServer::Acquired::anotherRunning:
        break;

    case InstanceServer::Acquired::unavailable:
        if (SaveLastCommand::isRequested (arguments) || MarkRequests::isRequested (arguments))
            return refuse (SaveLastCommand::failed, noChannelText + reason);

        std::cerr << "Orvelle: no instance channel (" << reason << "); running without it." << std::endl;
        break;

    case InstanceServer::Acquired::primary:
        if (SaveLastCommand::isRequested (arguments) || MarkRequests::isRequested (arguments))
        {
            print (SaveLastCommand::notRunningReply(), false);
            return SaveLastCommand::failed;
        }

        // Listening starts at once: a second start from here on is answered once the window
        // exists, however long start-up takes.
        startedServer = InstanceServer::createForAcquiredLock();

        if (startedServer != nullptr && ! startedServer->start (reason))
        {
            std::cerr << "Orvelle: no instance channel (" << reason << "); running without it." << std::endl;
            startedServer = nullptr;
        }
        break;
    }

    // Without a display the windowing code cannot start: say why instead of failing later.
    if (const auto problem = X11Platform::checkDisplayCanBeOpened(); problem.isNotEmpty())
    {
        std::cerr << "Orvelle: " << problem << std::endl;
        startedServer = nullptr;
        return 1;
    }

    // Capture starts before the application, its window and its skin are built: that takes
    // a tenth of a second and more, and the user expects what played meanwhile in the buffer.
    // The message manager exists from here on (JUCE's start-up reuses it), so the engine's
    // reports wait in its queue until the main component listens.
    juce::MessageManager::getInstance();
    startedCapture = std::make_unique<EarlyCapture>();
    startedCapture->startOnce();

    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
