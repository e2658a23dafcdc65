/*
 * Implements the scripted drop target. State opens its own Xlib connection, plus a second one when
 * a proxy is wanted, then creates and maps the target window and advertises XdndAware or
 * XdndProxy. pump drains each connection without blocking: client messages go to handleMessage,
 * selection answers go to handleSelection, and a delayed XdndStatus is sent once it falls due. A
 * drop queues selection conversions that requestNext issues one at a time. Each matching
 * SelectionNotify is stored and triggers the next request, and an empty queue ends in
 * XdndFinished. Everything the target sees is tallied in Record.
 */
#include "support/XdndTestTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>

#include <vector>

namespace
{
    // acceptFlag is bit 0 of XdndStatus data.l[1]. typeListFlag is bit 0 of XdndEnter data.l[1],
    // set when the types are listed in XdndTypeList. The version sits in the top byte of that same
    // l[1].
    constexpr long acceptFlag = 1;
    constexpr long typeListFlag = 1;
    constexpr int versionShift = 24;
    // XGetWindowProperty counts its length in 32-bit units, so each read asks for up to 65536 of
    // them.
    constexpr long maximumPropertyLongs = 1 << 16;

    // None maps to an empty string with no server round trip. The name Xlib allocates is copied
    // and then freed.
    juce::String atomName (::Display* display, Atom atom)
    {
        if (atom == None)
            return {};

        char* name = XGetAtomName (display, atom);
        juce::String result (name != nullptr ? name : "");

        if (name != nullptr)
            XFree (name);

        return result;
    }
} // namespace

struct XdndTestTarget::State
{
    Behaviour behaviour;
    Record record;
    ::Display* display = nullptr;      // owns the window
    ::Display* proxyDisplay = nullptr; // owns the proxy (through a proxy only)
    ::Window window = 0;
    ::Window proxy = 0;
    ::Window source = 0;
    Atom aware = 0, proxyAtom = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0;
    Atom selection = 0, typeList = 0, actionCopy = 0, targets = 0, uriListAtom = 0, plainAtom = 0, transfer = 0;

    // A position arms statusOwed with a due time, and pump sends the status once the millisecond
    // counter reaches that time. Leave and drop cancel it.
    bool statusOwed = false;
    juce::uint32 statusDueMs = 0;
    // The drop's timestamp, used for every conversion request of that drop.
    Time dropTime = CurrentTime;
    std::vector<Atom> pendingRequests; // still to ask the source for, in order
    // True from XConvertSelection until the SelectionNotify for the front target arrives.
    bool requestInFlight = false;

