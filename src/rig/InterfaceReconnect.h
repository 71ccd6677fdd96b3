#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include "platform/Hook.h"

class AudioEngine;

// Reopens the saved audio interface when it is listed again while Tonmarr
// plays through a fallback device, and looks for the device again while none
// plays because it stopped by itself (a JACK server that quit and came back):
// the two-second duties of the main component's timer call check(). On a
// fallback device one reopen is tried per episode; the episode ends when the
// condition no longer holds (the interface went away again, or the saved one
// plays), so its next return is tried again. A lost device is tried at every
// check while it is listed, since nothing plays meanwhile; one that keeps
// failing is tried less and less often (from the third failure in a row,
// after 1, 3, 7, 15 and then 29 skipped checks, about once a minute), and
// nothing is listed or restarted in between. A reopen that
// fails, or that leaves the fallback device playing, is said so in the log
// (once per episode) and not taken for success. Message thread only.
class InterfaceReconnect
{
public:
    // What the check asks of the engine; AudioEngine's own by default.
    struct Device
    {
        Hook<bool()> isSavedDeviceAvailable;
        Hook<juce::String()> getSavedDeviceName;
        // Opens the saved device again: the error text, empty on success.
        Hook<juce::String()> reopen;
        Hook<bool()> isOnFallbackDevice;
        // Nothing plays because the device stopped or failed by itself.
        Hook<bool()> isDeviceLost;
        // Lists the devices again; true when the one to open is listed.
        Hook<bool()> lookForLostDevice;
    };

    explicit InterfaceReconnect (AudioEngine&);
    explicit InterfaceReconnect (Device);

    // onFallback: the program plays through the fallback device because the
    // saved interface was missing. True when a reopen was tried now.
    bool check (bool onFallback);

    bool wasAttempted() const noexcept   { return attempted; }

private:
    bool checkLostDevice();
    // True when the device opened.
    bool reopen();

    Device device;
    bool attempted = false, failureLogged = false;
    // A lost device that keeps failing: failures in a row, checks still to skip.
    int lostFailures = 0, checksToSkip = 0;

    JUCE_DECLARE_NON_COPYABLE (InterfaceReconnect)
};
