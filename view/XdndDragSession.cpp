// An X11-only unit: the X headers define macros such as None, Bool, Status and Window that
// clash with ordinary code, so nothing outside this file and X11Platform.cpp sees them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "view/XdndDragSession.h"
#include "view/X11SelectionOffer.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace
{
    // The timer period: how often pending events, a due release and the status and finished
    // timeouts are checked during a drag.
    constexpr int timeoutCheckIntervalMs = 50;
    constexpr int keyPressEvent = 2; // X's KeyPress, which JUCE's headers undefine (it clashes with juce::KeyPress)
    constexpr int maximumWindowDepth = 32;
    // Five grab tries, 20 ms apart: at most about 100 ms of sleeping on the message thread before
    // begin gives up.
    constexpr int grabAttempts = 5;
    constexpr int grabRetryPauseMs = 20;
    // XdndEnter has room for three types in data.l[2..4]; with more, the flag tells the target to
    // read XdndTypeList.
    constexpr int typesInEnterMessage = 3;
    constexpr long moreThanThreeTypesFlag = 1;
    constexpr long acceptFlag = 1;
    constexpr long finishedAcceptedFlag = 1;
    // The negotiated version goes in the top byte of XdndEnter's data.l[1].
    constexpr int versionShift = 24;
    constexpr unsigned int pointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    constexpr unsigned int acceptCursorShape = XC_hand2;
    constexpr unsigned int refuseCursorShape = XC_circle;
    constexpr unsigned int anyButtonMask = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

    ::Display* juceDisplay()
    {
        // getInstanceWithoutCreating keeps this from creating JUCE's window system; null means
        // JUCE has no display open.
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            return windowSystem->getDisplay();

        return nullptr;
    }

    unsigned int buttonMaskOf (unsigned int button)
    {
        // Button n maps to Button1Mask shifted by n - 1, e.g. button 3 gives Button3Mask; buttons
        // beyond 5 give 0 and never change heldButtons.
        return button >= Button1 && button <= Button5 ? (unsigned int) (Button1Mask << (button - Button1)) : 0u;
    }
} // namespace

//==============================================================================
juce::String XdndDragSession::uriList (const juce::Array<juce::File>& files)
{
    juce::String list;

    for (const auto& file : files)
        list << juce::URL (file).toString (false) << "\r\n";

    return list;
}

juce::String XdndDragSession::plainText (const juce::Array<juce::File>& files)
{
    juce::StringArray paths;

    for (const auto& file : files)
        paths.add (file.getFullPathName());

    // Joined with "\n" and no trailing newline; an empty array gives an empty string.
    return paths.joinIntoString ("\n");
}

int XdndDragSession::negotiatedVersion (int targetVersion) noexcept
{
    // A target older than oldestTargetVersion gets 0, which awareTarget treats as not a drop
    // target; a newer one is spoken to at the lower of the two versions.
    return targetVersion < oldestTargetVersion ? 0 : juce::jmin (targetVersion, protocolVersion);
}

//==============================================================================
/** The connection, the source window and the state of the current drag. */
struct XdndDragSession::Connection final : private juce::Timer
{
    /** A window that takes drops: where the pointer is (`window`), where the messages go
        (its proxy, or itself) and the version both sides speak. */
    struct Target
    {
        ::Window window = 0;
        ::Window messageWindow = 0;
        // The negotiated version; findTarget returns a Target only when this is not 0.
        int version = 0;

        bool exists() const noexcept { return window != 0; }
        // XdndStatus and XdndFinished name their sender in data.l[0]; either the window itself or
        // its proxy may answer.
        bool sentBy (::Window sender) const noexcept { return sender == window || sender == messageWindow; }
    };

    enum class Stage
    {
        idle,     // no drag; the selection may still be answered
        dragging, // the pointer is held and moves over targets
        released, // the button is up, the answer to the last position is still awaited
        dropped   // XdndDrop sent, XdndFinished awaited
    };

    struct Atoms
    {
        // Filled in the constructor by position, so the intern list there must keep the order of
        // these members.
        Atom aware, proxy, enter, position, status, leave, drop, finished, selection, typeList, actionCopy;
        Atom targets, timestamp, uriList, plainUtf8, utf8String, plain;
    };

