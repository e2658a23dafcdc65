// "--save-mark=<before>,<after>" and "--mark[=<label>]" as a second start and the instance read them.

#include "app/SaveMarkCommand.h"
#include "app/MarkRequests.h"

#include <gtest/gtest.h>

// Checks --save-mark parsing. Each side of the mark takes from 0 to 60 seconds, decimals allowed,
// but not both zero. There must be exactly two numbers split by one comma, spaces around the
// numbers are allowed, and an empty --output is refused.
TEST (SaveMarkCommand, TakesTwoDecimalSecondsAroundTheMarkAndAnOutputFile)
{
    // The folder that relative outputs are resolved against; it is only a path and is never
    // created.
    const juce::File folder ("/tmp/marks-folder");
    struct Case
    {
        juce::StringArray arguments;
        bool accepted;
        double before, after;
        // The expected status when the arguments are refused; the mark command reuses
        // SaveLastCommand's exit statuses.
        SaveLastCommand::ExitStatus status;
    };
    const Case cases[] = {
        { { "--save-mark=0.5,0.5" }, true, 0.5, 0.5, SaveLastCommand::saved },
        { { "--save-mark=2,3.25" }, true, 2.0, 3.25, SaveLastCommand::saved },
        { { "--save-mark=0,60" }, true, 0.0, 60.0, SaveLastCommand::saved },
        { { "--save-mark= 1 , 0 " }, true, 1.0, 0.0, SaveLastCommand::saved },
        { { "--save-mark=0,0" }, false, 0, 0, SaveLastCommand::wrongArguments },
        { { "--save-mark=61,1" }, false, 0, 0, SaveLastCommand::wrongArguments },
        { { "--save-mark=-1,1" }, false, 0, 0, SaveLastCommand::wrongArguments },
        { { "--save-mark=1" }, false, 0, 0, SaveLastCommand::wrongArguments },
        { { "--save-mark=1,2,3" }, false, 0, 0, SaveLastCommand::wrongArguments },
        { { "--save-mark=1.2.3,1" }, false, 0, 0, SaveLastCommand::wrongArguments },
        { { "--save-mark=.,1" }, false, 0, 0, SaveLastCommand::wrongArguments },
        { { "--save-mark=a,b" }, false, 0, 0, SaveLastCommand::wrongArguments },
        { { "--save-mark" }, false, 0, 0, SaveLastCommand::wrongArguments },
        { { "--save-mark=1,1", "--output=" }, false, 0, 0, SaveLastCommand::wrongArguments },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        juce::String error;
        auto status = SaveLastCommand::saved;
        const auto parsed = SaveMarkCommand::parse (c.arguments, folder, error, status);
        // ASSERT_EQ stops this test at the first case that is accepted or refused against
        // expectation, printing the parser's error.
        ASSERT_EQ (parsed.has_value(), c.accepted) << error;
        if (! c.accepted)
        {
            EXPECT_EQ (status, c.status);
            EXPECT_TRUE (error.isNotEmpty());
            continue;
        }
        EXPECT_DOUBLE_EQ (parsed->getBeforeSeconds(), c.before);
        EXPECT_DOUBLE_EQ (parsed->getAfterSeconds(), c.after);
        // The frame checks assume 48000 frames per second. For "2,3.25" around frame 100000, the
        // first frame is 100000 - 96000 = 4000 and the end frame is 100000 + 156000 = 256000.
        EXPECT_EQ (parsed->firstFrame (100000), 100000 - (int64_t) (c.before * 48000));
        EXPECT_EQ (parsed->endFrame (100000), 100000 + (int64_t) (c.after * 48000));
    }
}

// The request sent to the running instance must parse again with no current folder, so toRequest
// has to carry the output as a full path.
TEST (SaveMarkCommand, HandsOverItsSecondsAndTheOutputAsAFullPath)
{
    const juce::File folder ("/tmp/marks-folder");
    juce::String error;
    auto status = SaveLastCommand::saved;
    const auto parsed = SaveMarkCommand::parse ({ "--save-mark=1.5,2", "--output=around.wav" }, folder, error, status);
    ASSERT_TRUE (parsed.has_value()) << error;
    const auto request = parsed->toRequest();

    // The empty juce::File means a relative output would be refused here; the request parses only
    // because the output is already folder/around.wav.
    const auto again = SaveMarkCommand::parse (request, juce::File(), error, status);
    ASSERT_TRUE (again.has_value()) << error << " from " << request.joinIntoString (" ");
    EXPECT_DOUBLE_EQ (again->getBeforeSeconds(), 1.5);
    EXPECT_DOUBLE_EQ (again->getAfterSeconds(), 2.0);
    EXPECT_EQ (again->getOutputFile(), folder.getChildFile ("around.wav"));

    // A relative output with no folder to resolve it against gives status failed.
    EXPECT_FALSE (SaveMarkCommand::parse ({ "--save-mark=1,1", "--output=rel.wav" }, juce::File(), error, status))
        << "the instance takes full paths only";
    EXPECT_EQ (status, SaveLastCommand::failed);
}

TEST (MarkRequests, ReadsTheMarkOptionAndItsLabel)
{
    struct Case
    {
        juce::StringArray arguments;
        std::optional<juce::String> label;
        bool requested;
    };
    // "--mark" and "--mark=" both give an empty label. --save-mark counts as a request but gives
    // no label. "--marker" matches neither, so the option name must end at '=' or at the end of
    // the argument.
    const Case cases[] = {
        { { "--mark" }, juce::String(), true },        { { "--mark=drop here" }, juce::String ("drop here"), true },
        { { "--mark=" }, juce::String(), true },       { { "--marker" }, std::nullopt, false },
        { { "--save-mark=1,1" }, std::nullopt, true }, { { "--skin=kal" }, std::nullopt, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        EXPECT_EQ (MarkRequests::markLabel (c.arguments), c.label);
        EXPECT_EQ (MarkRequests::isRequested (c.arguments), c.requested);
    }
}
