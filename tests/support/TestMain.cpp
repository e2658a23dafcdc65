#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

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

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
