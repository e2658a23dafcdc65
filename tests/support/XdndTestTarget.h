#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

/**
    A window that takes (or refuses) file drops over the X drag-and-drop protocol, as a
    scripted drop target for drag-source tests. It lives on connections of its own to this
    process's X display, so it can sit in the same process as the drag source: call pump()
    often (from the condition of a message-loop wait); it never blocks. After a drop it reads
    TARGETS, text/uri-list and text/plain from the source's selection, one request at a time,
    then says it finished.

    The window is override-redirect (no window manager moves it) and carries XdndAware, or,
    through a proxy, carries only XdndProxy naming a second window on a second connection,
    which carries XdndAware and takes the messages.
*/
class XdndTestTarget
{
public:
    struct Behaviour
    {
        int version = 5;
        bool answersStatus = true;
        bool accepts = true;
        /** Each status is sent this long after its position. */
        int statusDelayMs = 0;
        bool sendsFinished = true;
        /** Reads TARGETS and the data after the drop (otherwise goes straight on to finishing). */
        bool readsData = true;
        /** What XdndFinished says (version 5 only; older targets send no flag). */
        bool finishedAccepted = true;
        bool throughProxy = false;
    };

    /** What the target saw. */
    struct Record
    {
        int enterVersion = 0;
        bool typeListFlag = false;
        juce::StringArray offeredTypes; // from XdndEnter, or XdndTypeList when flagged
        int positions = 0;
        int positionsWhileStatusOwed = 0; // positions that came before the last one was answered
        int leaves = 0;
        bool dropped = false;
        juce::StringArray targetsAnswer; // atom names the source's TARGETS answer held
        juce::MemoryBlock uriList;
        juce::MemoryBlock plainText;
        bool finishedSent = false;
        int messagesAtWindow = 0; // messages delivered to the window itself
        int messagesAtProxy = 0;  // messages delivered to the proxy
        bool everyMessageNamedTheWindow = true;
    };

    XdndTestTarget (juce::Rectangle<int> screenArea, Behaviour behaviour);
    ~XdndTestTarget();

    bool isOpen() const noexcept;
    /** Handles what has arrived; never blocks. */
    void pump();
    const Record& record() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state;
};