    State (juce::Rectangle<int> area, Behaviour b) : behaviour (b)
    {
        // If the display cannot be opened, construction stops here with window 0, so isOpen is
        // false and pump does nothing.
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        const auto intern = [this] (const char* name) { return XInternAtom (display, name, False); };
        aware = intern ("XdndAware");
        proxyAtom = intern ("XdndProxy");
        enter = intern ("XdndEnter");
        position = intern ("XdndPosition");
        status = intern ("XdndStatus");
        leave = intern ("XdndLeave");
        drop = intern ("XdndDrop");
        finished = intern ("XdndFinished");
        selection = intern ("XdndSelection");
        typeList = intern ("XdndTypeList");
        actionCopy = intern ("XdndActionCopy");
        targets = intern ("TARGETS");
        uriListAtom = intern ("text/uri-list");
        plainAtom = intern ("text/plain");
        // The property on the target window into which the source writes each converted value.
        transfer = intern ("ORVELLE_TEST_TRANSFER");

        const auto root = DefaultRootWindow (display);
        XSetWindowAttributes attributes {};
        // Override-redirect keeps a window manager from reparenting or moving the window off the
        // requested area.
        attributes.override_redirect = True;
        attributes.background_pixel = 0x2266aa;
        window = XCreateWindow (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                (unsigned) area.getHeight(), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        // Format-32 property data is passed to Xlib as longs, so the version is widened before its
        // address is taken.
        const long version = behaviour.version;

        // In proxy mode the proxy window names itself in XdndProxy and carries XdndAware. The
        // visible window carries only XdndProxy, so messages arrive on proxyDisplay.
        if (behaviour.throughProxy)
        {
            proxyDisplay = XOpenDisplay (nullptr);
            proxy = XCreateSimpleWindow (proxyDisplay, DefaultRootWindow (proxyDisplay), -10, -10, 1, 1, 0, 0, 0);
            XChangeProperty (proxyDisplay, proxy, proxyAtom, XA_WINDOW, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&proxy), 1);
            XChangeProperty (proxyDisplay, proxy, aware, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&version), 1);
            // Syncing the proxy connection first makes the proxy's properties exist on the server
            // before the window points at the proxy.
            XSync (proxyDisplay, False);
            XChangeProperty (display, window, proxyAtom, XA_WINDOW, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&proxy), 1);
        }
        else
        {
            XChangeProperty (display, window, aware, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&version), 1);
        }

        XMapRaised (display, window);
        // The window is mapped and its properties set before the constructor returns, so a drag
        // can find it at once.
        XSync (display, False);
    }

    ~State()
    {
        if (proxyDisplay != nullptr)
        {
            XDestroyWindow (proxyDisplay, proxy);
            XCloseDisplay (proxyDisplay);
        }

        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    void pump()
    {
        // Window connection first, then the proxy connection; proxy traffic is counted with
        // isProxy true.
        pumpConnection (display, false);

        if (proxyDisplay != nullptr)
            pumpConnection (proxyDisplay, true);

        // With statusDelayMs 0, the status goes out on the first pump after the position.
        if (statusOwed && juce::Time::getMillisecondCounter() >= statusDueMs)
            sendStatus();
    }

    void pumpConnection (::Display* d, bool isProxy)
    {
        // XNextEvent is only reached while XPending reports queued events, so the loop never waits
        // on the server. Other event types are discarded.
        while (XPending (d) > 0)
        {
            XEvent event {};
            XNextEvent (d, &event);

            if (event.type == ClientMessage)
                handleMessage (event.xclient, isProxy);
            else if (event.type == SelectionNotify)
                handleSelection (event.xselection);
        }
    }

    void handleMessage (const XClientMessageEvent& message, bool isProxy)
    {
        (isProxy ? record.messagesAtProxy : record.messagesAtWindow)++;

        // This is cleared as soon as a message names any other window, for example the proxy.
        if (message.window != window)
            record.everyMessageNamedTheWindow = false;

        const auto& l = message.data.l;

        if (message.message_type == enter)
        {
            source = (::Window) l[0];
            // For example, l[1] = 0x05000001 gives version 5 with the type-list flag set.
            record.enterVersion = (int) ((unsigned long) l[1] >> versionShift);
            record.typeListFlag = (l[1] & typeListFlag) != 0;
            record.offeredTypes.clear();

            // With the flag set, the types are read from the source's XdndTypeList property.
            // Otherwise up to three types come from l[2] to l[4], skipping None.
            if (record.typeListFlag)
                readTypeList();
            else
                for (int i = 2; i < 5; ++i)
                    if (l[i] != None)
                        record.offeredTypes.add (atomName (display, (Atom) l[i]));
        }
        else if (message.message_type == position)
        {
            ++record.positions;

            // Counts positions that arrive before the status for an earlier one has been sent.
            if (statusOwed)
                ++record.positionsWhileStatusOwed;

            if (behaviour.answersStatus)
            {
                statusOwed = true;
                // Each position moves the due time forward, so positions that come faster than the
                // delay keep postponing the status.
                statusDueMs = juce::Time::getMillisecondCounter() + (juce::uint32) behaviour.statusDelayMs;
            }
        }
        else if (message.message_type == leave)
        {
            ++record.leaves;
            statusOwed = false;
        }
        else if (message.message_type == drop)
        {
            record.dropped = true;
            statusOwed = false;
            // l[2] of XdndDrop carries the timestamp the selection conversions must use.
            dropTime = (Time) l[2];
            // Without readsData the queue is not filled, so requestNext goes straight on to
            // finishing.
            if (behaviour.readsData)
                pendingRequests = { targets, uriListAtom, plainAtom };
            requestNext();
        }
    }

    void readTypeList()
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        // The source's property is read over the target's own connection; count is the number of
        // atoms returned.
        if (XGetWindowProperty (display, source, typeList, 0, maximumPropertyLongs, False, XA_ATOM, &type, &format,
                                &count, &remaining, &data)
                == Success
            && data != nullptr)
        {
            const auto* list = reinterpret_cast<const Atom*> (data);

            for (unsigned long i = 0; i < count; ++i)
                record.offeredTypes.add (atomName (display, list[i]));
        }

        if (data != nullptr)
            XFree (data);
    }

    void sendStatus()
    {
        // l[0] is the target window, l[1] the accept bit, and l[4] XdndActionCopy when accepting
        // or None when refusing.
        statusOwed = false;
        sendToSource (status,
                      { (long) window, behaviour.accepts ? acceptFlag : 0, 0, 0,
                        behaviour.accepts ? (long) actionCopy : (long) None });
    }

    void sendToSource (Atom type, std::array<long, 5> data)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = source;
        event.xclient.message_type = type;
        event.xclient.format = 32;

        for (size_t i = 0; i < data.size(); ++i)
            event.xclient.data.l[i] = data[i];

        // With an empty event mask, the event goes to the client that created the source window.
        // The flush sends it without waiting for the next pump.
        XSendEvent (display, source, False, NoEventMask, &event);
        XFlush (display);
    }

    void requestNext()
    {
        if (pendingRequests.empty())
        {
            if (behaviour.sendsFinished)
            {
                // The flag is set only at version 5 with finishedAccepted. A version 4 target
                // always sends 0 and None.
                const long flag = behaviour.version >= 5 && behaviour.finishedAccepted ? 1 : 0;
                sendToSource (finished, { (long) window, flag, flag != 0 ? (long) actionCopy : (long) None, 0, 0 });
                record.finishedSent = true;
            }
            return;
        }

        // Only the front target is requested; the rest wait until its answer has been handled.
        XConvertSelection (display, selection, pendingRequests.front(), transfer, window, dropTime);
        XFlush (display);
        requestInFlight = true;
    }

    void handleSelection (const XSelectionEvent& answer)
    {
        // Ignores notifications when nothing is outstanding or when the target differs, so a stray
        // answer cannot advance the queue.
        if (! requestInFlight || pendingRequests.empty() || answer.target != pendingRequests.front())
            return;

        requestInFlight = false;
        pendingRequests.erase (pendingRequests.begin());

        // Property None means the source refused that target: nothing is stored, but the queue
        // still moves on.
        if (answer.property != None)
            storeAnswer (answer.target, answer.property);

        requestNext();
    }

    void storeAnswer (Atom asked, Atom property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        // Reading with delete set removes the property, so the next conversion into the same
        // property starts empty.
        if (XGetWindowProperty (display, window, property, 0, maximumPropertyLongs, True, AnyPropertyType, &type,
                                &format, &count, &remaining, &data)
                != Success
            || data == nullptr)
            return;

        // TARGETS answers are 32-bit atom lists. Format 8 data goes to uriList or plainText
        // depending on which target was asked, and other formats are dropped.
        if (asked == targets && format == 32)
        {
            const auto* list = reinterpret_cast<const Atom*> (data);

            for (unsigned long i = 0; i < count; ++i)
                record.targetsAnswer.add (atomName (display, list[i]));
        }
        else if (format == 8)
        {
            (asked == uriListAtom ? record.uriList : record.plainText).append (data, count);
        }

        XFree (data);
    }
};

XdndTestTarget::XdndTestTarget (juce::Rectangle<int> screenArea, Behaviour behaviour)
    : state (std::make_unique<State> (screenArea, behaviour))
{
}

XdndTestTarget::~XdndTestTarget() = default;

// Only the main connection is checked.
bool XdndTestTarget::isOpen() const noexcept { return state->display != nullptr; }

void XdndTestTarget::pump()
{
    if (isOpen())
        state->pump();
}

const XdndTestTarget::Record& XdndTestTarget::record() const noexcept { return state->record; }
