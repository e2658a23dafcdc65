#include <juce_gui_basics/juce_gui_basics.h>

// The application object arrives with the application shell; until then the program
// only proves that the toolchain and JUCE build.
int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}
