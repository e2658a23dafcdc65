#include "app/InstanceChannel.h"
#include "app/InstanceServer.h"
#include "app/SaveLastCommand.h"
#include "app/SondrelApplication.h"
#include "view/X11Platform.h"

#include <iostream>

// The process entry. One instance runs per user session: a second start hands its
// command line to the running one (which comes to the front, switches skin or saves the
// last seconds) and exits with the status it answers.

namespace
{
    constexpr int connectTimeoutMs = 3000;
    constexpr int replyTimeoutMs = InstanceServer::handlerTimeoutMs + 5000;

    const char* const noAnswerText = "Orvelle is running but did not answer.";
    const char* const noChannelText =
        "Orvelle cannot reach a running instance: its private runtime folder is unusable.";

    // Capture started by main() before the application object exists; the application hands it
    // to its main component.
    std::unique_ptr<EarlyCapture> startedCapture;

    juce::JUCEApplicationBase* createApplication() { return new SondrelApplication (std::move (startedCapture)); }

    juce::StringArray argumentsOf (int argc, char* argv[])
    {
        juce::StringArray arguments;

        for (int i = 1; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

        return arguments;
    }

    void print (const InstanceChannel::Reply& reply)
    {
        if (reply.output.isNotEmpty())
            std::cout << reply.output << std::endl;

        if (reply.error.isNotEmpty())
            std::cerr << reply.error << std::endl;
    }

    /** Gives the arguments to the running instance; the exit status for this process. */
    int handOver (juce::StringArray arguments)
    {
        if (SaveLastCommand::isRequested (arguments))
        {
            juce::String error;
            const auto parsed = SaveLastCommand::parse (arguments, juce::File::getCurrentWorkingDirectory(), error);

            if (! parsed.has_value())
            {
                print ({ SaveLastCommand::wrongArguments, {}, error });
                return SaveLastCommand::wrongArguments;
            }

            // The instance runs elsewhere: it gets the output file as a full path.
            arguments = { juce::String (SaveLastCommand::saveLastOption) + "=" + juce::String (parsed->getSeconds()) };

            if (parsed->getOutputFile() != juce::File())
                arguments.add (SaveLastCommand::outputOption + parsed->getOutputFile().getFullPathName());
        }

        const auto reply = InstanceChannel::send (arguments, connectTimeoutMs, replyTimeoutMs);

        if (! reply.has_value())
        {
            print ({ SaveLastCommand::failed, {}, noAnswerText });
            return SaveLastCommand::failed;
        }

        print (*reply);
        return reply->exitStatus;
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    const auto arguments = argumentsOf (argc, argv);

    switch (InstanceServer::acquire())
    {
    case InstanceServer::Acquired::anotherRunning:
        return handOver (arguments);

    case InstanceServer::Acquired::unavailable:
        if (SaveLastCommand::isRequested (arguments))
        {
            print ({ SaveLastCommand::failed, {}, noChannelText });
            return SaveLastCommand::failed;
        }
        std::cerr << "Sondrel instance channel: unavailable (" << noChannelText << "); running without it."
                  << std::endl;
        break;

    case InstanceServer::Acquired::primary:
        if (SaveLastCommand::isRequested (arguments))
        {
            print (SaveLastCommand::notRunningReply());
            return SaveLastCommand::failed;
        }
        break;
    }

    // Without a display the windowing code cannot start: say why instead of failing later.
    if (const auto problem = X11Platform::checkDisplayCanBeOpened(); problem.isNotEmpty())
    {
        std::cerr << "Orvelle: " << problem << std::endl;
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
