#pragma once

#include <optional>
#include <string>

/**
    "--help" and "--version": answered by the process itself, before it looks for a display,
    a sound server or a running instance, so they work anywhere (a terminal without X, a
    packaging check, a shell completion generator).

    Pure functions on plain strings: any thread; they allocate the returned text and do not
    lock.
*/
class CommandLineHelp
{
public:
    static constexpr const char* helpOption = "--help";
    static constexpr const char* versionOption = "--version";

    /** What the process's arguments (argv[0] the program) ask to print on standard output:
        the help text when any of them is "--help", else the version line when any is
        "--version", else nothing (the program runs as usual). */
    static std::optional<std::string> requestedText (int argc, const char* const argv[]);

    /** The usage, the options and the exit statuses, lines ending in a line feed. */
    static std::string helpText();

    /** "Orvelle <version>" and a line feed. */
    static std::string versionText();

    CommandLineHelp() = delete;
};
