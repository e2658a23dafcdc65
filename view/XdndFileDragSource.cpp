/*
 * Starts file drags through its own XDND session and reduces the session's outcome to a yes/no for
 * the caller. When the session cannot begin and no drag is running, the JUCE-based fallback drag
 * takes over. A complete file goes through the same path as a file still being written.
 */
#include "view/XdndFileDragSource.h"

#include "view/X11Platform.h"

XdndFileDragSource::XdndFileDragSource (XdndDragSession::Timeouts timeouts) : session (timeouts) {}

bool XdndFileDragSource::startDrag (const juce::File& file, juce::Component& sourceComponent, Finished finished)
{
    auto complete = std::make_shared<PendingFile> (file);
    // Setting the result to ok before the drag starts means data requests are answered at once
    // instead of being held.
    complete->setResult (juce::Result::ok());
    return startDragWhileWriting (std::move (complete), sourceComponent, std::move (finished));
}

bool XdndFileDragSource::startDragWhileWriting (std::shared_ptr<PendingFile> pending, juce::Component& sourceComponent,
                                                Finished finished)
{
    if (session.isDragging())
        return false;

    juce::Component::SafePointer<juce::Component> source (&sourceComponent);
    XdndDragSession::Callbacks callbacks;
    callbacks.released = [source] (juce::Point<int> rootPosition)
    { giveBackPointer (source.getComponent(), rootPosition); };
    callbacks.finished = [finished] (XdndDragSession::Outcome outcome)
    {
        if (finished)
            finished (outcome == XdndDragSession::Outcome::accepted);
    };

    if (session.begin (pending, X11Platform::nativeWindowId (sourceComponent), std::move (callbacks)))
        return true;

    // Only falls back when no XDND drag is running, so two drags never run at once.
    return ! session.isDragging() && fallback.startDragWhileWriting (pending, sourceComponent, std::move (finished));
}

void XdndFileDragSource::giveBackPointer (juce::Component* sourceComponent, juce::Point<int> rootPosition)
{
    auto& modifiers = juce::ModifierKeys::currentModifiers;
    // The buttons are cleared even when the component is gone, because the drag held the pointer
    // and no release reached the program.
    modifiers = modifiers.withoutMouseButtons();

    if (sourceComponent == nullptr)
        return;

    if (auto* peer = sourceComponent->getPeer())
    {
        // The root position is physical, so it is converted to logical before globalToLocal.
        const auto logical = juce::Desktop::getInstance().getDisplays().physicalToLogical (rootPosition).toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (logical),
                                modifiers, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }
}
