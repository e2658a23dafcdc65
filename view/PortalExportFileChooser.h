#pragma once

#include "view/ExportFileChooser.h"
#include "view/PortalSaveRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The save dialog of the desktop, asked of its file chooser portal (with the user's
    places, bookmarks and recent folders), opened over the program's window and in the
    folder the last export went to. When no portal answers (no session bus, no portal,
    an error, or no answer within a few seconds) the fallback chooser opens instead, in
    the same folder, so there is always a dialog.

    The portal is asked on a thread of its own (see PortalSaveRequest); its answer comes
    back to the message thread, where the completion runs exactly as the fallback's would:
    the chosen file, or no value when the user cancelled.

    Message thread only (launch, destruction and every callback); allocates.
*/
class PortalExportFileChooser final : public ExportFileChooser
{
public:
    using FallbackFactory = std::function<std::unique_ptr<ExportFileChooser>()>;
    using FolderCallback = std::function<void (const juce::File& folder)>;

    struct Options
    {
        juce::Component* window = nullptr; // its native window becomes the dialog's parent
        juce::File startFolder;            // the dialog opens here (empty: the proposed file's)
        FallbackFactory makeFallback;
        FolderCallback onFolderChosen; // the folder of every chosen file, before the completion
        juce::String busAddress = PortalSaveRequest::sessionBusAddress();
        int acceptTimeoutMs = PortalSaveRequest::defaultAcceptTimeoutMs;
    };

    static constexpr const char* acceptLabel = "Save";
    static constexpr const char* filterName = "WAV";

    explicit PortalExportFileChooser (Options options);
    ~PortalExportFileChooser() override;

    void launch (const juce::String& title, const juce::File& proposedFile, const juce::String& filePattern,
                 Completion completion) override;

    /** "x11:<window id in hex>" for the component's native window; empty without one. */
    static juce::String parentWindowOf (juce::Component* component);

    /** Why the portal was not used, when the fallback opened (tests read it). */
    const juce::String& getFallbackReason() const noexcept { return fallbackReason; }
    bool isUsingFallback() const noexcept { return fallback != nullptr; }

private:
    void answered (PortalSaveRequest::Answer answer);
    void openFallback (const juce::String& reason);
    void complete (std::optional<juce::File> chosen);

    Options options;
    juce::Component::SafePointer<juce::Component> window;
    juce::String dialogTitle, dialogPattern;
    juce::File dialogStartFile;
    Completion completion;
    juce::String fallbackReason;
    std::unique_ptr<PortalSaveRequest> request;
    std::unique_ptr<ExportFileChooser> fallback;
    std::shared_ptr<PortalExportFileChooser*> alive;
};
