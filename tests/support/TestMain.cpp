#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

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
