// An X11-only unit: the X headers define macros such as None, Bool, Status and Window that
// clash with ordinary code, so nothing outside the X11 units sees them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "view/X11FileClipboard.h"
#include "view/X11SelectionOffer.h"

#include <X11/Xatom.h>

namespace
{
    const char* const copyVerb = "copy";

    ::Display* juceDisplay()
    {
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            return windowSystem->getDisplay();

        return nullptr;
    }
} // namespace

juce::String X11FileClipboard::gnomeCopiedFiles (const juce::Array<juce::File>& files)
{
    juce::StringArray lines { copyVerb };
    for (const auto& file : files)
        lines.add (juce::URL (file).toString (false));

    return lines.joinIntoString ("\n");
}

//==============================================================================
/** The private connection, the window that owns the clipboard and what it offers. */
struct X11FileClipboard::Connection
{
    ::Display* display = nullptr;
    ::Window ownerWindow = 0;
    Atom clipboard = 0, timestamp = 0, gnomeCopiedFilesType = 0;
    std::unique_ptr<X11SelectionOffer> offer;
    juce::File offeredFile;
    bool owner = false;

    static std::unique_ptr<Connection> open()
    {
        auto* shared = juceDisplay();
        if (shared == nullptr)
            return {};

        const char* name = nullptr;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            name = XDisplayString (shared);
        }

        auto* display = XOpenDisplay (name);
        if (display == nullptr)
            return {};

        return std::unique_ptr<Connection> (new Connection (display));
    }

    explicit Connection (::Display* d) : display (d)
    {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.event_mask = PropertyChangeMask;
        ownerWindow = XCreateWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                     CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);

        clipboard = XInternAtom (display, "CLIPBOARD", False);
        timestamp = XInternAtom (display, "ORVELLE_CLIPBOARD_TIME", False);
        gnomeCopiedFilesType = XInternAtom (display, "x-special/gnome-copied-files", False);
        offer = std::make_unique<X11SelectionOffer> (display, clipboard);
        XFlush (display);

        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { handlePendingEvents(); });
    }

    ~Connection()
    {
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
        offer.reset();
        if (owner)
            XSetSelectionOwner (display, clipboard, None, CurrentTime);

        XDestroyWindow (display, ownerWindow);
        XCloseDisplay (display);
    }

    /** A time stamp from the server for the ownership: an empty append to a property of the
        window and its PropertyNotify. */
    Time serverTime()
    {
        const unsigned char nothing = 0;
        XChangeProperty (display, ownerWindow, timestamp, XA_INTEGER, 8, PropModeAppend, &nothing, 0);
        XEvent event {};
        XWindowEvent (display, ownerWindow, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    bool copy (std::shared_ptr<PendingFile> pending, PendingFile::Listener written)
    {
        const auto file = pending->getFile();
        const juce::Array<juce::File> files { file };

        auto types = X11SelectionOffer::fileTypes (display, files);
        // File managers look for their own type first; keep it right after the URI list.
        types.insert (types.begin() + 1,
                      { gnomeCopiedFilesType, X11SelectionOffer::bytesOf (gnomeCopiedFiles (files)) });

        const auto time = serverTime();
        XSetSelectionOwner (display, clipboard, ownerWindow, time);
        owner = XGetSelectionOwner (display, clipboard) == ownerWindow;
        if (! owner)
            return false;

        offer->offer (std::move (types), time, std::move (pending), std::move (written));
        forgetOfferedFile();
        offeredFile = file;
        XFlush (display);
        handlePendingEvents(); // what the round trips above read into the queue
        return true;
    }

    /** Deletes the file of the previous copy (nobody is offered it any more). */
    void forgetOfferedFile()
    {
        if (offeredFile != juce::File())
            offeredFile.deleteFile();
        offeredFile = juce::File();
    }

    void handlePendingEvents()
    {
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);

            if (event.type == SelectionRequest)
                offer->answer (event.xselectionrequest);
            else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard)
                owner = false;
        }
    }
};

//==============================================================================
X11FileClipboard::X11FileClipboard() = default;

X11FileClipboard::~X11FileClipboard() = default;

bool X11FileClipboard::copy (std::shared_ptr<PendingFile> file, PendingFile::Listener written)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (file == nullptr)
        return false;

    if (connection == nullptr)
        connection = Connection::open();

    return connection != nullptr && connection->copy (std::move (file), std::move (written));
}

bool X11FileClipboard::ownsClipboard() const noexcept { return connection != nullptr && connection->owner; }
