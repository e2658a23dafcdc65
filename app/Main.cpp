#include "app/SondrelApplication.h"

// The process entry: JUCE's standard application start with SondrelApplication.
START_JUCE_APPLICATION (SondrelApplication)
