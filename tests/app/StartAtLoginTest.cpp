/*
 * Tests the autostart desktop entry: its place under XDG_CONFIG_HOME, what it contains, how it is
 * rewritten and removed, and how an entry under the former file name moves to the current one. It
 * also checks how the program path is quoted for the Exec line, the reason given when the entry
 * cannot be written, and the parsing of --save-last seconds and --output. Each autostart test sets
 * XDG_CONFIG_HOME to a TestFolder through a ScopedEnvironment, so every entry is written beneath
 * that folder. entryName and formerEntryName are the two file names the code must know, and
 * hasCarriageReturn checks the line endings of whatever ends up written.
 */
#include "app/AutostartEntry.h"
#include "app/SaveLastCommand.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace
{
    // The current file name of the entry; formerEntryName is the name an earlier entry may still
    // use.
    const char* const entryName = "app.orvelle.Orvelle.desktop";
    const char* const formerEntryName = "orvelle.desktop";

    // A file that cannot be read also counts as having a carriage return, so a missing entry fails
    // the line-ending checks.
    bool hasCarriageReturn (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        return ! file.loadFileAsData (bytes) || bytes.toString().containsChar ('\r');
    }
} // namespace

TEST (AutostartEntry, WritesAnEntryThatStartsTheProgramWithTheSkinAndRemovesIt)
{
    TestFolder config;
    ScopedEnvironment configHome ("XDG_CONFIG_HOME", config.get().getFullPathName().toStdString());
    // The entry is expected at autostart/app.orvelle.Orvelle.desktop under the config folder.
    const auto entry = config.child ("autostart").getChildFile (entryName);

    EXPECT_EQ (AutostartEntry::file(), entry);
    EXPECT_FALSE (AutostartEntry::exists());

    // write takes the program file and one option string, which it appends to the Exec line after
    // the path.
    ASSERT_TRUE (AutostartEntry::write (juce::File ("/usr/bin/Orvelle"), "--skin=punkdog").wasOk());
    EXPECT_TRUE (AutostartEntry::exists());
    const auto lines = juce::StringArray::fromLines (entry.loadFileAsString());
    EXPECT_EQ (lines[0], "[Desktop Entry]");
    EXPECT_TRUE (lines.contains ("Type=Application"));
    EXPECT_TRUE (lines.contains ("Exec=/usr/bin/Orvelle --skin=punkdog"));
    EXPECT_TRUE (lines.contains ("Categories=AudioVideo;Audio;"));
    EXPECT_TRUE (lines.contains ("Icon=app.orvelle.Orvelle"));
    // Desktop entries end their lines with a line feed alone; a carriage return makes the
    // session refuse the whole file.
    EXPECT_FALSE (hasCarriageReturn (entry));
    // Written whole: no temporary file is left beside it.
    EXPECT_EQ (entry.getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    // The count is also 1 with hidden files included, so no hidden temporary file is left either.
    EXPECT_EQ (entry.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // A second write replaces the Exec line instead of adding another entry.
    ASSERT_TRUE (AutostartEntry::write (juce::File ("/usr/bin/Orvelle"), "--skin=kal").wasOk());
    EXPECT_TRUE (juce::StringArray::fromLines (entry.loadFileAsString()).contains ("Exec=/usr/bin/Orvelle --skin=kal"));

    EXPECT_TRUE (AutostartEntry::remove().wasOk());
    EXPECT_FALSE (AutostartEntry::exists());
    // Removing an entry that is already gone still succeeds.
    EXPECT_TRUE (AutostartEntry::remove().wasOk());
}

TEST (AutostartEntry, NamesTheRunningProgramByItsRealPathWhateverTheCurrentFolder)
{
    // runningProgram must give the same absolute, non-symlink path to this test binary whatever
    // the working folder is.
    const auto program = AutostartEntry::runningProgram();
    TestFolder elsewhere;
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (elsewhere.get().setAsCurrentWorkingDirectory());
    const auto fromElsewhere = AutostartEntry::runningProgram();
    // The working folder is restored before the checks, so a failing expectation does not leave
    // the test elsewhere.
    ASSERT_TRUE (previousFolder.setAsCurrentWorkingDirectory());

    EXPECT_TRUE (juce::File::isAbsolutePath (program.getFullPathName())) << program.getFullPathName();
    EXPECT_EQ (fromElsewhere, program);
    EXPECT_EQ (program.getFileName(), "orvelle_app_tests");
    EXPECT_TRUE (program.existsAsFile());
    EXPECT_FALSE (program.isSymbolicLink());
}

TEST (AutostartEntry, AnEntryUnderTheFormerNameMovesToTheCurrentOneWithItsSkin)
{
    const juce::File program ("/opt/my apps/Orvelle");
    const struct
    {
        const char* name;
        const char* former;  // an earlier version's entry (its Exec named the folder it was started from)
        const char* current; // an entry under the current name beforehand, or nullptr
        const char* exec;    // the current entry's Exec line afterwards
    } cases[] = {
        { "skin kept", "[Desktop Entry]\r\nType=Application\r\nExec=/var/Orvelle --skin=punkdog\r\n", nullptr,
          "Exec=\"/opt/my apps/Orvelle\" --skin=punkdog" },
        { "tried skin kept", "[Desktop Entry]\r\nExec=\"/home/me/my apps/Orvelle\" --try-skin=monstera\r\n", nullptr,
          "Exec=\"/opt/my apps/Orvelle\" --try-skin=monstera" },
        { "no option", "[Desktop Entry]\r\nExec=/var/Orvelle\r\n", nullptr, "Exec=\"/opt/my apps/Orvelle\"" },
        { "no Exec line", "[Desktop Entry]\r\n", nullptr, "Exec=\"/opt/my apps/Orvelle\"" },
        { "other option dropped", "[Desktop Entry]\nExec=/var/Orvelle --save-last=5\n", nullptr,
          "Exec=\"/opt/my apps/Orvelle\"" },
        { "current entry wins", "[Desktop Entry]\r\nExec=/var/Orvelle --skin=punkdog\r\n",
          "[Desktop Entry]\nExec=/usr/bin/Orvelle --skin=kal\n", "Exec=/usr/bin/Orvelle --skin=kal" },
    };

    for (const auto& c : cases)
    {
        TestFolder config;
        ScopedEnvironment configHome ("XDG_CONFIG_HOME", config.get().getFullPathName().toStdString());
        const auto folder = config.child ("autostart");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // With asUnicode and header bytes off and a null line-ending argument, the text is written
        // exactly as given, so the CRLF endings stay in the former file.
        ASSERT_TRUE (folder.getChildFile (formerEntryName).replaceWithText (c.former, false, false, nullptr));

        if (c.current != nullptr)
        {
            ASSERT_TRUE (folder.getChildFile (entryName).replaceWithText (c.current, false, false, nullptr));
        }

        EXPECT_TRUE (AutostartEntry::moveFormerEntry (program).wasOk()) << c.name;
        // After the move, only the current name may remain.
        EXPECT_FALSE (folder.getChildFile (formerEntryName).exists()) << c.name;
        const auto entry = folder.getChildFile (entryName);
        EXPECT_TRUE (juce::StringArray::fromLines (entry.loadFileAsString()).contains (c.exec))
            << c.name << ":\n"
            << entry.loadFileAsString();
        // Whatever endings the former entry had, the moved entry must end its lines with a line
        // feed alone.
        EXPECT_FALSE (hasCarriageReturn (entry)) << c.name;
        EXPECT_TRUE (AutostartEntry::exists()) << c.name;
    }
}

TEST (AutostartEntry, WithoutAFormerEntryNothingIsWrittenAndRemovingTakesBothNames)
{
    TestFolder config;
    ScopedEnvironment configHome ("XDG_CONFIG_HOME", config.get().getFullPathName().toStdString());
    const auto folder = config.child ("autostart");

    // With no former entry, moving succeeds and creates nothing, not even the autostart folder.
    EXPECT_TRUE (AutostartEntry::moveFormerEntry (juce::File ("/usr/bin/Orvelle")).wasOk());
    EXPECT_FALSE (folder.exists());

    ASSERT_TRUE (AutostartEntry::write (juce::File ("/usr/bin/Orvelle"), "--skin=kal").wasOk());
    ASSERT_TRUE (folder.getChildFile (formerEntryName).replaceWithText ("[Desktop Entry]\n"));
    // remove deletes the entry under both names, leaving the folder empty.
    EXPECT_TRUE (AutostartEntry::remove().wasOk());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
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
    // XDG_CONFIG_HOME names a regular file, so no autostart folder can be made under it and write
    // must fail with a reason starting "Cannot".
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
        // isRequested looks only at the option name, so it is true even when the value is refused.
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
            // Without --output the command holds an empty juce::File.
            EXPECT_EQ (command->getOutputFile(), juce::File());
        }
    }

    juce::String error;
    // A relative output is resolved against the given folder: clips/a.wav becomes
    // /home/me/work/clips/a.wav.
    const auto relative = SaveLastCommand::parse ({ "--save-last=5", "--output=clips/a.wav" }, here, error);
    ASSERT_TRUE (relative.has_value());
    EXPECT_EQ (relative->getOutputFile(), juce::File ("/home/me/work/clips/a.wav"));

    // The options may come in either order.
    const auto absolute = SaveLastCommand::parse ({ "--output=/tmp/b.wav", "--save-last=5" }, here, error);
    ASSERT_TRUE (absolute.has_value());
    EXPECT_EQ (absolute->getOutputFile(), juce::File ("/tmp/b.wav"));

    EXPECT_FALSE (SaveLastCommand::parse ({ "--save-last=5", "--output=" }, here, error).has_value());
    EXPECT_FALSE (SaveLastCommand::isRequested ({ "--skin=kal" }));
    // The status text gives the seconds in upper case with an S suffix: 10 becomes "SAVED LAST
    // 10S".
    EXPECT_EQ (SaveLastCommand::statusText (10), "SAVED LAST 10S");
}
