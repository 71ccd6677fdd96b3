#pragma once

#include <juce_core/juce_core.h>
#include <functional>

class AudioEngine;

// Reopens the saved audio interface when it is listed again while Tonmarr
// plays through a fallback device: the two-second duties of the main
// component's timer call check(). One reopen is tried per episode; the
// episode ends when the condition no longer holds (the interface went away
// again, or the saved one plays), so its next return is tried again.
// A reopen that fails, or that leaves the fallback device playing, is said so
// in the log and not taken for success. Message thread only.
class InterfaceReconnect
{
public:
    // What the check asks of the engine; AudioEngine's own by default.
    struct Device
    {
        std::function<bool()> isSavedDeviceAvailable;
        std::function<juce::String()> getSavedDeviceName;
        // Opens the saved device again: the error text, empty on success.
        std::function<juce::String()> reopen;
        std::function<bool()> isOnFallbackDevice;
    };

    explicit InterfaceReconnect (AudioEngine&);
    explicit InterfaceReconnect (Device);

    // onFallback: the program plays through the fallback device because the
    // saved interface was missing. True when a reopen was tried now.
    bool check (bool onFallback);

    bool wasAttempted() const noexcept   { return attempted; }

private:
    Device device;
    bool attempted = false;

    JUCE_DECLARE_NON_COPYABLE (InterfaceReconnect)
};
