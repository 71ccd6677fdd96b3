/*
 * Decides whether the output is muted by keeping several causes apart in flags and folding them
 * into one value, muted. The session calls settle keepMuted, the mute that outlasts the start;
 * startupFinished turns it into the running state, and from there rig loads, device changes and
 * the player's button adjust the flags. mutedBeneath and playerMute hold the choice covered by
 * missing plug-ins or a fallback device, so that it can come back later.
 */
#include "rig/OutputMutePolicy.h"

void OutputMutePolicy::sessionUnreadable (bool sessionFileExists, bool hasNonMicrophoneInput) noexcept
{
    microphoneGuard = ! sessionFileExists && ! hasNonMicrophoneInput;
    keepMuted = sessionFileExists || microphoneGuard;
    muted = keepMuted || starting;
}

void OutputMutePolicy::sessionRestored (bool sessionMuted, bool anyUnavailable, bool hasNonMicrophoneInput) noexcept
{
    unavailableMute = anyUnavailable;
    mutedBeneath = sessionMuted;
    keepMuted = anyUnavailable || sessionMuted;
    microphoneGuard = sessionMuted && ! anyUnavailable && ! hasNonMicrophoneInput;
    muted = starting || keepMuted;
}

void OutputMutePolicy::safeModeEntered (bool sessionFileExists, bool hasNonMicrophoneInput) noexcept
{
    microphoneGuard = keepMuted = ! sessionFileExists && ! hasNonMicrophoneInput;
    muted = keepMuted || starting;
}

void OutputMutePolicy::startupFinished (bool onFallback, bool anyUnavailable) noexcept
{
    starting = false;
    restored = true;

    if (anyUnavailable)
    {
        microphoneGuard = false;

        // After sessionRestored reported missing plug-ins, keepMuted is true because of them and
        // mutedBeneath already holds the session's own mute. An unmuted session with a missing
        // plug-in has keepMuted true and mutedBeneath false, which copying here would spoil.
        if (! unavailableMute)
            mutedBeneath = keepMuted;

        unavailableMute = true;
    }

    onFallbackDevice = onFallback;
    fallbackOverride = onFallback && ! anyUnavailable;
    playerMute = keepMuted;
    muted = keepMuted || onFallback || anyUnavailable;
}

void OutputMutePolicy::rigLoaded (bool anyUnavailable) noexcept
{
    if (anyUnavailable)
        muteForMissingPlugins();
    else if (unavailableMute && ! starting)
    {
        // The rig is whole again: back to the player's own mute, or to the
        // fallback device's while the saved interface is missing.
        unavailableMute = false;
        keepMuted = mutedBeneath;

        if (onFallbackDevice)
        {
            fallbackOverride = true;
            playerMute = mutedBeneath;
        }

        muted = mutedBeneath || onFallbackDevice;
    }

    if (starting)
        muted = true;
}

void OutputMutePolicy::muteForMissingPlugins() noexcept
{
    // During the start muted also covers the start itself, so keepMuted is the value to remember.
    if (! unavailableMute)
        mutedBeneath = starting ? keepMuted : mutedForSession();

    unavailableMute = true;
    microphoneGuard = fallbackOverride = false;
    muted = true;
}

bool OutputMutePolicy::mutedForSession() const noexcept
{
    if (unavailableMute)
        return mutedBeneath;

    // On a fallback device muted is the device's doing, so the remembered choice is reported.
    return fallbackOverride ? playerMute : muted;
}

OutputMutePolicy::DeviceChange OutputMutePolicy::deviceChanged (bool onFallback, bool hasNonMicrophoneInput,
                                                                 bool hasSavedDeviceState) noexcept
{
    DeviceChange change;

    if (microphoneGuard && ! starting && restored && hasNonMicrophoneInput)
    {
        microphoneGuard = keepMuted = false;
        muted = false;
        change.guardReleased = true;
    }

    if (starting || onFallback == onFallbackDevice)
        return change;

    onFallbackDevice = onFallback;

    if (onFallback)
    {
        // The player's own mute is the one from before the first fallback.
        if (! fallbackOverride)
            playerMute = muted;

        fallbackOverride = true;
        muted = true;
        change.fellBack = true;
    }
    else if (fallbackOverride)
    {
        fallbackOverride = false;

        // The interface is back without a non-microphone input, so the player's unmuted choice
        // waits behind the guard until such an input appears or the player decides.
        if (hasSavedDeviceState && ! hasNonMicrophoneInput && ! playerMute)
            microphoneGuard = true;

        muted = microphoneGuard || playerMute;
        change.returned = true;
    }

    return change;
}

void OutputMutePolicy::playerSetMute (bool shouldBeMuted) noexcept
{
    keepMuted = microphoneGuard = unavailableMute = false;

    if (fallbackOverride)
        playerMute = shouldBeMuted;
    else
        muted = shouldBeMuted;
}
