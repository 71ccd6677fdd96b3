#pragma once

#include <juce_events/juce_events.h>

// JUCE's X11 loop reads the display connection when its socket is readable.
// A request that waits for a reply on that connection outside the loop (as
// JUCE's own focus checks do) reads the events that arrived meanwhile into
// Xlib's queue, where they wait, unseen, until the next event comes on the
// socket: a window that grew shows its new part blank, and the window under
// a closed dialog the dialog's last picture, until the mouse moves.
//
// While one of these exists, such events are handed to JUCE's loop within a
// tick of its timer. Message thread only; does nothing without X11.
class X11EventQueue : private juce::Timer
{
public:
    X11EventQueue();
    ~X11EventQueue() override;

    // Handles the events Xlib has read but JUCE has not seen; none: nothing.
    static void handleWaitingEvents();

private:
    void timerCallback() override   { handleWaitingEvents(); }

    JUCE_DECLARE_NON_COPYABLE (X11EventQueue)
};
