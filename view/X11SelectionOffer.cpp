// An X11-only unit (see X11SelectionOffer.h).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "view/X11SelectionOffer.h"
#include "view/XdndDragSession.h"

#include <X11/Xatom.h>

#include <utility>

// Interns TARGETS and TIMESTAMP once on the given connection, creating them if they do not exist
// yet, so answer and writeData can compare a request's target with plain atom values.
X11SelectionOffer::X11SelectionOffer (::Display* d, Atom s)
    : display (d), selection (s), targetsAtom (XInternAtom (d, "TARGETS", False)),
      timestampAtom (XInternAtom (d, "TIMESTAMP", False))
{
}

// Clears the pending file's listener and refuses every held request, so no requestor is left
// waiting and the file cannot call back into a destroyed object.
X11SelectionOffer::~X11SelectionOffer() { stopWaitingForFile(); }

juce::MemoryBlock X11SelectionOffer::bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::vector<X11SelectionOffer::Type> X11SelectionOffer::fileTypes (::Display* d, const juce::Array<juce::File>& files)
{
    const auto intern = [d] (const char* name) { return XInternAtom (d, name, False); };
    // The URI list feeds text/uri-list; the plain paths are shared by the three text types that
    // follow, and the order of the list is the order of preference that TARGETS reports.
    const auto uris = bytesOf (XdndDragSession::uriList (files));
    const auto paths = bytesOf (XdndDragSession::plainText (files));
    return { { intern ("text/uri-list"), uris },
             { intern ("text/plain;charset=utf-8"), paths },
             { intern ("UTF8_STRING"), paths },
             { intern ("text/plain"), paths } };
}

void X11SelectionOffer::offer (std::vector<Type> newTypes, Time time, std::shared_ptr<PendingFile> pending,
                               PendingFile::Listener written)
{
    // Refuses what still waits for the previous file and detaches its listener before the new
    // types replace the old ones, so a late result of the old file cannot answer requests for the
    // new offer.
    stopWaitingForFile();
    types = std::move (newTypes);
    ownershipTime = time;
    pendingFile = std::move (pending);

    if (pendingFile != nullptr)
        pendingFile->onWritten (
            [this, written] (juce::Result result)
            {
                // Held requests are answered before the caller's listener runs, so the requestors
                // already have their data or refusal when the caller hears the result.
                fileWritten (result);
                if (written)
                    written (result);
            });
}

std::vector<Atom> X11SelectionOffer::offeredAtoms() const
{
    std::vector<Atom> atoms;
    for (const auto& type : types)
        atoms.push_back (type.atom);
    return atoms;
}

bool X11SelectionOffer::fileIsBeingWritten() const
{
    // A pending file with no result yet; with no pending file nothing is being written.
    return pendingFile != nullptr && ! pendingFile->getResult().has_value();
}

bool X11SelectionOffer::fileFailed() const
{
    // No pending file, or one still being written, counts as not failed, so offers without a file
    // always reply with data.
    const auto written = pendingFile != nullptr ? pendingFile->getResult() : std::nullopt;
    return written.has_value() && written->failed();
}

void X11SelectionOffer::fileWritten (juce::Result written)
{
    // std::exchange empties the list before replying, so each held request is answered exactly
    // once; with a failed result each gets property None.
    for (const auto& request : std::exchange (heldRequests, {}))
        reply (request, written.wasOk());
}

void X11SelectionOffer::stopWaitingForFile()
{
    if (pendingFile != nullptr)
        pendingFile->onWritten ({});

    pendingFile = nullptr;
    // A failed result refuses whatever was held, as the file they waited for is no longer
    // followed.
    fileWritten (juce::Result::fail ({}));
}

bool X11SelectionOffer::answer (const XSelectionRequestEvent& request)
{
    if (request.selection != selection)
    {
        reply (request, false);
        return false;
    }

    // TARGETS and TIMESTAMP are answered at once even while the file is being written; only
    // requests for the data itself wait.
    const bool forFileData = request.target != targetsAtom && request.target != timestampAtom;

    if (forFileData && fileIsBeingWritten())
        heldRequests.push_back (request);
    else
        reply (request, ! fileFailed());

    return true;
}

void X11SelectionOffer::reply (const XSelectionRequestEvent& request, bool withData)
{
    XEvent notice {};
    notice.xselection.type = SelectionNotify;
    notice.xselection.display = display;
    notice.xselection.requestor = request.requestor;
    notice.xselection.selection = request.selection;
    notice.xselection.target = request.target;
    notice.xselection.time = request.time;
    // None is the refusal; it is replaced only when writeData stored the answer.
    notice.xselection.property = None;

    // Old clients send None as the property; the answer then goes into the property named after
    // the target.
    const auto property = request.property != None ? request.property : request.target;

    if (withData && writeData (request.requestor, property, request.target))
        notice.xselection.property = property;

    // NoEventMask delivers the SelectionNotify to the client that created the requestor window;
    // the flush sends it now, as nothing else may flush this connection soon.
    XSendEvent (display, request.requestor, False, NoEventMask, &notice);
    XFlush (display);
}

bool X11SelectionOffer::writeData (::Window requestor, Atom property, Atom type)
{
    if (type == targetsAtom)
    {
        // TARGETS lists itself and TIMESTAMP before the offered types, e.g. six atoms for a file
        // offer with its four text types.
        std::vector<Atom> list { targetsAtom, timestampAtom };
        const auto offered = offeredAtoms();
        list.insert (list.end(), offered.begin(), offered.end());
        XChangeProperty (display, requestor, property, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (list.data()), (int) list.size());
        return true;
    }

    if (type == timestampAtom)
    {
        // Xlib takes format-32 property data as an array of long, so the time is widened into one.
        const long time = (long) ownershipTime;
        XChangeProperty (display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&time), 1);
        return true;
    }

    for (const auto& offered : types)
    {
        // A type whose data is empty is passed over, so a request for it ends in the false return
        // and a refusal.
        if (offered.atom != type || offered.data.isEmpty())
            continue;

        XChangeProperty (display, requestor, property, type, 8, PropModeReplace,
                         static_cast<const unsigned char*> (offered.data.getData()), (int) offered.data.getSize());
        if (onDataHandedOver)
            onDataHandedOver();
        return true;
    }

    return false;
}
