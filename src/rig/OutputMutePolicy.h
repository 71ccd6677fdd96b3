#pragma once

// The output mute from the start-up on: the session's own mute, a guard while
// no input of the interface is known not to be a microphone, a fallback device
// that mutes until the saved interface is back, and the player's own mute,
// which overrides the others. A plain class: the main component reports what
// happened and applies isMuted() to the engine after each event; the session
// file stores mutedForSession(). Message thread only.
class OutputMutePolicy
{
public:
    // With a deferred start the output stays muted until startupFinished.
    explicit OutputMutePolicy (bool deferredStart) noexcept : starting (deferredStart) {}

    //==============================================================================
    // The session restore.
    // No session could be read: muted while a file exists (it is kept for the
    // player) and, without one, while no non-microphone input is known.
    void sessionUnreadable (bool sessionFileExists, bool hasNonMicrophoneInput) noexcept;
    // The session's mute stands; plug-ins that did not load keep it muted.
    void sessionRestored (bool sessionMuted, bool anyUnavailable, bool hasNonMicrophoneInput) noexcept;
    void safeModeEntered (bool sessionFileExists, bool hasNonMicrophoneInput) noexcept;
    // The deferred restore has begun: nothing plays until the rig is whole.
    void restoreBegun() noexcept                      { muted = true; }
    void startupFinished (bool onFallbackDevice, bool anyUnavailable) noexcept;

    //==============================================================================
    // A rig was loaded. Plug-ins that did not load mute the output until the
    // player unmutes it or a rig loads complete again: no guard or returning
    // interface unmutes it by itself. A complete rig lifts only that mute;
    // the player's own stays.
    void rigLoaded (bool anyUnavailable) noexcept;

    // After a change of the audio device manager.
    struct DeviceChange
    {
        bool guardReleased = false;   // a non-microphone input appeared: unmuted, the session is to be saved
        bool fellBack = false;        // now on a fallback device: muted
        bool returned = false;        // the saved interface is back: the player's mute restored
    };

    DeviceChange deviceChanged (bool onFallbackDevice, bool hasNonMicrophoneInput, bool hasSavedDeviceState) noexcept;

    // The player's OUTPUT button: no guard keeps the output muted any more;
    // on a fallback device the choice is kept for the interface's return.
    void playerSetMute (bool shouldBeMuted) noexcept;

    //==============================================================================
    bool isMuted() const noexcept                     { return muted; }
    // The player's own mute: neither a fallback device's nor a missing plug-in's.
    bool mutedForSession() const noexcept;
    bool isMutedForMissingPlugins() const noexcept    { return unavailableMute; }
    bool isOnFallbackDevice() const noexcept          { return onFallbackDevice; }
    bool isStarting() const noexcept                  { return starting; }

private:
    bool starting, restored = false;
    bool muted = true;   // as the engine starts
    bool keepMuted = true, microphoneGuard = false, onFallbackDevice = false, fallbackOverride = false,
         playerMute = false;
    // Muted because plug-ins did not load, over the mute the player had then.
    bool unavailableMute = false, mutedBeneath = false;

    void muteForMissingPlugins() noexcept;
};
