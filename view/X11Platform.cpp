// The only unit that includes the X11 headers: they define macros such as None, Bool,
// Status and Window that clash with ordinary code.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "view/X11Platform.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <cstring>

namespace
{
    // Pixels with alpha at or above this value count as opaque in opaqueRuns.
    constexpr int opaqueAlphaThreshold = 128;
    constexpr long moveResizeMove = 8;              // _NET_WM_MOVERESIZE_MOVE
    constexpr long sourceIndicationApplication = 1; // a normal application asked
    // The limit on parent hops in frameOf; a longer chain falls back to the window itself.
    constexpr int frameSearchDepth = 16;
    constexpr int startupMessageChunk = 20; // bytes of a startup-notification message per client message

    ::Display* display()
    {
        // Only an existing XWindowSystem is asked; when there is none, there is no display, and
        // every caller then returns false, empty or -1.
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            return windowSystem->getDisplay();

        return nullptr;
    }

    // A connection of our own to JUCE's display, for questions whose answers do not depend on
    // the order of JUCE's requests: its round trips never read anything into JUCE's queue.
    // Opened on first use (once JUCE has a display); closed when JUCE shuts down, before JUCE
    // closes its own connection (and while the server is surely there). Message thread only.
    class PrivateConnection : public juce::DeletedAtShutdown
    {
    public:
        static ::Display* get()
        {
            // Opened from the shared display's name, so it reaches the same server; if JUCE has no
            // display or the open fails, null is returned and the open is tried again on the next
            // call.
            if (instance == nullptr)
                if (auto* shared = display())
                    if (auto* own = XOpenDisplay (XDisplayString (shared)))
                        instance = new PrivateConnection (own);

            return instance != nullptr ? instance->connection : nullptr;
        }

        ~PrivateConnection() override
        {
            XCloseDisplay (connection);
            // Clearing instance lets a later get() open a fresh connection instead of handing back
            // a closed one.
            instance = nullptr;
        }

    private:
        explicit PrivateConnection (::Display* own) : connection (own) {}

        ::Display* connection;
        static inline PrivateConnection* instance = nullptr;
    };

    ::Display* privateDisplay() { return PrivateConnection::get(); }

    // Sends what JUCE has queued, so that the private connection sees the windows it made.
    void flushSharedDisplay (::Display* shared)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Flushed under JUCE's X lock, because the shared connection is also used by JUCE's own
        // code.
        XFlush (shared);
    }

    ::Window windowOf (juce::Component& component)
    {
        // The native handle of the top-level component's peer is its X window; a component without
        // a peer yields 0, which every caller treats as failure.
        if (auto* peer = component.getTopLevelComponent()->getPeer())
            return (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();

        return 0;
    }

    bool hasShapeExtension (::Display* d)
    {
        // Queried once, with the first display passed in, and cached for the rest of the process.
        static const bool available = [d]
        {
            int eventBase = 0, errorBase = 0;
            return XShapeQueryExtension (d, &eventBase, &errorBase) != 0;
        }();
        return available;
    }

    // The window manager's frame: the ancestor whose parent is the root (the window itself
    // when nobody reparented it). Asked on the private connection `d`.
    ::Window frameOf (::Display* d, ::Window window)
    {
        auto current = window;

        // Walks up the parents until one sits directly under the root. Example: for window, then a
        // frame child, then the frame, then the root, the frame is returned.
        for (int depth = 0; depth < frameSearchDepth; ++depth)
        {
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int childCount = 0;

            // A failed query, for instance on a window that is already gone, falls back to the
            // window itself.
            if (XQueryTree (d, current, &root, &parent, &children, &childCount) == 0)
                return window;

            // Only the parent is needed; the child list is just freed.
            if (children != nullptr)
                XFree (children);

            if (parent == 0 || parent == root)
                return current;

            current = parent;
        }

        return window;
    }

    void setInputShape (::Display* d, ::Window window, bool passThrough)
    {
        // An empty rectangle list sets an empty input shape, so pointer events pass through; a
        // None mask restores the default input shape covering the whole window.
        if (passThrough)
            XShapeCombineRectangles (d, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        else
            XShapeCombineMask (d, window, ShapeInput, 0, 0, None, ShapeSet);
    }

    struct Frame
    {
        ::Window id = 0;
        juce::Point<int> windowOffset; // where the window's origin sits in the frame
    };

    // Looked up on the private connection; the window itself (offset 0) when there is no
    // separate frame or no private connection.
    Frame frameAround (::Display* shared, ::Window window)
    {
        auto* own = privateDisplay();

        if (own == nullptr)
            return { window, {} };

        // JUCE's connection is flushed first, so the server has created the window before the
        // private connection asks about it.
        flushSharedDisplay (shared);
        const auto frame = frameOf (own, window);

        if (frame == window)
            return { window, {} };

        ::Window child = 0;
        int x = 0, y = 0;

        // The offset places the window inside the frame's own coordinates; decorations move it
        // away from (0, 0).
        if (XTranslateCoordinates (own, window, frame, 0, 0, &x, &y, &child) == 0)
            return { window, {} };

        return { frame, { x, y } };
    }

    std::vector<XRectangle> toXRectangles (const std::vector<juce::Rectangle<int>>& rectangles)
    {
        std::vector<XRectangle> result;
        result.reserve (rectangles.size());

        for (const auto& r : rectangles)
            result.push_back (
                { (short) r.getX(), (short) r.getY(), (unsigned short) r.getWidth(), (unsigned short) r.getHeight() });

        return result;
    }
} // namespace

// Returns 0 when the component has no peer.
std::uint64_t X11Platform::nativeWindowId (juce::Component& component) { return (std::uint64_t) windowOf (component); }

juce::String X11Platform::checkDisplayCanBeOpened()
{
    const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    // Only the environment and a trial connection are checked, so this works before JUCE has
    // opened any display.
    if (name.isEmpty())
        return "cannot open the X display: DISPLAY is not set (Orvelle needs an X11 or XWayland desktop session).";

    if (auto* display = XOpenDisplay (name.toRawUTF8()))
    {
        // The trial connection is closed at once; all that matters is whether it opened.
        XCloseDisplay (display);
        return {};
    }

    return "cannot open the X display \"" + name + "\": no X server answers there, or it refused the connection.";
}

bool X11Platform::hasDisplay() { return display() != nullptr; }

bool X11Platform::setInputPassThrough (juce::Component& component, bool passThrough)
{
    auto* d = display();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0 || ! hasShapeExtension (d))
        return false;

    // The frame is looked up before this function takes the lock, because frameAround flushes
    // under the lock itself.
    const auto frame = frameAround (d, window);

    juce::XWindowSystemUtilities::ScopedXLock lock;
    setInputShape (d, window, passThrough);

    // The frame gets the same shape, so a reparenting window manager's frame does not catch the
    // pointer the window lets through.
    if (frame.id != window)
        setInputShape (d, frame.id, passThrough);

    XFlush (d);
    return true;
}