    ::Display* display = nullptr;
    ::Window root = 0;
    ::Window sourceWindow = 0;
    Atoms atoms {};
    // A copy of the offer's atoms; sendEnter reads its first three entries directly.
    std::vector<Atom> offeredTypes;
    ::Cursor acceptCursor = 0, refuseCursor = 0;
    Timeouts timeouts;

    // The data on offer (kept after the drag for late requests), and the file while it is
    // being written, with the requests for its data that wait for the end of the writing.
    std::unique_ptr<X11SelectionOffer> offer;
    Time ownershipTime = CurrentTime;

    // The current drag.
    Stage stage = Stage::idle;
    Callbacks callbacks;
    ::Window ownWindow = 0;
    Target target;
    // An XdndPosition is out and its XdndStatus has not come back; only one position is sent at a
    // time.
    bool statusAwaited = false;
    // The pointer moved while a status was awaited; the latest position goes out once the status
    // arrives or times out.
    bool positionWaiting = false;
    bool targetAccepts = false;
    // Which cursor the grab shows now, so showCursor changes the grab only when the answer
    // changes.
    bool cursorShowsAccept = false;
    bool releaseDue = false;
    bool dataHandedOver = false; // the target read the file's name during this drag
    unsigned int heldButtons = 0;
    juce::Point<int> pointer;
    Time lastEventTime = CurrentTime;
    // When the last position or the drop was sent; unsigned subtraction in timerCallback stays
    // correct when the millisecond counter wraps.
    juce::uint32 waitingSinceMs = 0;

    //==========================================================================
    static std::unique_ptr<Connection> open (Timeouts timeouts)
    {
        // The private connection goes to the display JUCE uses, read under JUCE's X lock; without
        // JUCE's connection the null name makes Xlib use $DISPLAY.
        auto* shared = juceDisplay();
        const char* name = nullptr;

        if (shared != nullptr)
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            name = XDisplayString (shared);
        }

        auto* display = XOpenDisplay (name);

        // Failure leaves the session without a connection, and begin returns false.
        if (display == nullptr)
            return {};

