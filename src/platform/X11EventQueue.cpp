// JUCE's own X connection and its loaded Xlib: nothing of ours links libX11.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "platform/X11EventQueue.h"

namespace
{
    // Often enough that nobody sees the wait; each look costs no system call.
    constexpr int checkIntervalMs = 30;
}

X11EventQueue::X11EventQueue()    { startTimer (checkIntervalMs); }
X11EventQueue::~X11EventQueue()   { stopTimer(); }

void X11EventQueue::handleWaitingEvents()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

    if (system == nullptr || ! system->isX11Available())
        return;

    auto* display = system->getDisplay();
    int waiting = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        waiting = juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
    }

    // The loop's own reader takes them, as if the socket had been readable.
    if (waiting > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}
