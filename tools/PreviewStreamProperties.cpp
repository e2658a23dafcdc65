#include "tools/PreviewStreamProperties.h"

#include <cstdlib>

void PreviewStreamProperties::applyToThisProcess()
{
    constexpr int keepExisting = 0;
    setenv (applicationNameVariable, applicationName, keepExisting);
    setenv (iconNameVariable, iconName, keepExisting);
    setenv (roleVariable, role, keepExisting);
}
