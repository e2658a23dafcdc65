/*
 * Writes a file under a hidden temporary name beside its target and moves it into place only on
 * commit, so the target is either left alone or complete. The constructor resolves or refuses the
 * target and creates the temporary exclusively. Stream buffers bytes into writeAll and seek, which
 * record the first errno in firstError. commit syncs, closes and renames; discard, also run by the
 * destructor when nothing was committed, removes the temporary. removeUnfinished clears
 * temporaries that earlier writers left behind.
 */
#include "tools/ReplacementFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr int maximumLinkHops = 40; // as the kernel allows when resolving a path
    constexpr int nameAttempts = 100;
    constexpr int longestKeptNamePart = 200; // leaves room for the added parts within 255 bytes
    constexpr int suffixDigits = 16;
    const char* const temporaryExtension = ".part";

    /** The file a chain of symbolic links ends at (the path itself when it is no link). */
    juce::File followLinks (juce::File file)
    {
        // Stops after maximumLinkHops even if the chain goes on, as with a loop of links, and
        // returns whatever path it reached.
        for (int hop = 0; hop < maximumLinkHops && file.isSymbolicLink(); ++hop)
            file = file.getLinkedTarget();

        return file;
    }

    /** What every temporary name for the target starts with. */
    juce::String temporaryPrefix (const juce::File& target)
    {
        // The name is cut to its first 200 characters so that the dot, dash, 16 hex digits and
        // ".part" still fit; for "take.wav" the prefix is ".take.wav-".
        return "." + target.getFileName().substring (0, longestKeptNamePart) + "-";
    }

    /** ".<name>-<random>.part" beside the target: hidden, and never the target's own name. */
    juce::File makeTemporaryName (const juce::File& target)
    {
        // Padded on the left with zeros to 16 digits, so isTemporaryNameOf can recognise the
        // suffix by its length and its hex digits.
        const auto suffix =
            juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', suffixDigits);
        return target.getSiblingFile (temporaryPrefix (target) + suffix + temporaryExtension);
    }

    bool isTemporaryNameOf (const juce::String& name, const juce::File& target)
    {
        const auto prefix = temporaryPrefix (target);
        if (! name.startsWith (prefix) || ! name.endsWith (temporaryExtension))
            return false;

        // For ".take.wav-0123456789abcdef.part" this leaves "0123456789abcdef", 16 hex digits, so
        // the name matches; a user's ".take.wav-backup.part" does not.
        const auto suffix = name.substring (prefix.length(), name.length() - (int) std::strlen (temporaryExtension));
        return suffix.length() == suffixDigits && suffix.containsOnly ("0123456789abcdef");
    }
} // namespace

//==============================================================================
/** Writes through the owner's descriptor, buffering up to a given size; seeking writes the
    buffer out first. Does not own the descriptor. */
class ReplacementFile::Stream final : public juce::OutputStream
{
public:
    // A capacity of zero is raised to one byte so that the buffer is never empty.
    Stream (ReplacementFile& file, size_t capacity) : owner (file), buffer (juce::jmax ((size_t) 1, capacity)) {}
    ~Stream() override { flush(); }

    void flush() override
    {
        // A failed write still drops the buffered bytes, since used is reset anyway; the error
        // stays in the owner's firstError.
        if (used > 0 && owner.writeAll (buffer.getData(), used))
            written += (juce::int64) used;
        used = 0;
    }

    bool setPosition (juce::int64 newPosition) override
    {
        flush();
        // A file that failed takes nothing more and is never committed; the failure stays
        // with the owner. Seeking it is then a no-op that succeeds, so a writer going back
        // to its header does not take a full disk for a stream that cannot seek.
        if (owner.firstError != 0)
        {
            written = newPosition;
            return true;
        }

        if (! owner.seek (newPosition))
            return false;

        written = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return written + (juce::int64) used; }

