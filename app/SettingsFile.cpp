/*
 * Keeps a PROPERTIES XML settings file in memory and writes changes back through a replacement
 * file. read classifies the file as missing, unreadable, damaged or loaded and keeps the parsed
 * root, which getValue searches for VALUE elements by name. Each save rereads the file first,
 * refuses to overwrite a file that could not be read or understood, merges the new entries and
 * commits the whole document.
 */
#include "app/SettingsFile.h"

#include "tools/ReplacementFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const char* const rootTag = "PROPERTIES";
    const char* const valueTag = "VALUE";
    const char* const nameAttribute = "name";
    const char* const valueAttribute = "val";

    constexpr mode_t newSettingsMode = 0666;       // less the umask, as JUCE's own files
    constexpr off_t largestSettingsFile = 1 << 20; // a settings file is a few hundred bytes
    constexpr size_t readChunk = 4096;

    /** Reads a whole regular file without ever blocking on a FIFO or device. Sets `problem`
    (lower-case words) and returns false when it cannot. */
    bool readRegularFile (const juce::File& file, juce::MemoryBlock& contents, juce::String& problem)
    {
        // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
        const int descriptor = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0)
        {
            problem = ReplacementFile::describeError (errno);
            return false;
        }

        struct stat info
        {
        };
        // fstat on the open descriptor checks the file actually opened, not whatever the path
        // names afterwards.
        bool ok = fstat (descriptor, &info) == 0;

        if (ok && ! S_ISREG (info.st_mode))
        {
            problem = "it is not a regular file";
            ok = false;
        }
        else if (ok && info.st_size > largestSettingsFile)
        {
            problem = "it is too large";
            ok = false;
        }

        // Reads until end of file; EINTR retries the read, and any other error stops with a
        // problem and a false return.
        while (ok)
        {
            char chunk[readChunk];
            const auto got = ::read (descriptor, chunk, sizeof (chunk));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                problem = ReplacementFile::describeError (errno);
                ok = false;
            }
            if (got <= 0)
                break;
            contents.append (chunk, (size_t) got);
        }

        close (descriptor);
        return ok;
    }
    /** Creates the folders on the way to `file` that are missing (umask permissions). */
    juce::Result createFolderFor (const juce::File& file)
    {
        juce::Array<juce::File> missing;
        // Walks up to the first existing folder or the root, inserting at the front so folders are
        // made outermost first: for /a/b/c/s.xml with only /a existing, missing is /a/b then
        // /a/b/c.
        for (auto folder = file.getParentDirectory(); ! folder.exists() && ! folder.isRoot();
             folder = folder.getParentDirectory())
            missing.insert (0, folder);

        for (const auto& folder : missing)
            if (mkdir (folder.getFullPathName().toRawUTF8(), 0777) != 0 && errno != EEXIST)
                return juce::Result::fail (ReplacementFile::describeError (errno));

        return juce::Result::ok();
    }
} // namespace

SettingsFile::SettingsFile (juce::File settingsFile) : file (std::move (settingsFile)) { read(); }

void SettingsFile::read()
{
    properties.reset();
    readProblem.clear();

    struct stat info
    {
    };
    // stat follows links, so a link to a missing file counts as missing.
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
    {
        // No file (or a folder on the way is missing or a file): nothing there to lose.
        const int error = errno;
        // Only ENOENT and ENOTDIR count as missing; any other stat error, such as EACCES, marks
        // the file unreadable, which makes later saves fail.
        state = (error == ENOENT || error == ENOTDIR) ? State::missing : State::unreadable;
        readProblem = ReplacementFile::describeError (error);
        return;
    }

    if (! S_ISREG (info.st_mode))
    {
        state = State::unreadable;
        readProblem = "it is not a regular file";
        return;
    }

    juce::MemoryBlock contents;
    if (! readRegularFile (file, contents, readProblem))
    {
        state = State::unreadable;
        return;
    }

    const auto text = contents.toString();
    // A blank file is loaded with no properties, so the next save starts a fresh root.
    if (text.trim().isEmpty())
    {
        state = State::loaded;
        return;
    }

    properties = juce::parseXML (text);
    // Unparsable text or any other root tag is damaged, and saves refuse to replace it.
    if (properties == nullptr || ! properties->hasTagName (rootTag))
    {
        properties.reset();
        state = State::damaged;
        readProblem = "it is not a settings file";
        return;
    }

    state = State::loaded;
}

juce::String SettingsFile::getValue (const juce::String& key, const juce::String& fallback) const
{
    if (properties == nullptr)
        return fallback;

    // Returns the first VALUE with that name; a match without a val attribute gives the fallback.
    for (auto* element : properties->getChildWithTagNameIterator (valueTag))
        if (element->getStringAttribute (nameAttribute) == key)
            return element->getStringAttribute (valueAttribute, fallback);

    return fallback;
}

juce::Result SettingsFile::setValueAndSave (const juce::String& key, const juce::String& value)
{
    juce::StringPairArray values;
    values.set (key, value);
    return setValuesAndSave (values);
}

juce::Result SettingsFile::setValuesAndSave (const juce::StringPairArray& values)
{
    // Rereading first merges into what is on disk now, so entries written by others since the last
    // read are kept.
    read();

    if (state == State::unreadable)
        return juce::Result::fail ("the settings file could not be read (" + readProblem + ")");

    if (state == State::damaged)
        return juce::Result::fail ("the settings file could not be understood (" + readProblem + ")");

    if (properties == nullptr)
        properties = std::make_unique<juce::XmlElement> (rootTag);

    for (const auto& key : values.getAllKeys())
        setEntry (key, values[key]);

    return write();
}

void SettingsFile::setEntry (const juce::String& key, const juce::String& value)
{
    juce::XmlElement* entry = nullptr;
    // No break: when several entries share the name, the last one is updated.
    for (auto* element : properties->getChildWithTagNameIterator (valueTag))
        if (element->getStringAttribute (nameAttribute) == key)
            entry = element;

    if (entry == nullptr)
    {
        entry = properties->createNewChildElement (valueTag);
        entry->setAttribute (nameAttribute, key);
    }

    entry->setAttribute (valueAttribute, value);
}

juce::Result SettingsFile::write()
{
    // A link is written through: the folder to create is the one its file lives in.
    auto target = file;
    // Follows at most 40 links, so a loop ends with the last link reached as the target.
    for (int hop = 0; hop < 40 && target.isSymbolicLink(); ++hop)
        target = target.getLinkedTarget();

    if (const auto folder = createFolderFor (target); folder.failed())
        return folder;

    ReplacementFile output (target, newSettingsMode);
    if (output.getOpenResult().failed())
        return output.getOpenResult();

    auto stream = output.createOutputStream (readChunk);
    const auto text = properties->toString();
    stream->write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The stream is released before the write result is read and before commit.
    stream.reset();

    if (const auto written = output.getWriteResult(); written.failed())
        return written;

    const auto result = output.commit();
    // State becomes loaded only after a successful commit; after a failure the in-memory
    // properties still hold the new entries.
    if (result.wasOk())
        state = State::loaded;
    return result;
}
