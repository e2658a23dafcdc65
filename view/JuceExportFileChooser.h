#pragma once

#include "view/ExportFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The save dialog the program shows: JUCE's own file browser in a dialog window, not
    the desktop's zenity or kdialog. On X11 those open beneath our always-on-top window
    (where the user cannot see them) and change the process's working directory; JUCE's
    dialog puts itself above always-on-top windows and leaves the working directory
    alone. It opens with the name field focused and its text selected, so typing replaces
    the proposed name and Enter saves; it asks before overwriting. Message thread only.
*/
class JuceExportFileChooser final : public ExportFileChooser
{
public:
    ~JuceExportFileChooser() override;

    void launch (const juce::String& title, const juce::File& proposedFile, const juce::String& filePattern,
                 Completion completion) override;

    /** The name field of a dialog this class opened (tests type into it). */
    static juce::TextEditor* findNameField (juce::Component& dialog);

private:
    struct Session;
    std::shared_ptr<Session> session;
};
