#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <sys/types.h>

/**
    A new file written beside its target and renamed over it only once it is complete.
    Until commit() succeeds the target is left exactly as it was; a new file that is
    given up or fails is removed again, so nothing partial is ever left behind.

    The new file is created exclusively and never through a link. When replacing, a
    target that is a symbolic link is written through (the file the link leads to is
    replaced and the link stays) and an existing target's permission bits are kept. When
    creating, nothing may exist under the target's name, not even a dangling link, and
    nothing there is followed or replaced.

    Failures are reported as a failed juce::Result whose text is the reason in a few
    lower-case words ("the disk is full"); callers build their sentences around it.

    One object is used by one thread at a time; any thread. Allocates and does file I/O.
*/
class ReplacementFile
{
public:
    enum class Target
    {
        replaceThroughLinks, // an existing file (or a link's file) is replaced
        createNew            // the name must be free; commit fails if it was taken meanwhile
    };

    /** Creates the new file beside `target`. `newFileMode` gives the permission bits when
        the target does not exist yet (less the process's umask); an existing target's
        bits are copied instead. */
    ReplacementFile (const juce::File& target, mode_t newFileMode, Target kind = Target::replaceThroughLinks);

    /** Removes the new file unless it was committed. */
    ~ReplacementFile();

    /** Ok when the new file was created; otherwise the reason it could not be. */
    juce::Result getOpenResult() const { return openResult; }

    /** The file that commit() replaces: the target with its links followed. */
    const juce::File& getTarget() const noexcept { return target; }

    /** A buffered, seekable stream onto the new file. It may be handed to a writer that
        owns it, but must be destroyed before commit() and before this object. */
    std::unique_ptr<juce::OutputStream> createOutputStream (size_t bufferSize);

    /** Ok while every write so far has succeeded; otherwise the first failure. */
    juce::Result getWriteResult() const;

    /** Writes out the new file completely (to the disk, not only to the cache), closes it
        and renames it over the target. On failure the new file is removed and the target
        is untouched. Once only. */
    juce::Result commit();

    /** Removes the new files that objects made for `target` (of this kind) left beside it
        unfinished: what remains of a writer that could not finish (a process that gave up
        waiting for the disk). Returns how many went. Any thread; file I/O. */
    static int removeUnfinished (const juce::File& target, Target kind);

    /** A few lower-case words for an errno value: "permission denied", "the disk is full". */
    static juce::String describeError (int errorNumber);

    ReplacementFile (const ReplacementFile&) = delete;
    ReplacementFile& operator= (const ReplacementFile&) = delete;

private:
    class Stream;

    bool writeAll (const void* data, size_t size);
    bool seek (juce::int64 position);
    void noteError (int errorNumber);
    void discard();
    bool moveIntoPlace();

    juce::File target;
    juce::File temporary;
    juce::Result openResult = juce::Result::ok();
    int descriptor = -1;
    Target kind;
    int firstError = 0;
    bool committed = false;
};
