/*
 * Reads, writes, moves and removes the per-user login autostart entry that starts this program,
 * under the XDG config folder. The entry text is built from the program's resolved path and an
 * optional skin option, each quoted for the Exec line by quoteExecArgument. skinOptionIn reads
 * that option back out of an existing entry, so moveFormerEntry can carry it from the file under
 * the former name to the current one. write replaces the file through a hidden temporary file in
 * the same folder. No state is kept between calls; every path is worked out again from the
 * environment.
 */
#include "app/AutostartEntry.h"

#include <array>
#include <climits>
#include <unistd.h>

namespace
{
    const char* const autostartFolderName = "autostart";
    // Arguments made only of these characters go into the Exec line unquoted; anything else, an
    // empty argument included, gets quoted.
    const char* const plainCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-_.=+,:@";
    const char* const lineEnding = "\n";
    const char* const execKey = "Exec=";
    const char* const skinOptions[] = { "--skin=", "--try-skin=" };
    const char* const ownExecutableLink = "/proc/self/exe";
    // What the kernel adds to the link's target once the file is gone from that path.
    const char* const removedFileSuffix = " (deleted)";

    // An unset, empty or relative XDG_CONFIG_HOME is not absolute, so it falls back to ~/.config,
    // as the XDG base directory rules require.
    juce::File configFolder()
    {
        const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

        if (juce::File::isAbsolutePath (configured))
            return juce::File (configured);

        return juce::File ("~/.config");
    }

    juce::File autostartFolder() { return configFolder().getChildFile (autostartFolderName); }

    // Matches "--skin=kal" or "--try-skin=kal" but not a bare "--skin=", and rejects a token that
    // still has quotes or other non-plain characters in it.
    bool isSkinOption (const juce::String& argument)
    {
        for (const auto* option : skinOptions)
            if (argument.startsWith (option) && argument.length() > juce::String (option).length())
                return argument.containsOnly (plainCharacters);

        return false;
    }
} // namespace

juce::File AutostartEntry::file() { return autostartFolder().getChildFile (fileName); }

juce::File AutostartEntry::formerFile() { return autostartFolder().getChildFile (formerFileName); }

bool AutostartEntry::exists() { return file().existsAsFile(); }

juce::File AutostartEntry::runningProgram()
{
    // readlink does not add a terminating null, so the zeroed buffer and the explicit length below
    // are what delimit the path.
    std::array<char, PATH_MAX> target {};
    const auto length = ::readlink (ownExecutableLink, target.data(), target.size());

    // Without /proc, or with a path cut short by the buffer, JUCE's guess from the name the
    // program was started by is all there is.
    if (length <= 0 || static_cast<size_t> (length) >= target.size())
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    // The returned length is passed on because the buffer holds exactly that many bytes of path.
    auto path = juce::String::fromUTF8 (target.data(), static_cast<int> (length));

    if (path.endsWith (removedFileSuffix))
        path = path.dropLastCharacters (juce::String (removedFileSuffix).length());

    return juce::File (path);
}

juce::String AutostartEntry::quoteExecArgument (const juce::String& argument)
{
    // Percent signs start field codes; inside quotes, ", `, $ and \ take a backslash, and
    // the backslash itself is escaped once more by the string rules of the file format.
    const auto escapedPercent = argument.replace ("%", "%%");

    // This tests the unescaped argument, and "%" is not a plain character, so any argument with a
    // percent sign takes the quoted path below.
    if (argument.isNotEmpty() && argument.containsOnly (plainCharacters))
        return escapedPercent;

    juce::String quoted;

    // Each reserved character gets one backslash under the Exec quoting rules, and that backslash
    // is then doubled by the string escaping. So `$` becomes `\\$`, and a backslash becomes four
    // backslashes.
    for (const auto character : escapedPercent)
    {
        if (character == '"' || character == '`' || character == '$')
            quoted << "\\\\" << juce::String::charToString (character);
        else if (character == '\\')
            quoted << "\\\\\\\\";
        else
            quoted << juce::String::charToString (character);
    }

    // For example, "/opt/my app/bin" comes out as "/opt/my app/bin" wrapped in double quotes, and
    // an empty argument comes out as just the two quotes.
    return "\"" + quoted + "\"";
}

juce::String AutostartEntry::contents (const juce::File& program, const juce::String& option)
{
    // For example, /usr/bin/prog with "--skin=kal" gives "Exec=/usr/bin/prog --skin=kal". Both
    // parts are plain, so neither is quoted.
    auto exec = execKey + quoteExecArgument (program.getFullPathName());

    if (option.isNotEmpty())
        exec << " " << quoteExecArgument (option);

    juce::StringArray lines {
        "[Desktop Entry]",
        "Type=Application",
        "Name=Orvelle",
        "Comment=Keeps the last minute of system audio ready to save",
        exec,
        "Icon=app.orvelle.Orvelle",
        "Terminal=false",
        "Categories=AudioVideo;Audio;",
        "X-GNOME-Autostart-enabled=true",
    };

    // The final lineEnding makes the last line end in a line feed as well.
    return lines.joinIntoString (lineEnding) + lineEnding;
}

juce::String AutostartEntry::skinOptionIn (const juce::String& entryText)
{
    // Only the first Exec line is read; the loop returns on it whether or not an option is found.
    for (const auto& line : juce::StringArray::fromLines (entryText))
    {
        if (! line.startsWith (execKey))
            continue;

        // Quoted strings are kept as single tokens, with their quotes, so a quoted program path
        // with spaces does not split into several arguments.
        const auto arguments = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (execKey, false, false), true);
        const auto last = arguments[arguments.size() - 1].trim();
        // There must be a program token ahead of the option, so an Exec line holding just
        // "--skin=kal" gives no option. An empty line gives no tokens, and the out-of-range index
        // then yields an empty string.
        return arguments.size() > 1 && isSkinOption (last) ? last : juce::String();
    }

    return {};
}

juce::Result AutostartEntry::write (const juce::File& program, const juce::String& option)
{
    const auto entry = file();
    const auto folder = entry.getParentDirectory();

    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("Cannot create " + folder.getFullPathName() + ": " + created.getErrorMessage());

    // The temporary file sits beside the target, hidden, so overwriteTargetFileWithTemporary can
    // put it in place in one step. A reader then sees either the old entry or the complete new
    // one.
    juce::TemporaryFile temporary (entry, juce::TemporaryFile::useHiddenFile);

    // (JUCE writes text with CR LF line endings unless told otherwise, which desktop
    // entries may not have.)
    if (! temporary.getFile().replaceWithText (contents (program, option), false, false, lineEnding)
        || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Cannot write " + entry.getFullPathName() + ".");

    return juce::Result::ok();
}

juce::Result AutostartEntry::moveFormerEntry (const juce::File& program)
{
    const auto former = formerFile();

    if (! former.existsAsFile())
        return juce::Result::ok();

    // When the current entry already exists it is kept as it is, and the former entry's Exec line
    // is never read.
    if (! exists())
        if (const auto written = write (program, skinOptionIn (former.loadFileAsString())); written.failed())
            return written;

    if (! former.deleteFile())
        return juce::Result::fail ("Cannot remove " + former.getFullPathName() + ".");

    return juce::Result::ok();
}

juce::Result AutostartEntry::remove()
{
    // Stops at the first file that cannot be deleted, so a failure on the current entry leaves the
    // former one untouched.
    for (const auto& entry : { file(), formerFile() })
        if (entry.existsAsFile() && ! entry.deleteFile())
            return juce::Result::fail ("Cannot remove " + entry.getFullPathName() + ".");

    return juce::Result::ok();
}
