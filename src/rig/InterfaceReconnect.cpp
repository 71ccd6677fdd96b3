/*
 * Decides at each check() whether to reopen the saved audio device, working only through the
 * Device hooks. A lost device takes precedence over the fallback case and has its own path with
 * growing pauses. Both paths share the episode flags and end in reopen(), which judges the result
 * and logs it.
 */
#include "rig/InterfaceReconnect.h"
#include "app/Diagnostics.h"
#include "audio/AudioEngine.h"

// The hooks hold a reference to the engine, so it must outlive this object.
InterfaceReconnect::InterfaceReconnect (AudioEngine& engine)
    : InterfaceReconnect (Device { [&engine] { return engine.isSavedDeviceAvailable(); },
                                   [&engine] { return engine.getSavedDeviceName(); },
                                   [&engine] { return engine.reloadAudioSettings(); },
                                   [&engine] { return engine.isOnFallbackDevice(); },
                                   [&engine] { return engine.isDeviceLost(); },
                                   [&engine] { return engine.lookForLostDevice(); } })
{
}

InterfaceReconnect::InterfaceReconnect (Device d) : device (std::move (d)) {}

bool InterfaceReconnect::check (bool onFallback)
{
    // Only the two lost-device hooks may be left unset; the others are called without a test.
    if (device.isDeviceLost != nullptr && device.isDeviceLost())
        return checkLostDevice();

    lostFailures = checksToSkip = 0;

    if (! onFallback || ! device.isSavedDeviceAvailable())
    {
        attempted = false;
        return false;
    }

    // Set before the attempt, so a failed reopen also uses up the episode's one try.
    if (std::exchange (attempted, true))
        return false;

    failureLogged = false;
    reopen();
    return true;
}

bool InterfaceReconnect::checkLostDevice()
{
    if (checksToSkip > 0)
    {
        --checksToSkip;
        return false;
    }

    if (device.lookForLostDevice == nullptr || ! device.lookForLostDevice())
    {
        // No longer listed: the episode ends, and the next return is logged afresh and starts
        // without pauses.
        attempted = false;
        lostFailures = 0;
        return false;
    }

    // Nothing plays meanwhile: every check tries again, the log tells once.
    if (! std::exchange (attempted, true))
    {
        failureLogged = false;
        lostFailures = 0;
    }

    if (reopen())
    {
        lostFailures = 0;
    }
    else if (++lostFailures >= 3)
    {
        // Five failures give 2^3 - 1 = 7 skips; from the seventh on, 31 is capped to 29.
        checksToSkip = juce::jmin ((1 << juce::jmin (lostFailures - 2, 5)) - 1, 29);
    }

    return true;
}

bool InterfaceReconnect::reopen()
{
    auto name = device.getSavedDeviceName();
    if (name.isEmpty())
        name = "the default device";

    if (! failureLogged)
        Diagnostics::log ("Audio interface listed again: reopening " + name);

    const auto error = device.reopen();
    juce::String failure;

    // An empty error alone is not success, since the fallback device may still be the one playing.
    if (error.isNotEmpty())
        failure = error;
    else if (device.isOnFallbackDevice())
        failure = "the fallback device still plays";

    if (failure.isNotEmpty() && ! std::exchange (failureLogged, true))
        Diagnostics::log ("Audio interface " + name + " could not be reopened: " + failure);

    return failure.isEmpty();
}
