#pragma once

// For X11-only units (those that define JUCE_GUI_BASICS_INCLUDE_XHEADERS before including
// JUCE): this header uses Xlib's types.
#include "tools/PendingFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/**
    Files offered through one X selection (the XdndSelection of a drag, the CLIPBOARD of a
    copy): answers a program's SelectionRequest with the data of the type it asks for, the
    TARGETS list or the TIMESTAMP of the ownership (ICCCM: the answer goes into the requested
    property, or the one named after the type for old clients), or refuses it.

    A file still being written (a PendingFile) is offered at once: requests for its data are
    held until the writing ends and answered then; once the writing failed they are refused.

    Runs on the thread that owns the display connection it is given (the message thread in
    this program); allocates while data is set and while answering.
*/
class X11SelectionOffer
{
public:
    /** One type on offer and its bytes. */
    struct Type
    {
        Atom atom = 0;
        juce::MemoryBlock data;
    };

    /** Answers requests for `selection` on `display` (which must outlive it). */
    X11SelectionOffer (::Display* display, Atom selection);
    ~X11SelectionOffer();

    /** Offers these types from now on (the ownership was taken at `ownershipTime`); a file
        still being written holds the requests for data until it is written, and then
        `written` (when not empty) hears how the writing ended. */
    void offer (std::vector<Type> types, Time ownershipTime, std::shared_ptr<PendingFile> pending,
                PendingFile::Listener written = {});

    /** Refuses what still waits for the file and stops listening to it. */
    void stopWaitingForFile();

    /** Answers (or, while the file is being written, holds) a request for this selection;
        refuses one for another selection and returns false. */
    bool answer (const XSelectionRequestEvent& request);

    /** True once the file was written and failed. */
    bool fileFailed() const;

    /** The atoms of the types on offer, in order of preference. */
    std::vector<Atom> offeredAtoms() const;

    /** Called after the data of one of the types (not TARGETS or TIMESTAMP) went out. */
    std::function<void()> onDataHandedOver;

    /** The text types every offer of file names carries: text/uri-list (percent-encoded
        file URIs, each line ending in CR LF) and the paths as plain text, one per line. */
    static std::vector<Type> fileTypes (::Display* display, const juce::Array<juce::File>& files);

    /** The bytes of a text, as UTF-8 without a terminating zero. */
    static juce::MemoryBlock bytesOf (const juce::String& text);

private:
    bool fileIsBeingWritten() const;
    void fileWritten (juce::Result written);
    void reply (const XSelectionRequestEvent& request, bool withData);
    bool writeData (::Window requestor, Atom property, Atom type);

    ::Display* display;
    Atom selection;
    Atom targetsAtom, timestampAtom;
    std::vector<Type> types;
    Time ownershipTime = CurrentTime;
    std::shared_ptr<PendingFile> pendingFile;
    std::vector<XSelectionRequestEvent> heldRequests;

    JUCE_DECLARE_NON_COPYABLE (X11SelectionOffer)
};
