#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    The user settings file: a JUCE properties file in XML
    (<PROPERTIES><VALUE name="defaultSkin" val="kal"/></PROPERTIES>), read once when
    the object is made and written on request.

    It reads only a regular file (a FIFO, a device or a folder under the name is never
    opened, so start-up cannot block on it). It never writes over a file it could not
    read or parse: that file holds something the user may want back. A write keeps every
    other key and element, writes through a symbolic link to the file it leads to, keeps
    that file's permission bits, and replaces the file only once the new one is complete.

    Message thread; reading and writing do file I/O.
*/
class SettingsFile
{
public:
    enum class State
    {
        missing,    // no file yet: a write creates it
        loaded,     // read and understood (an empty file counts as no settings)
        unreadable, // exists but could not be read, or is no regular file
        damaged     // read, but is not a settings file (garbage, cut short)
    };

    /** Reads `file` (through links) at once. */
    explicit SettingsFile (juce::File file);

    State getState() const noexcept { return state; }
    const juce::File& getFile() const noexcept { return file; }

    /** The text stored under `key`, or `fallback`. */
    juce::String getValue (const juce::String& key, const juce::String& fallback) const;

    /** Reads the file again (another instance may have written it meanwhile), sets `key`
        and writes the file. Fails, changing nothing on disk, when the file is unreadable
        or damaged, or with the reason in lower-case words when it cannot be written. */
    juce::Result setValueAndSave (const juce::String& key, const juce::String& value);
    /** As setValueAndSave, for several keys in one write. */
    juce::Result setValuesAndSave (const juce::StringPairArray& values);

private:
    void read();
    juce::Result write();
    void setEntry (const juce::String& key, const juce::String& value);

    juce::File file;
    State state = State::missing;
    juce::String readProblem;
    std::unique_ptr<juce::XmlElement> properties;
};
