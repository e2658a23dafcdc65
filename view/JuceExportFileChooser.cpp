#include "view/JuceExportFileChooser.h"

namespace
{
    constexpr int browserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
        | juce::FileBrowserComponent::warnAboutOverwriting;
    constexpr bool warnBeforeOverwriting = true;

    /** A file dialog that hands the keyboard to its name field whenever the window itself
        gets it (when it first appears, and when the user comes back to it). */
    class NameFirstDialogBox final : public juce::FileChooserDialogBox
    {
    public:
        NameFirstDialogBox (const juce::String& title, juce::FileBrowserComponent& browser, juce::Colour background)
            : juce::FileChooserDialogBox (title, {}, browser, warnBeforeOverwriting, background, nullptr)
        {
            // The field takes Escape for itself; here it cancels, as everywhere else in the dialog.
            if (auto* name = JuceExportFileChooser::findNameField (*this))
                name->onEscapeKey = [this]
                {
                    setVisible (false);
                    exitModalState (0);
                };
        }

        void focusGained (FocusChangeType) override
        {
            // The field selects its whole text whenever it takes the keyboard.
            if (auto* name = JuceExportFileChooser::findNameField (*this))
                name->grabKeyboardFocus();
        }
    };

}

struct JuceExportFileChooser::Session
{
    Session (const juce::String& title, const juce::File& proposedFile, const juce::String& filePattern)
        : filter (filePattern, {}, {}), browser (browserFlags, proposedFile, &filter, nullptr),
          dialog (title, browser, browser.findColour (juce::AlertWindow::backgroundColourId))
    {
    }

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    NameFirstDialogBox dialog;
};

JuceExportFileChooser::~JuceExportFileChooser() = default;

juce::TextEditor* JuceExportFileChooser::findNameField (juce::Component& dialog)
{
    // The browser's only text field of its own is the file name (the folder box is a combo box).
    for (auto* child : dialog.getChildren())
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
        {
            for (auto* part : browser->getChildren())
                if (auto* field = dynamic_cast<juce::TextEditor*> (part))
                    return field;
            return nullptr;
        }

        if (auto* found = findNameField (*child))
            return found;
    }

    return nullptr;
}

void JuceExportFileChooser::launch (const juce::String& title, const juce::File& proposedFile,
                                    const juce::String& filePattern, Completion completion)
{
    session = std::make_shared<Session> (title, proposedFile, filePattern);
    session->dialog.centreWithDefaultSize (nullptr);

    // This object, and with it the dialog, may be destroyed inside the completion: the
    // callback keeps the session alive until it returns. A session destroyed earlier (a
    // new export replaced it) gives no answer.
    const std::weak_ptr<Session> weakSession (session);
    auto* callback = juce::ModalCallbackFunction::create (
        [weakSession, completion = std::move (completion)] (int result)
        {
            const auto locked = weakSession.lock();
            if (locked == nullptr || ! completion)
                return;

            std::optional<juce::File> chosen;
            if (result != 0 && locked->browser.getNumSelectedFiles() > 0)
                chosen = locked->browser.getSelectedFile (0);
            completion (chosen);
        });

    constexpr bool takeKeyboardFocus = true;
    constexpr bool deleteWhenDismissed = false;
    session->dialog.enterModalState (takeKeyboardFocus, callback, deleteWhenDismissed);
}
