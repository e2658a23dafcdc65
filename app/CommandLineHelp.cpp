/*
 * Answers "--help" and "--version" from fixed text without starting the rest of the program.
 * requestedText scans argv for either option and returns the matching text. helpText joins the
 * fixed help lines with line feeds, and versionText adds the build's version string. Nothing is
 * kept between calls.
 */
#include "app/CommandLineHelp.h"

#include <cstring>

namespace
{
    const char* const programVersion = ORVELLE_VERSION; // from the CMake project version

    // Each entry becomes one output line; the empty strings become blank lines between sections.
    const char* const helpLines[] = {
        "Usage: Orvelle [OPTION]...",
        "Keeps the last sixty seconds of the computer's sound output in memory, shown as a live",
        "waveform: select a sound, preview it, normalise it and save it as a 48 kHz 24-bit WAV.",
        "",
        "One Orvelle runs per user session; starting it again hands the options to the running",
        "one, which comes to the front.",
        "",
        "Options:",
        "  --skin=KEY       start with (or switch the running one to) the skin KEY:",
        "                   kal or punkdog",
        "  --try-skin=KEY   use any skin built into the program for this run only:",
        "                   kal, punkdog, monstera, cassette, wuxia, lostidol, repairmouse",
        "  --save-last=N    ask the running Orvelle to save the last N seconds (1 to 60) as a",
        "                   WAV file in ~/Music/Orvelle and print the file's path",
        "  --mark[=LABEL]   ask the running Orvelle to drop a mark (with a label) on the newest",
        "                   audio, as the M key does",
        "  --save-mark=B,A  ask the running Orvelle to save from B seconds before the last mark",
        "                   to A seconds after it, once that audio has arrived (at most 60 s)",
        "  --output=FILE    with --save-last or --save-mark: save to FILE instead",
        "  --help           print this help and exit",
        "  --version        print the version and exit",
        "",
        "Exit status of --save-last and --save-mark: 0 saved; 1 nothing saved (Orvelle not",
        "running, no mark, nothing captured, a file that cannot be written); 2 wrong",
        "arguments; 3 saved, but fewer seconds than asked for had been captured.",
        "",
        "Files: ~/.config/Sondrel/Sondrel.settings (the default skin),",
        "~/.config/autostart/app.orvelle.Orvelle.desktop (start at login).",
        "See orvelle(1) for more.",
    };

    // Starts at index 1 so the program name in argv[0] is never matched. Null entries are skipped,
    // and only exact matches count, so "--help=x" does not match.
    bool anyArgumentIs (int argc, const char* const argv[], const char* option)
    {
        for (int i = 1; i < argc; ++i)
            if (argv[i] != nullptr && std::strcmp (argv[i], option) == 0)
                return true;

        return false;
    }
} // namespace

// "--help" is checked first, so with both options given the help text is printed whatever their
// order.
std::optional<std::string> CommandLineHelp::requestedText (int argc, const char* const argv[])
{
    if (anyArgumentIs (argc, argv, helpOption))
        return helpText();

    if (anyArgumentIs (argc, argv, versionOption))
        return versionText();

    return std::nullopt;
}

std::string CommandLineHelp::helpText()
{
    std::string text;

    for (const auto* line : helpLines)
        text.append (line).append ("\n");

    return text;
}

// For example, a project version of 1.2.0 gives "Orvelle 1.2.0" followed by a line feed.
std::string CommandLineHelp::versionText() { return std::string ("Orvelle ") + programVersion + "\n"; }