bool X11Platform::setInputRegion (juce::Component& component, const std::vector<juce::Rectangle<int>>& rectangles)
{
    auto* d = display();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0 || ! hasShapeExtension (d))
        return false;

    auto xRectangles = toXRectangles (rectangles);
    const auto frame = frameAround (d, window);

    juce::XWindowSystemUtilities::ScopedXLock lock;
    // ShapeSet replaces any earlier input shape of the window with exactly these rectangles.
    XShapeCombineRectangles (d, window, ShapeInput, 0, 0, xRectangles.data(), (int) xRectangles.size(), ShapeSet,
                             YXBanded);

    if (frame.id != window)
        XShapeCombineRectangles (d, frame.id, ShapeInput, frame.windowOffset.x, frame.windowOffset.y,
                                 xRectangles.data(), (int) xRectangles.size(), ShapeSet, YXBanded);

    XFlush (d);
    return true;
}

std::vector<juce::Rectangle<int>> X11Platform::inputRegion (juce::Component& component)
{
    std::vector<juce::Rectangle<int>> result;
    auto* d = display();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0 || ! hasShapeExtension (d))
        return result;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    int count = 0, ordering = 0;
    // Reads the server's current input rectangles in window coordinates; the loop also guards
    // against a null list.
    auto* rectangles = XShapeGetRectangles (d, window, ShapeInput, &count, &ordering);

    for (int i = 0; i < count && rectangles != nullptr; ++i)
        result.emplace_back (rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);

    if (rectangles != nullptr)
        XFree (rectangles);

    return result;
}

int X11Platform::inputRegionRectangleCount (juce::Component& component)
{
    auto* d = display();
    const auto window = windowOf (component);

    // -1 means the question could not be asked, which callers can tell apart from a real count of
    // 0.
    if (d == nullptr || window == 0 || ! hasShapeExtension (d))
        return -1;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    int count = 0, ordering = 0;
    auto* rectangles = XShapeGetRectangles (d, window, ShapeInput, &count, &ordering);

    if (rectangles != nullptr)
        XFree (rectangles);

    return count;
}

bool X11Platform::setKeptAbove (juce::Component& component, bool above)
{
    auto* d = display();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0)
        return false;

    // _NET_WM_STATE actions: 0 removes and 1 adds; the last field marks the request as coming from
    // an application.
    constexpr long netWmStateRemove = 0, netWmStateAdd = 1, sourceIsApplication = 1;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = above ? netWmStateAdd : netWmStateRemove;
    event.xclient.data.l[1] = (long) XInternAtom (d, "_NET_WM_STATE_ABOVE", False);
    // The second property slot is unused, so only _NET_WM_STATE_ABOVE changes.
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = sourceIsApplication;

    // Sent to the root with the redirect masks, so the window manager receives the request, not
    // the window.
    XSendEvent (d, DefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush (d);
    return true;
}

