/*
 * Finds and vets a per-user folder for runtime files. location picks XDG_RUNTIME_DIR, else
 * XDG_CACHE_HOME, else ~/.cache, ignoring relative values. prepare makes the parent and the
 * folder, then hands over to check. check opens the folder without following links and judges
 * ownership and mode through that one descriptor. Every failure becomes a juce::Result sentence
 * built by refuse.
 */
#include "tools/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr mode_t privateFolderMode = 0700;
    constexpr mode_t groupAndOtherBits = 0077;
    constexpr mode_t permissionBits = 07777;

    juce::File absoluteFolderFromEnvironment (const char* variable)
    {
        const char* value = std::getenv (variable);

        // A value that is set but relative counts as unset, as does an absent one; the caller then
        // falls back.
        if (value == nullptr || ! juce::File::isAbsolutePath (juce::CharPointer_UTF8 (value)))
            return {};

        return juce::File (juce::CharPointer_UTF8 (value));
    }

    juce::File cacheFolder()
    {
        if (const auto configured = absoluteFolderFromEnvironment ("XDG_CACHE_HOME"); configured != juce::File())
            return configured;

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    }

    juce::Result refuse (const juce::File& folder, const juce::String& reason)
    {
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " " + reason + ".");
    }
} // namespace

juce::File PrivateFolder::location (const juce::String& name)
{
    if (const auto runtime = absoluteFolderFromEnvironment ("XDG_RUNTIME_DIR"); runtime != juce::File())
        return runtime.getChildFile (name);

    return cacheFolder().getChildFile (name);
}

juce::Result PrivateFolder::prepare (const juce::File& folder)
{
    const auto parent = folder.getParentDirectory();

    // The parent is made through JUCE with its default mode; the folder itself goes through mkdir
    // so it is created with at most 0700 after the umask.
    if (! parent.isDirectory() && parent.createDirectory().failed())
        return refuse (folder, "cannot be created: its parent folder cannot be made");

    // EEXIST is not an error here: an existing folder, or a file or link under that name, is left
    // for check to judge.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), privateFolderMode) != 0 && errno != EEXIST)
        return refuse (folder, "cannot be created: " + juce::String (std::strerror (errno)));

    return check (folder);
}

juce::Result PrivateFolder::check (const juce::File& folder)
{
    // Opened without following a link, then checked and narrowed through the descriptor:
    // what is checked is what is used.
    const int descriptor =
        ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (descriptor < 0)
    {
        const int error = errno;
        struct stat info
        {
        };

        // O_NOFOLLOW makes open fail on a link, so lstat tells a link apart from other open
        // failures and gives the clearer reason.
        if (::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode))
            return refuse (folder, "is a link, not a folder");

        if (error == ENOTDIR)
            return refuse (folder, "is not a folder");

        return refuse (folder, "cannot be opened: " + juce::String (std::strerror (error)));
    }

    struct stat info
    {
    };
    auto result = juce::Result::ok();

    // The checks run in order and stop at the first failure; only a folder owned by the effective
    // user is narrowed, e.g. mode 0755 has bits 0055 in groupAndOtherBits, so fchmod makes it
    // 0700.
    if (::fstat (descriptor, &info) != 0)
        result = refuse (folder, "cannot be examined: " + juce::String (std::strerror (errno)));
    else if (info.st_uid != ::geteuid())
        result = refuse (folder, "belongs to another user (uid " + juce::String ((juce::int64) info.st_uid) + ")");
    else if ((info.st_mode & groupAndOtherBits) != 0 && ::fchmod (descriptor, privateFolderMode) != 0)
        result = refuse (folder,
                         "is open to other users (mode "
                             + juce::String::formatted ("%04o", (unsigned int) (info.st_mode & permissionBits))
                             + ") and cannot be made private: " + juce::String (std::strerror (errno)));

    ::close (descriptor);
    return result;
}
