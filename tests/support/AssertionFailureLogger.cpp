/*
 * Installs itself as JUCE's logger while it lives, echoes every line to standard error, and fails
 * the running test on each assertion line.
 */
#include "support/AssertionFailureLogger.h"

#include <gtest/gtest.h>

#include <iostream>

AssertionFailureLogger::AssertionFailureLogger() { juce::Logger::setCurrentLogger (this); }

AssertionFailureLogger::~AssertionFailureLogger() { juce::Logger::setCurrentLogger (nullptr); }

void AssertionFailureLogger::logMessage (const juce::String& message)
{
    std::cerr << message << std::endl;
    if (message.startsWith (assertionPrefix))
    {
        ++assertions;
        ADD_FAILURE() << message << " (a thread contract or a use of JUCE was broken)";
    }
}
