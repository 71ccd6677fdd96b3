#include "rig/InterfaceReconnect.h"
#include "app/Diagnostics.h"
#include "audio/AudioEngine.h"

InterfaceReconnect::InterfaceReconnect (AudioEngine& engine)
    : InterfaceReconnect (Device { [&engine] { return engine.isSavedDeviceAvailable(); },
                                   [&engine] { return engine.getSavedDeviceName(); },
                                   [&engine] { return engine.reloadAudioSettings(); },
                                   [&engine] { return engine.isOnFallbackDevice(); } })
{
}

InterfaceReconnect::InterfaceReconnect (Device d) : device (std::move (d)) {}

bool InterfaceReconnect::check (bool onFallback)
{
    if (! onFallback || ! device.isSavedDeviceAvailable())
    {
        attempted = false;
        return false;
    }

    if (std::exchange (attempted, true))
        return false;

    const auto name = device.getSavedDeviceName();
    Diagnostics::log ("Audio interface listed again: reopening " + name);
    const auto error = device.reopen();

    if (error.isNotEmpty())
        Diagnostics::log ("Audio interface " + name + " could not be reopened: " + error);
    else if (device.isOnFallbackDevice())
        Diagnostics::log ("Audio interface " + name + " could not be reopened: the fallback device still plays");

    return true;
}