bool X11Platform::isCompositorRunning()
{
    auto* d = privateDisplay();

    if (d == nullptr)
        return false;

    // The compositor owns the selection named by _NET_WM_CM_S and the screen number, for example
    // _NET_WM_CM_S0 on screen 0.
    const auto selectionName = "_NET_WM_CM_S" + juce::String (DefaultScreen (d));
    const auto selection = XInternAtom (d, selectionName.toRawUTF8(), False);
    return XGetSelectionOwner (d, selection) != None;
}

std::vector<juce::Rectangle<int>> X11Platform::opaqueRuns (const juce::Image& image)
{
    std::vector<juce::Rectangle<int>> runs;

    if (! image.isValid())
        return runs;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        int runStart = -1;

        // Each row is scanned one column past its width, so a run that reaches the right edge is
        // closed by that extra, non-opaque step. Example: a row with alpha 0, 255, 255, 0 gives
        // one rectangle at x 1, width 2, height 1.
        for (int x = 0; x <= image.getWidth(); ++x)
        {
            const bool opaque = x < image.getWidth() && pixels.getPixelColour (x, y).getAlpha() >= opaqueAlphaThreshold;

            if (opaque && runStart < 0)
                runStart = x;
            else if (! opaque && runStart >= 0)
            {
                // Runs are one pixel tall and come out row by row, left to right within each row.
                runs.emplace_back (runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
    }

    return runs;
}

bool X11Platform::setBoundingShapeFromAlpha (juce::Component& component, const juce::Image& alphaImage)
{
    auto* d = display();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0 || ! hasShapeExtension (d))
        return false;

    // An invalid image gives no rectangles, which sets an empty bounding shape.
    auto rectangles = toXRectangles (opaqueRuns (alphaImage));

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XShapeCombineRectangles (d, window, ShapeBounding, 0, 0, rectangles.data(), (int) rectangles.size(), ShapeSet,
                             YXBanded);
    XFlush (d);
    return true;
}

bool X11Platform::clearBoundingShape (juce::Component& component)
{
    auto* d = display();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0 || ! hasShapeExtension (d))
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    // A None mask removes the bounding shape, so the window is a plain rectangle again.
    XShapeCombineMask (d, window, ShapeBounding, 0, 0, None, ShapeSet);
    XFlush (d);
    return true;
}

std::optional<juce::Point<int>> X11Platform::windowPositionOnScreen (juce::Component& component)
{
    auto* d = display();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0)
        return std::nullopt;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window child = 0;
    int x = 0, y = 0;

    // Translating the window's origin to the root gives its position in physical pixels, including
    // any offset from a window manager frame.
    if (XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child) == 0)
        return std::nullopt;

    return juce::Point<int> { x, y };
}

bool X11Platform::beginWindowManagerMove (juce::Component& component, juce::Point<int> pointer, int button)
{
    auto* d = display();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto root = DefaultRootWindow (d);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "_NET_WM_MOVERESIZE", False);
    event.xclient.format = 32;
    // The pointer in root coordinates, then the move action, the pressed button and the source.
    event.xclient.data.l[0] = pointer.x;
    event.xclient.data.l[1] = pointer.y;
    event.xclient.data.l[2] = moveResizeMove;
    event.xclient.data.l[3] = button;
    event.xclient.data.l[4] = sourceIndicationApplication;

    // The press gave this client an implicit grab; the window manager needs the pointer.
    XUngrabPointer (d, CurrentTime);
    const auto sent = XSendEvent (d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush (d);
    return sent != 0;
}

bool X11Platform::wakeForWaitingEvents()
{
    auto* shared = display();
    if (shared == nullptr)
        return false;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // QueuedAlready counts only events Xlib has already read, without asking the server.
        if (XEventsQueued (shared, QueuedAlready) == 0)
            return false;
    }

    ::Window target = 0;
    // Any peer's window will do; the first one with a handle becomes the target.
    for (int index = 0; target == 0 && index < juce::ComponentPeer::getNumPeers(); ++index)
        if (auto* peer = juce::ComponentPeer::getPeer (index))
            target = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();

    auto* d = privateDisplay();
    // Events already in Xlib's queue do not make JUCE's socket readable; a message sent from the
    // private connection does, so the message loop wakes and reads the queue.
    if (d == nullptr || target == 0)
        return false;

    // Interned once on the private connection and cached.
    static const auto wakeAtom = XInternAtom (d, "_ORVELLE_WAKE", False);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = wakeAtom;
    event.xclient.format = 32;
    // No event mask: the server sends it to the client that made the window, which is JUCE.
    const auto sent = XSendEvent (d, target, False, NoEventMask, &event);
    XSync (d, False); // (as in serverTime: carried out while the window surely exists)
    return sent != 0;
}

