#include "app/AutostartEntry.h"

namespace
{
    const char* const autostartFolderName = "autostart";
    const char* const plainCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-_.=+,:@";

    juce::File configFolder()
    {
        const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

        if (juce::File::isAbsolutePath (configured))
            return juce::File (configured);

        return juce::File ("~/.config");
    }
} // namespace

juce::File AutostartEntry::file() { return configFolder().getChildFile (autostartFolderName).getChildFile (fileName); }

bool AutostartEntry::exists() { return file().existsAsFile(); }

juce::String AutostartEntry::quoteExecArgument (const juce::String& argument)
{
    // Percent signs start field codes; inside quotes, ", `, $ and \ take a backslash, and
    // the backslash itself is escaped once more by the string rules of the file format.
    const auto escapedPercent = argument.replace ("%", "%%");

    if (argument.isNotEmpty() && argument.containsOnly (plainCharacters))
        return escapedPercent;

    juce::String quoted;

    for (const auto character : escapedPercent)
    {
        if (character == '"' || character == '`' || character == '$')
            quoted << "\\\\" << juce::String::charToString (character);
        else if (character == '\\')
            quoted << "\\\\\\\\";
        else
            quoted << juce::String::charToString (character);
    }

    return "\"" + quoted + "\"";
}

juce::String AutostartEntry::contents (const juce::File& program, const juce::String& option)
{
    juce::StringArray lines {
        "[Desktop Entry]",
        "Type=Application",
        "Name=Orvelle",
        "Comment=Keeps the last minute of system audio ready to save",
        "Exec=" + quoteExecArgument (program.getFullPathName()) + " " + quoteExecArgument (option),
        "Icon=orvelle",
        "Terminal=false",
        "Categories=AudioVideo;Audio;",
        "X-GNOME-Autostart-enabled=true",
    };

    return lines.joinIntoString ("\n") + "\n";
}

juce::Result AutostartEntry::write (const juce::File& program, const juce::String& option)
{
    const auto entry = file();
    const auto folder = entry.getParentDirectory();

    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("Cannot create " + folder.getFullPathName() + ": " + created.getErrorMessage());

    juce::TemporaryFile temporary (entry, juce::TemporaryFile::useHiddenFile);

    if (! temporary.getFile().replaceWithText (contents (program, option))
        || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Cannot write " + entry.getFullPathName() + ".");

    return juce::Result::ok();
}

juce::Result AutostartEntry::remove()
{
    const auto entry = file();

    if (! entry.existsAsFile() || entry.deleteFile())
        return juce::Result::ok();

    return juce::Result::fail ("Cannot remove " + entry.getFullPathName() + ".");
}
