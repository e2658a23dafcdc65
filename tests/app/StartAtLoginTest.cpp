#include "app/AutostartEntry.h"
#include "app/SaveLastCommand.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

TEST (AutostartEntry, WritesAnEntryThatStartsTheProgramWithTheSkinAndRemovesIt)
{
    TestFolder config;
    ScopedEnvironment configHome ("XDG_CONFIG_HOME", config.get().getFullPathName().toStdString());
    const auto entry = config.child ("autostart").getChildFile ("orvelle.desktop");

    EXPECT_EQ (AutostartEntry::file(), entry);
    EXPECT_FALSE (AutostartEntry::exists());

    ASSERT_TRUE (AutostartEntry::write (juce::File ("/usr/bin/Orvelle"), "--skin=punkdog").wasOk());
    EXPECT_TRUE (AutostartEntry::exists());
    const auto lines = juce::StringArray::fromLines (entry.loadFileAsString());
    EXPECT_EQ (lines[0], "[Desktop Entry]");
    EXPECT_TRUE (lines.contains ("Type=Application"));
    EXPECT_TRUE (lines.contains ("Exec=/usr/bin/Orvelle --skin=punkdog"));
    EXPECT_TRUE (lines.contains ("Categories=AudioVideo;Audio;"));
    // Written whole: no temporary file is left beside it.
    EXPECT_EQ (entry.getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    EXPECT_EQ (entry.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    ASSERT_TRUE (AutostartEntry::write (juce::File ("/usr/bin/Orvelle"), "--skin=kal").wasOk());
    EXPECT_TRUE (juce::StringArray::fromLines (entry.loadFileAsString()).contains ("Exec=/usr/bin/Orvelle --skin=kal"));

    EXPECT_TRUE (AutostartEntry::remove().wasOk());
    EXPECT_FALSE (AutostartEntry::exists());
    EXPECT_TRUE (AutostartEntry::remove().wasOk());
}

TEST (AutostartEntry, ProgramPathsAreQuotedTheWayDesktopEntriesWantThem)
{
    const struct
    {
        const char* path;
        const char* exec;
    } cases[] = {
        { "/usr/bin/Orvelle", "/usr/bin/Orvelle" },
        { "/home/me/my apps/Orvelle", "\"/home/me/my apps/Orvelle\"" },
        { "/opt/100%/Orvelle", "\"/opt/100%%/Orvelle\"" },
        { "/opt/$HOME/`x`/\"q\"/Orvelle", "\"/opt/\\\\$HOME/\\\\`x\\\\`/\\\\\"q\\\\\"/Orvelle\"" },
        { "/opt/back\\slash/Orvelle", "\"/opt/back\\\\\\\\slash/Orvelle\"" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AutostartEntry::quoteExecArgument (c.path), c.exec) << c.path;
}

TEST (AutostartEntry, AConfigFolderThatCannotHoldItGivesAReason)
{
    TestFolder config;
    const auto notAFolder = config.child ("plain-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    ScopedEnvironment configHome ("XDG_CONFIG_HOME", notAFolder.getFullPathName().toStdString());

    const auto result = AutostartEntry::write (juce::File ("/usr/bin/Orvelle"), "--skin=kal");
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("Cannot")) << result.getErrorMessage();
    EXPECT_FALSE (AutostartEntry::exists());
}

TEST (SaveLastCommand, TakesWholeSecondsFromOneToSixtyAndAnOutputFile)
{
    const juce::File here ("/home/me/work");
    const struct
    {
        const char* seconds;
        int expected;
    } cases[] = {
        { "--save-last=1", 1 },   { "--save-last=10", 10 }, { "--save-last=60", 60 }, { "--save-last= 7", 7 },
        { "--save-last=0", 0 },   { "--save-last=61", 0 },  { "--save-last=-5", 0 },  { "--save-last=2.5", 0 },
        { "--save-last=ten", 0 }, { "--save-last=", 0 },    { "--save-last", 0 },     { "--save-last=0010", 0 },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto command = SaveLastCommand::parse ({ c.seconds }, here, error);
        EXPECT_TRUE (SaveLastCommand::isRequested ({ c.seconds }));

        if (c.expected == 0)
        {
            EXPECT_FALSE (command.has_value()) << c.seconds;
            EXPECT_TRUE (error.contains ("1 to 60")) << error;
        }
        else
        {
            ASSERT_TRUE (command.has_value()) << c.seconds;
            EXPECT_EQ (command->getSeconds(), c.expected);
            EXPECT_EQ (command->getOutputFile(), juce::File());
        }
    }

    juce::String error;
    const auto relative = SaveLastCommand::parse ({ "--save-last=5", "--output=clips/a.wav" }, here, error);
    ASSERT_TRUE (relative.has_value());
    EXPECT_EQ (relative->getOutputFile(), juce::File ("/home/me/work/clips/a.wav"));

    const auto absolute = SaveLastCommand::parse ({ "--output=/tmp/b.wav", "--save-last=5" }, here, error);
    ASSERT_TRUE (absolute.has_value());
    EXPECT_EQ (absolute->getOutputFile(), juce::File ("/tmp/b.wav"));

    EXPECT_FALSE (SaveLastCommand::parse ({ "--save-last=5", "--output=" }, here, error).has_value());
    EXPECT_FALSE (SaveLastCommand::isRequested ({ "--skin=kal" }));
    EXPECT_EQ (SaveLastCommand::statusText (10), "SAVED LAST 10S");
}
