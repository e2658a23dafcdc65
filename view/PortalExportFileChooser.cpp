/*
 * Drives one export save dialog. launch builds a portal request from the options and the proposed
 * file. Its answer is posted back to the message thread, where it either completes with the chosen
 * file or with nothing, or opens the fallback chooser with the same title, start file and pattern.
 * The shared pointer alive stands for this object's lifetime: the asynchronous callbacks hold only
 * weak copies and do nothing once the destructor has reset it. complete is the one exit, and it
 * hands the result to the stored completion.
 */
#include "view/PortalExportFileChooser.h"

#include <iostream>

PortalExportFileChooser::PortalExportFileChooser (Options o)
    : options (std::move (o)), window (options.window), alive (std::make_shared<PortalExportFileChooser*> (this))
{
}

PortalExportFileChooser::~PortalExportFileChooser()
{
    // Answers still on their way to the message thread find nobody.
    alive.reset();
    request.reset();
}

juce::String PortalExportFileChooser::parentWindowOf (juce::Component* component)
{
    // A null component, a component without a peer, or a peer without a native handle gives an
    // empty string; otherwise the handle is written as an unsigned number in hex after the "x11:"
    // prefix.
    auto* peer = component != nullptr ? component->getPeer() : nullptr;
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return {};

    return "x11:"
        + juce::String::toHexString (
               static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())));
}

void PortalExportFileChooser::launch (const juce::String& title, const juce::File& proposedFile,
                                      const juce::String& filePattern, Completion done)
{
    JUCE_ASSERT_MESSAGE_THREAD
    request.reset();
    fallback.reset();
    completion = std::move (done);
    dialogTitle = title;
    dialogPattern = filePattern;
    // With a start folder set, only the proposed file's name is kept: start folder /music and
    // proposed /desktop/take.wav give /music/take.wav. Without one, the proposed file is used as
    // it is.
    dialogStartFile = options.startFolder != juce::File()
        ? options.startFolder.getChildFile (proposedFile.getFileName())
        : proposedFile;

    // Without a bus address no request thread is started; the fallback opens at once.
    if (options.busAddress.isEmpty())
    {
        openFallback ("there is no session bus");
        return;
    }

    PortalSaveRequest::Dialog dialog {
        parentWindowOf (window.getComponent()), title,      acceptLabel, dialogStartFile.getFileName(),
        dialogStartFile.getParentDirectory(),   filterName, filePattern
    };

    const std::weak_ptr<PortalExportFileChooser*> owner (alive);
    request = std::make_unique<PortalSaveRequest> (
        options.busAddress, std::move (dialog),
        [owner] (PortalSaveRequest::Answer answer)
        {
            // The answer arrives on the request's own thread. callAsync moves it to the message
            // thread, and the weak owner drops it if this chooser was destroyed in between.
            juce::MessageManager::callAsync (
                [owner, answer = std::move (answer)]
                {
                    if (const auto self = owner.lock())
                        (*self)->answered (answer);
                });
        },
        options.acceptTimeoutMs);
}

void PortalExportFileChooser::answered (PortalSaveRequest::Answer answer)
{
    switch (answer.outcome)
    {
    case PortalSaveRequest::Outcome::chosen:
        complete (answer.file);
        break;
    case PortalSaveRequest::Outcome::cancelled:
        complete (std::nullopt);
        break;
    case PortalSaveRequest::Outcome::unavailable:
        openFallback (answer.reason);
        break;
    }
}

void PortalExportFileChooser::openFallback (const juce::String& reason)
{
    fallbackReason = reason;
    std::cerr << "Orvelle: the desktop's save dialog is not available (" << reason << "); using our own.\n";

    // With no factory, or a factory that returns null, the launch ends as if the user had
    // cancelled.
    if (! options.makeFallback || (fallback = options.makeFallback()) == nullptr)
    {
        complete (std::nullopt);
        return;
    }

    const std::weak_ptr<PortalExportFileChooser*> owner (alive);
    fallback->launch (dialogTitle, dialogStartFile, dialogPattern,
                      [owner] (std::optional<juce::File> chosen)
                      {
                          if (const auto self = owner.lock())
                              (*self)->complete (std::move (chosen));
                      });
}

void PortalExportFileChooser::complete (std::optional<juce::File> chosen)
{
    // The completion may destroy this object: nothing here is touched after it.
    auto done = std::move (completion);
    // Cleared explicitly because a moved-from std::function is in an unspecified state; a second
    // complete in the same launch then finds nothing to call.
    completion = nullptr;

    // The folder callback runs before the completion, and only when a file was chosen.
    if (chosen.has_value() && options.onFolderChosen)
        options.onFolderChosen (chosen->getParentDirectory());

    if (done)
        done (std::move (chosen));
}
