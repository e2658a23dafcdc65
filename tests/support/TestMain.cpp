#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
