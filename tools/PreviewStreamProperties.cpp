#include "tools/PreviewStreamProperties.h"

#include <clocale>
#include <cstdlib>

void PreviewStreamProperties::applyToThisProcess()
{
    constexpr int keepExisting = 0;
    setenv (applicationNameVariable, applicationName, keepExisting);
    setenv (iconNameVariable, iconName, keepExisting);
    setenv (roleVariable, role, keepExisting);

    // What libpulse would read itself (no thread runs yet, so reading the locale is safe).
    if (const char* language = std::setlocale (LC_MESSAGES, nullptr); language != nullptr)
        setenv (languageVariable, language, keepExisting);
}
