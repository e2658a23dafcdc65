#include "support/AssertionFailureLogger.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_THREAD__)
// libpulse is not built with the thread sanitizer: the mutexes it creates lazily are
// published with atomics the sanitizer cannot see, which shows up as a race inside
// pa_mutex_lock itself. Races in our own code are still reported.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:pa_mutex_lock\n"
           "race:pa_mutex_unlock\n";
}
#endif

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Every test program gets its own runtime and home folders, so programs running
    // side by side never share the drag-file folder or the settings file, and a
    // developer's own files are never touched.
    TestFolder runtime ("orvelle-runtime"), home ("orvelle-home");
    setenv ("XDG_RUNTIME_DIR", runtime.get().getFullPathName().toRawUTF8(), 1);
    setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);

    // A failed JUCE assertion fails the test that hit it (the sanitizer and debug builds
    // keep JUCE's assertions); one outside any test fails the program.
    AssertionFailureLogger assertionLog;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    if (AssertionFailureLogger::assertionCount() > 0 && result == 0)
    {
        std::cerr << AssertionFailureLogger::assertionCount() << " JUCE assertion(s) failed outside a test\n";
        result = 1;
    }
    return result;
}