        return std::unique_ptr<Connection> (new Connection (display, timeouts));
    }

    Connection (::Display* d, Timeouts t) : display (d), timeouts (t)
    {
        root = DefaultRootWindow (display);

        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.event_mask = PropertyChangeMask;
        // A 1x1 input-only window off screen; override-redirect keeps the window manager away from
        // it, and PropertyChangeMask lets serverTime see its PropertyNotify. It owns XdndSelection
        // and is the source named in every message.
        sourceWindow = XCreateWindow (display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                      CWOverrideRedirect | CWEventMask, &attributes);

        const auto intern = [this] (const char* name) { return XInternAtom (display, name, False); };
        atoms = { intern ("XdndAware"),    intern ("XdndProxy"),      intern ("XdndEnter"),
                  intern ("XdndPosition"), intern ("XdndStatus"),     intern ("XdndLeave"),
                  intern ("XdndDrop"),     intern ("XdndFinished"),   intern ("XdndSelection"),
                  intern ("XdndTypeList"), intern ("XdndActionCopy"), intern ("TARGETS"),
                  intern ("TIMESTAMP"),    intern ("text/uri-list"),  intern ("text/plain;charset=utf-8"),
                  intern ("UTF8_STRING"),  intern ("text/plain") };
        offer = std::make_unique<X11SelectionOffer> (display, atoms.selection);
        // Only data read after XdndDrop counts, so a target reading the types while the pointer
        // hovers is not taken for acceptance; once set, the flag stays until begin resets it.
        offer->onDataHandedOver = [this] { dataHandedOver = dataHandedOver || stage == Stage::dropped; };

        acceptCursor = XCreateFontCursor (display, acceptCursorShape);
        refuseCursor = XCreateFontCursor (display, refuseCursorShape);
        XFlush (display);

        // This connection's socket is watched by JUCE's event loop; each time it is readable every
        // queued event is handled.
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { handlePendingEvents(); });
    }

    ~Connection() override
    {
        // Stops the timer and drops the offer, which refuses held requests, while the display is
        // still open.
        stopTimer();
        offer.reset();
        // Unregistered before the connection closes, so the callback never runs on a closed
        // display.
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));

        // Mid-drag destruction gives the grabs back and sends XdndLeave, but calls no finished
        // callback.
        if (stage != Stage::idle)
        {
            letGoOfInput();
            sendLeave();
        }

        XFreeCursor (display, acceptCursor);
        XFreeCursor (display, refuseCursor);
        XDestroyWindow (display, sourceWindow);
        XCloseDisplay (display);
    }

    //==========================================================================
    bool begin (const juce::Array<juce::File>& files, std::shared_ptr<PendingFile> pending, ::Window ownTopLevel,
                Callbacks newCallbacks)
    {
        // One drag at a time, and never with no files.
        if (stage != Stage::idle || files.isEmpty())
            return false;

        // Requests still held for the previous drag's file are refused before the new offer
        // replaces it.
        offer->stopWaitingForFile();
        // Selection ownership needs a real server time; the owner check fails when the server kept
        // another client as owner.
        ownershipTime = serverTime();
        XSetSelectionOwner (display, atoms.selection, sourceWindow, ownershipTime);

        if (XGetSelectionOwner (display, atoms.selection) != sourceWindow)
            return false;

        // The offer stays after the drag ends, so requests that come late are still answered.
        offer->offer (X11SelectionOffer::fileTypes (display, files), ownershipTime, std::move (pending));
        offeredTypes = offer->offeredAtoms();
        // XdndTypeList on the source window lists every type, for targets told by XdndEnter that
        // there are more than three.
        XChangeProperty (display, sourceWindow, atoms.typeList, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (offeredTypes.data()), (int) offeredTypes.size());

        releaseProgramsPointerGrab();

        // A failed grab returns false with the stage still idle, though the selection stays owned
        // and offered.
        if (! grabPointer())
            return false;

        // The keyboard grab serves only Escape; its result is ignored, so failing it loses just
        // cancelling by key.
        XGrabKeyboard (display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);

        callbacks = std::move (newCallbacks);
        ownWindow = ownTopLevel;
        target = {};
        statusAwaited = positionWaiting = targetAccepts = cursorShowsAccept = false;
        dataHandedOver = false;
        lastEventTime = ownershipTime;
        stage = Stage::dragging;
        startTimer (timeoutCheckIntervalMs);

        ::Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        // The press arrived on JUCE's connection, so the pointer position and held buttons are
        // asked for here; moveTo then sends the first enter and position.
        XQueryPointer (display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        heldButtons = mask & anyButtonMask;
        moveTo ({ rootX, rootY }, ownershipTime);

        // The button may have gone up before the grab took hold: no release will come, so the
        // next timer tick lets go (not from in here, inside the program's own mouse event).
        releaseDue = heldButtons == 0;

        XFlush (display);
        return true;
    }

    bool isDragging() const noexcept { return stage != Stage::idle; }

    //==========================================================================
    //==========================================================================
    /** A time stamp from the server (ownership and grabs want one rather than CurrentTime):
        an empty append to a property of the source window and its PropertyNotify. */
    Time serverTime()
    {
        const unsigned char nothing = 0;
        // A zero-length append changes nothing but makes the server send PropertyNotify with its
        // time; XWindowEvent blocks for that event and leaves the others queued.
        XChangeProperty (display, sourceWindow, atoms.timestamp, XA_INTEGER, 8, PropModeAppend, &nothing, 0);
        XEvent event {};
        XWindowEvent (display, sourceWindow, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    /** The press gave the program's own connection an implicit grab of the pointer; it has
        to go before this connection can take the pointer. */
    static void releaseProgramsPointerGrab()
    {
        if (auto* shared = juceDisplay())
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            XUngrabPointer (shared, CurrentTime);
            // XSync makes the ungrab reach the server before this connection asks for the grab.
            XSync (shared, False);
        }
    }

    /** A window manager may hold the pointer for a moment after a press: a few tries. */
    bool grabPointer()
    {
        for (int attempt = 0; attempt < grabAttempts; ++attempt)
        {
            // Grabbed on the root with owner_events False, so every pointer event comes here in
            // root coordinates; the refuse cursor matches cursorShowsAccept being false.
            if (XGrabPointer (display, root, False, pointerEvents, GrabModeAsync, GrabModeAsync, None, refuseCursor,
                              CurrentTime)
                == GrabSuccess)
                return true;

            juce::Thread::sleep (grabRetryPauseMs);
        }

        return false;
    }

    void letGoOfInput()
    {
        XUngrabPointer (display, CurrentTime);
        XUngrabKeyboard (display, CurrentTime);
        XFlush (display);
    }

    //==========================================================================
    void handlePendingEvents()
    {
        // Also empties events that round trips such as XQueryPointer or property reads already
        // pulled into Xlib's queue.
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);
            handle (event);
        }
    }

    void handle (XEvent& event)
    {
        switch (event.type)
        {
        case MotionNotify:
            // Only the latest position matters.
            while (XCheckTypedEvent (display, MotionNotify, &event))
            {
            }

            if (stage == Stage::dragging)
                moveTo ({ event.xmotion.x_root, event.xmotion.y_root }, event.xmotion.time);
            break;

        case ButtonPress:
            // A second button pressed during the drag joins the mask, so the drop waits until
            // every button is up.
            if (stage == Stage::dragging)
                heldButtons |= buttonMaskOf (event.xbutton.button);
            break;

        case ButtonRelease:
            if (stage == Stage::dragging)
            {
                heldButtons &= ~buttonMaskOf (event.xbutton.button);
                // The release position may lie over another target, so it is sent before the drop
                // is decided.
                moveTo ({ event.xbutton.x_root, event.xbutton.y_root }, event.xbutton.time);

                if (heldButtons == 0)
                    release();
            }
            break;

        case keyPressEvent:
            if (stage == Stage::dragging && XLookupKeysym (&event.xkey, 0) == XK_Escape)
                cancel();
            break;

        case ClientMessage:
            handleClientMessage (event.xclient);
            break;

        case SelectionRequest:
            offer->answer (event.xselectionrequest);
            break;

        case SelectionClear:
            // Another client took XdndSelection, so the drop could no longer deliver data.
            if (event.xselectionclear.selection == atoms.selection && stage != Stage::idle)
                cancel();
            break;

        default:
            break;
        }
    }

    void handleClientMessage (const XClientMessageEvent& message)
    {
        // Messages from any window other than the current target or its proxy are ignored, e.g. a
        // late status from a window the pointer already left.
        const auto sender = (::Window) message.data.l[0];

        if (! target.exists() || ! target.sentBy (sender))
            return;

        if (message.message_type == atoms.status && (stage == Stage::dragging || stage == Stage::released))
        {
            statusAwaited = false;
            targetAccepts = (message.data.l[1] & acceptFlag) != 0;
            showCursor();

            // A newer position goes out first; after release, the status for the last position
            // decides the drop.
            if (positionWaiting)
                sendPosition();
            else if (stage == Stage::released)
                decideDrop();
        }
        else if (message.message_type == atoms.finished && stage == Stage::dropped)
        {
            // Before version 5 a finished target does not say whether it took the data.
            const bool taken = target.version < 5 || (message.data.l[1] & finishedAcceptedFlag) != 0;
            finish (taken ? Outcome::accepted : Outcome::refused);
        }
    }

    //==========================================================================
    void moveTo (juce::Point<int> rootPosition, Time time)
    {
        pointer = rootPosition;
        lastEventTime = time;
        const auto under = findTarget (rootPosition);

        // The pointer crossed into another window, or off all targets: leave the old one, reset
        // the status state, enter the new one.
        if (under.window != target.window)
        {
            sendLeave();
            target = under;
            statusAwaited = positionWaiting = targetAccepts = false;
            sendEnter();
        }

        if (target.exists())
        {
            if (statusAwaited)
                positionWaiting = true;
            else
                sendPosition();
        }

        showCursor();
    }

    void release()
    {
        // Input is given back first, so the user has the pointer while the drop is negotiated.
        letGoOfInput();
        stage = Stage::released;
        tellReleased();

        // No target ends with noTarget; an answered position leads straight to the drop decision;
        // a newer position is sent and decided on its status; otherwise the awaited status or the
        // timer decides.
        if (! target.exists())
            finish (Outcome::noTarget);
        else if (! statusAwaited && ! positionWaiting)
            decideDrop();
        else if (! statusAwaited)
            sendPosition();
    }

    void cancel()
    {
        // Only while dragging are the grabs held and the release not yet reported; after XdndDrop
        // no leave is sent.
        const bool wasHoldingInput = stage == Stage::dragging;

        if (wasHoldingInput)
            letGoOfInput();

        if (stage != Stage::dropped)
            sendLeave();

        if (wasHoldingInput)
            tellReleased();

        finish (Outcome::cancelled);
    }

    void tellReleased()
    {
        if (callbacks.released)
            callbacks.released (pointer);
    }

    void decideDrop()
    {
        // The last status refused the drop, or the file could not be written.
        if (! targetAccepts || offer->fileFailed())
        {
            sendLeave();
            finish (Outcome::refused);
            return;
        }

        // XdndDrop carries the time of the last pointer event; the target then asks the selection
        // for the data.
        send (atoms.drop, { (long) sourceWindow, 0, (long) lastEventTime, 0, 0 });
        stage = Stage::dropped;
        // Restarts the wait, now measured against the finished timeout.
        waitingSinceMs = juce::Time::getMillisecondCounter();
    }

    void finish (Outcome outcome)
    {
        stopTimer();
        stage = Stage::idle;
        target = {};
        // The callback is moved out and the state cleared before it runs, so it can start a new
        // drag.
        auto done = std::move (callbacks.finished);
        callbacks = {};

        if (done)
            done (outcome);
    }

    void timerCallback() override
    {
        // Events already in Xlib's queue do not make the socket readable again, so the timer
        // drains them too.
        handlePendingEvents();

        // Set by begin when no button was held, so the release happens here rather than inside the
        // program's mouse event.
        if (stage == Stage::dragging && std::exchange (releaseDue, false))
        {
            release();
            return;
        }

        const auto waited = (int) (juce::Time::getMillisecondCounter() - waitingSinceMs);

        if (stage == Stage::dragging && statusAwaited && waited > timeouts.statusMs)
        {
            // A silent target gets the latest position again rather than holding up the drag.
            statusAwaited = false;
            targetAccepts = false;
            showCursor();

            if (positionWaiting)
                sendPosition();
        }
        else if (stage == Stage::released && statusAwaited && waited > timeouts.statusMs)
        {
            sendLeave();
            finish (Outcome::timedOut);
        }
        else if (stage == Stage::dropped && waited > timeouts.finishedMs)
        {
            // A target that read the data has it, whether or not it says it finished.
            finish (dataHandedOver ? Outcome::accepted : Outcome::timedOut);
        }
    }

    //==========================================================================
    void sendEnter()
    {
        if (! target.exists())
            return;

        // E.g. version 5 with four types gives (5 << 24) | 1.
        const long flags = ((long) target.version << versionShift)
            | (offeredTypes.size() > (size_t) typesInEnterMessage ? moreThanThreeTypesFlag : 0);
        // begin always offers the four types of fileTypes, so the first three entries exist.
        send (atoms.enter,
              { (long) sourceWindow, flags, (long) offeredTypes[0], (long) offeredTypes[1], (long) offeredTypes[2] });
    }

    void sendPosition()
    {
        // x goes in the high 16 bits, y in the low, e.g. (100, 200) packs to 6553800.
        const long packed = ((long) pointer.x << 16) | ((long) pointer.y & 0xffff);
        send (atoms.position, { (long) sourceWindow, 0, packed, (long) lastEventTime, (long) atoms.actionCopy });
        statusAwaited = true;
        positionWaiting = false;
        waitingSinceMs = juce::Time::getMillisecondCounter();
    }

    void sendLeave()
    {
        if (target.exists())
            send (atoms.leave, { (long) sourceWindow, 0, 0, 0, 0 });
    }

    void send (Atom type, std::array<long, 5> data)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        // The window field names the target window even when the message is delivered to its
        // proxy.
        event.xclient.window = target.window;
        event.xclient.message_type = type;
        event.xclient.format = 32;

        for (size_t i = 0; i < data.size(); ++i)
            event.xclient.data.l[i] = data[i];

        XSendEvent (display, target.messageWindow, False, NoEventMask, &event);
        XFlush (display);
    }

    void showCursor()
    {
        // Only during the drag, while the grab is held, can the cursor be changed.
        const bool accept = target.exists() && targetAccepts;

        if (stage != Stage::dragging || accept == cursorShowsAccept)
            return;

        cursorShowsAccept = accept;
        XChangeActivePointerGrab (display, pointerEvents, accept ? acceptCursor : refuseCursor, CurrentTime);
        XFlush (display);
    }

    //==========================================================================
    /** The deepest window under the pointer that carries XdndAware (itself or through its
        proxy); none over the program's own window or where no window takes drops. */
    Target findTarget (juce::Point<int> rootPosition)
    {
        // Walks down from the root through the child under the pointer and returns the first
        // XdndAware window on that path, stopping after 32 levels.
        auto current = root;

        for (int depth = 0; depth < maximumWindowDepth; ++depth)
        {
            ::Window child = 0;
            int x = 0, y = 0;

            // A zero return means the windows are on different screens; no child means nothing
            // lies deeper.
            if (XTranslateCoordinates (display, root, current, rootPosition.x, rootPosition.y, &x, &y, &child) == 0
                || child == 0)
                return {};

            current = child;

            if (current == ownWindow || current == sourceWindow)
                return {};

            if (const auto found = awareTarget (current); found.exists())
                return found;
        }

        return {};
    }

    Target awareTarget (::Window window)
    {
        auto messageWindow = window;

        // A proxy counts only when it names itself as its own proxy.
        if (const auto proxy = readWindowProperty (window, atoms.proxy);
            proxy != 0 && readWindowProperty (proxy, atoms.proxy) == proxy)
            messageWindow = proxy;

        // The version is read from the window that receives the messages, the proxy when there is
        // one.
        const auto version = negotiatedVersion (readAwareVersion (messageWindow));

        if (version == 0)
            return {};

        return { window, messageWindow, version };
    }

    int readAwareVersion (::Window window)
    {
        // XdndAware holds the version as a single value of type ATOM.
        const auto value = readLongProperty (window, atoms.aware, XA_ATOM);
        return value.has_value() ? (int) *value : 0;
    }

    ::Window readWindowProperty (::Window window, Atom property)
    {
        const auto value = readLongProperty (window, property, XA_WINDOW);
        return value.has_value() ? (::Window) *value : 0;
    }

    std::optional<long> readLongProperty (::Window window, Atom property, Atom type)
    {
        Atom actualType = 0;
        int actualFormat = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        // Reads only the first 32-bit item; Xlib hands format-32 data back as an array of long.
        if (XGetWindowProperty (display, window, property, 0, 1, False, type, &actualType, &actualFormat, &count,
                                &remaining, &data)
            != Success)
            return std::nullopt;

        std::optional<long> value;

        // A property of another type or format, or absent, gives no value.
        if (data != nullptr && actualType == type && actualFormat == 32 && count == 1)
            value = reinterpret_cast<const long*> (data)[0];

        if (data != nullptr)
            XFree (data);

        return value;
    }
};

//==============================================================================
XdndDragSession::XdndDragSession() = default;

XdndDragSession::XdndDragSession (Timeouts t) : timeouts (t) {}

XdndDragSession::~XdndDragSession() = default;

bool XdndDragSession::begin (const juce::Array<juce::File>& files, std::uint64_t ownWindow, Callbacks callbacks)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (juceDisplay() == nullptr)
        return false;

    // The connection is opened on the first drag and kept, with its selection offer, across drags.
    if (connection == nullptr)
        connection = Connection::open (timeouts);

    return connection != nullptr && connection->begin (files, nullptr, (::Window) ownWindow, std::move (callbacks));
}

bool XdndDragSession::begin (std::shared_ptr<PendingFile> file, std::uint64_t ownWindow, Callbacks callbacks)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (file == nullptr || juceDisplay() == nullptr)
        return false;

    if (connection == nullptr)
        connection = Connection::open (timeouts);

    // A single file, offered by name at once; requests for its data wait until it is written.
    const juce::Array<juce::File> files { file->getFile() };
    return connection != nullptr
        && connection->begin (files, std::move (file), (::Window) ownWindow, std::move (callbacks));
}

bool XdndDragSession::isDragging() const noexcept { return connection != nullptr && connection->isDragging(); }