    bool write (const void* data, size_t size) override
    {
        // With a 4096-byte buffer holding 100 bytes, a 5000-byte write flushes the 100, then goes
        // straight to the descriptor; a 4000-byte write would flush and then be buffered.
        if (used + size > buffer.getSize())
        {
            flush();
            if (size >= buffer.getSize())
            {
                if (! owner.writeAll (data, size))
                    return false;
                written += (juce::int64) size;
                return true;
            }
        }

        std::memcpy (static_cast<char*> (buffer.getData()) + used, data, size);
        used += size;
        // Buffered data reports success only while nothing has failed yet, so a caller learns of a
        // full disk on its next write.
        return owner.firstError == 0;
    }

private:
    ReplacementFile& owner;
    juce::MemoryBlock buffer;
    size_t used = 0;
    juce::int64 written = 0;
};

//==============================================================================
ReplacementFile::ReplacementFile (const juce::File& requestedTarget, mode_t newFileMode, Target targetKind)
    : target (targetKind == Target::replaceThroughLinks ? followLinks (requestedTarget) : requestedTarget),
      kind (targetKind)
{
    // openResult carries the failure, which getWriteResult and commit return; createOutputStream
    // then gives nothing.
    if (target == juce::File())
    {
        openResult = juce::Result::fail ("no file name was given");
        return;
    }

    struct stat existing
    {
    };
    // replaceThroughLinks examines the resolved file with stat; the other kinds use lstat, so a
    // link under the name is seen as a link and refused below as not a regular file.
    const bool targetExists = kind == Target::replaceThroughLinks
        ? stat (target.getFullPathName().toRawUTF8(), &existing) == 0
        : lstat (target.getFullPathName().toRawUTF8(), &existing) == 0;

    if (targetExists && kind == Target::createNew)
    {
        openResult = juce::Result::fail (describeError (EEXIST));
        return;
    }

    if (targetExists && ! S_ISREG (existing.st_mode))
    {
        openResult = juce::Result::fail (S_ISDIR (existing.st_mode) ? describeError (EISDIR)
                                                                    : juce::String ("it is not a regular file"));
        return;
    }

    int error = 0;
    // Retries only when the random name is taken (EEXIST), up to 100 times; any other error ends
    // the loop at once. O_EXCL with O_NOFOLLOW never opens an existing file or a link.
    for (int attempt = 0; attempt < nameAttempts && descriptor < 0; ++attempt)
    {
        temporary = makeTemporaryName (target);
        descriptor = open (temporary.getFullPathName().toRawUTF8(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
        error = errno;
        if (descriptor < 0 && error != EEXIST)
            break;
    }

    // temporary is cleared so that discard never unlinks a name this object did not create.
    if (descriptor < 0)
    {
        temporary = juce::File();
        openResult = juce::Result::fail (describeError (error));
        return;
    }

    // fchmod is not narrowed by the umask: the replacement gets exactly the old bits.
    if (targetExists)
        fchmod (descriptor, existing.st_mode & 07777);
}

ReplacementFile::~ReplacementFile()
{
    if (! committed)
        discard();
}

std::unique_ptr<juce::OutputStream> ReplacementFile::createOutputStream (size_t bufferSize)
{
    if (descriptor < 0)
        return nullptr;

    return std::make_unique<Stream> (*this, bufferSize);
}

juce::Result ReplacementFile::getWriteResult() const
{
    if (openResult.failed())
        return openResult;

    return firstError == 0 ? juce::Result::ok() : juce::Result::fail (describeError (firstError));
}

juce::Result ReplacementFile::commit()
{
    if (descriptor < 0 || committed)
        return openResult.failed() ? openResult : juce::Result::fail ("the file was already written");

    // fsync runs only when writing went well, so the data reaches the disk before the rename makes
    // it visible under the target's name.
    if (firstError == 0 && fsync (descriptor) != 0)
        noteError (errno);

    // descriptor is cleared before close so that discard cannot close it a second time, even when
    // close failed.
    const int closing = descriptor;
    descriptor = -1;
    if (close (closing) != 0)
        noteError (errno);

    if (firstError == 0 && ! moveIntoPlace())
        noteError (errno);

    // Any error from writing, syncing, closing or renaming removes the temporary and reports only
    // the first one.
    if (firstError != 0)
    {
        discard();
        return juce::Result::fail (describeError (firstError));
    }

    committed = true;
    return juce::Result::ok();
}

bool ReplacementFile::moveIntoPlace()
{
    const auto* from = temporary.getFullPathName().toRawUTF8();
    const auto* to = target.getFullPathName().toRawUTF8();

    if (kind == Target::replaceThroughLinks)
        return rename (from, to) == 0;

    // Never replaces anything, not even a link planted under the name meanwhile. File
    // systems without the no-replace rename get the same from a hard link.
    if (renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;

    // Only EINVAL and ENOSYS, from a file system or kernel without the flag, fall back to link;
    // EEXIST and other errors fail with errno kept for commit.
    if (errno != EINVAL && errno != ENOSYS)
        return false;

    // link also fails when the name is taken, so the fallback keeps the no-replace rule; the
    // temporary's name is then unlinked, and its result ignored because the target is already in
    // place.
    if (link (from, to) != 0)
        return false;

    unlink (from);
    return true;
}

bool ReplacementFile::writeAll (const void* data, size_t size)
{
    if (descriptor < 0 || firstError != 0)
        return false;

    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        // A partial write advances the pointer and loops; EINTR retries the same call.
        const auto done = ::write (descriptor, bytes, size);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            noteError (errno);
            return false;
        }

        bytes += done;
        size -= (size_t) done;
    }

    return true;
}

bool ReplacementFile::seek (juce::int64 position)
{
    if (descriptor < 0 || firstError != 0)
        return false;

    if (lseek (descriptor, (off_t) position, SEEK_SET) < 0)
    {
        noteError (errno);
        return false;
    }

    return true;
}

void ReplacementFile::noteError (int errorNumber)
{
    // Only the first error is kept; an errno of 0 is stored as EIO so that firstError stays
    // nonzero once anything has failed.
    if (firstError == 0)
        firstError = errorNumber != 0 ? errorNumber : EIO;
}

void ReplacementFile::discard()
{
    if (descriptor >= 0)
    {
        close (descriptor);
        descriptor = -1;
    }

    if (temporary != juce::File())
        unlink (temporary.getFullPathName().toRawUTF8());
}

int ReplacementFile::removeUnfinished (const juce::File& requestedTarget, Target kind)
{
    const auto resolved = kind == Target::replaceThroughLinks ? followLinks (requestedTarget) : requestedTarget;
    if (resolved == juce::File())
        return 0;

    int removed = 0;
    // Lists only files in the resolved target's folder, without recursing or following links, and
    // removes those whose names match the temporary pattern; the count is of successful unlinks.
    for (const auto& entry : juce::RangedDirectoryIterator (resolved.getParentDirectory(), false, "*",
                                                            juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto& child = entry.getFile();
        if (isTemporaryNameOf (child.getFileName(), resolved) && unlink (child.getFullPathName().toRawUTF8()) == 0)
            ++removed;
    }

    return removed;
}

juce::String ReplacementFile::describeError (int errorNumber)
{
    switch (errorNumber)
    {
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "the disk is read-only";
    case ENOENT:
        return "the folder does not exist";
    case ENOTDIR:
        return "a part of the path is not a folder";
    case EISDIR:
        return "a folder has that name";
    case ENOSPC:
        return "the disk is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EFBIG:
        return "the file is too large";
    case ENAMETOOLONG:
        return "the name is too long";
    case ELOOP:
        return "too many symbolic links";
    case EIO:
        return "the disk reported an error";
    case EEXIST:
        return "a file with that name already exists";
    default:
        return juce::String (std::strerror (errorNumber)).toLowerCase();
    }
}
