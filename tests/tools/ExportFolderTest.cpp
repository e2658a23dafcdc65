// Where saved audio goes: the music folder's "Orvelle" (the XDG music folder when the user
// named one), or the folder the user saved to last.

#include "tools/ExportFolder.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    constexpr mode_t testUmask = 027;
    constexpr mode_t folderModeUnderTestUmask = 0750;

    /** A home folder of its own, with the umask the test sets, for one test. */
    struct PrivateHome
    {
        PrivateHome() : home ("orvelle-home"), variable ("HOME", home.get().getFullPathName().toStdString())
        {
            previousUmask = ::umask (testUmask);
        }

        ~PrivateHome() { ::umask (previousUmask); }

        TestFolder home;
        ScopedEnvironment variable;
        mode_t previousUmask = 0;
    };

    mode_t permissionsOf (const juce::File& folder)
    {
        struct stat info
        {
        };
        ::stat (folder.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 07777;
    }
} // namespace

TEST (ExportFolder, WithNothingRememberedTheMusicFoldersOrvelleIsMadeFollowingTheUmask)
{
    PrivateHome home;
    const auto expected = home.home.child ("Music").getChildFile ("Orvelle");

    for (const auto* remembered : { "", "relative/folder", "/no/such/folder/anywhere" })
    {
        SCOPED_TRACE (remembered);
        EXPECT_EQ (ExportFolder::startFolder (remembered), expected);
        EXPECT_TRUE (expected.isDirectory());
        EXPECT_EQ (permissionsOf (expected), folderModeUnderTestUmask);
    }
}

TEST (ExportFolder, TheUsersNamedMusicFolderAndTheRememberedFolderAreHonoured)
{
    PrivateHome home;
    const auto music = home.home.child (juce::String::fromUTF8 ("Musik \xc3\xa4"));
    ASSERT_TRUE (music.createDirectory());
    ASSERT_TRUE (home.home.child (".config").createDirectory());
    ASSERT_TRUE (home.home.child (".config/user-dirs.dirs")
                     .replaceWithText ("XDG_MUSIC_DIR=\"$HOME/" + music.getFileName() + "\"\n"));

    EXPECT_EQ (ExportFolder::musicFolder(), music.getChildFile ("Orvelle"));
    EXPECT_EQ (ExportFolder::startFolder ({}), music.getChildFile ("Orvelle"));

    const auto remembered = home.home.child ("Takes");
    ASSERT_TRUE (remembered.createDirectory());
    EXPECT_EQ (ExportFolder::startFolder (remembered.getFullPathName()), remembered);
}

TEST (ExportFolder, AMusicFolderThatCannotBeMadeLeavesTheHomeFolder)
{
    PrivateHome home;
    // A file where the music folder should be.
    ASSERT_TRUE (home.home.child ("Music").replaceWithText ("not a folder"));
    EXPECT_EQ (ExportFolder::startFolder ({}), home.home.get());
}