bool X11Platform::isViewable (juce::Component& component)
{
    // The private connection is used so that the round trip reads nothing into JUCE's queue.
    auto* d = privateDisplay();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0)
        return false;

    // Flushed so that a window JUCE has just mapped is known to the server before the private
    // connection asks.
    flushSharedDisplay (display());
    XWindowAttributes attributes {};
    // IsViewable requires the window and all its ancestors to be mapped.
    return XGetWindowAttributes (d, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::uint32_t X11Platform::serverTime (juce::Component& component)
{
    auto* d = privateDisplay();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0)
        return 0;

    flushSharedDisplay (display());
    // The mask is this connection's own: JUCE's selection on the window stays as it is.
    XSelectInput (d, window, PropertyChangeMask);
    // A zero-length append changes nothing, but the server still sends a PropertyNotify that
    // carries its time.
    unsigned char nothing = 0;
    XChangeProperty (d, window, XInternAtom (d, "_ORVELLE_TIMESTAMP", False), XA_STRING, 8, PropModeAppend, &nothing,
                     0);
    XEvent event {};
    XWindowEvent (d, window, PropertyChangeMask, &event);
    // The selection is dropped again, so this connection gets no later property events from the
    // window.
    XSelectInput (d, window, NoEventMask);
    // Carried out now, while the window surely exists: a request about a window JUCE destroys
    // meanwhile would come back as an error after JUCE's error handler is gone (at quit).
    XSync (d, False);
    // Returns 0 when there is no connection or window, which equals X's CurrentTime.
    return (std::uint32_t) event.xproperty.time;
}

bool X11Platform::activateWindow (juce::Component& component, std::uint32_t timestamp)
{
    auto* d = privateDisplay();
    const auto window = windowOf (component);

    if (d == nullptr || window == 0)
        return false;

    flushSharedDisplay (display());
    const long userTime = (long) timestamp;
    // _NET_WM_USER_TIME is set first, so the window manager's focus checks see the time of the
    // user action behind the request.
    XChangeProperty (d, window, XInternAtom (d, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&userTime), 1);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    // Source 1 marks a normal application, the same value the move hand-over sends.
    event.xclient.data.l[0] = sourceIndicationApplication;
    event.xclient.data.l[1] = userTime;
    event.xclient.data.l[2] = 0; // no window of ours has the keyboard now

    const auto sent =
        XSendEvent (d, DefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync (d, False); // (as in serverTime)
    return sent != 0;
}

bool X11Platform::completeStartup (juce::Component& component, const juce::String& startupId)
{
    auto* d = privateDisplay();
    const auto window = windowOf (component);

    // An empty startup ID has nothing to remove, so no message is sent.
    if (d == nullptr || window == 0 || startupId.isEmpty())
        return false;

    // remove: ID="<id>", quotes and backslashes escaped; sent with its ending NUL in pieces
    // of 20 bytes, the first as _NET_STARTUP_INFO_BEGIN, the rest as _NET_STARTUP_INFO.
    const auto quoted = startupId.replace ("\\", "\\\\").replace ("\"", "\\\"");
    const auto message = ("remove: ID=\"" + quoted + "\"").toStdString();
    const auto begin = XInternAtom (d, "_NET_STARTUP_INFO_BEGIN", False);
    const auto more = XInternAtom (d, "_NET_STARTUP_INFO", False);
    // The length includes the ending NUL. Example: ID 42 gives remove: ID="42", 15 bytes plus NUL,
    // so 16 bytes, sent as one message.
    const size_t length = message.size() + 1;
    bool sent = true;

    // A 31-byte message goes in two pieces, starting at offsets 0 and 20, with the second carrying
    // 11 bytes.
    for (size_t offset = 0; offset < length; offset += startupMessageChunk)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        // The last piece can be shorter; the rest of its 20-byte field stays zero from the event's
        // initialisation.
        std::memcpy (event.xclient.data.b, message.c_str() + offset,
                     juce::jmin ((size_t) startupMessageChunk, length - offset));
        // PropertyChangeMask on the root is how startup-notification listeners receive these
        // messages; any failed piece leaves sent false, but every piece is still sent.
        sent = XSendEvent (d, DefaultRootWindow (d), False, PropertyChangeMask, &event) != 0 && sent;
    }

    // Flushed, not synced: nothing here waits for the server's answer.
    XFlush (d);
    return sent;
}
