// The output mute from the restore to the player's own choice: each row is a
// start-up followed by device changes and clicks, with the mute expected after
// every step and what the session file would store.

#include "rig/OutputMutePolicy.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Policy = OutputMutePolicy;

// One event in a policy's life and the mute expected straight after it. Steps aren't independent:
// each acts on the state left by those before it, so inserting or moving one can change what the
// later rows should expect.
struct Step
{
    // Printed when the expectation after this step fails, so it should tell the step apart from
    // its neighbours in the same case.
    std::string what;
    // Takes the policy by reference because the step must change the very object the loop reads
    // afterwards. It holds either a named helper below or a captureless lambda for calls with
    // other arguments.
    std::function<void (Policy&)> apply;
    // The effective mute from isMuted(), not the player's own choice. The two differ on the
    // fallback device, where a step that unmutes still expects true.
    bool muted;
};

// Device states as the engine reports them.
void toFallback (Policy& p)           { p.deviceChanged (true, false, true); }
// The first argument clears the fallback state and the second reports an input that is not a
// microphone, so the return lifts the forced mute without arming the guard.
void backToSaved (Policy& p)          { p.deviceChanged (false, true, true); }
// Differs from backToSaved only in the second argument. With false there, the return stays muted
// even for a player who had unmuted, until a later change reports a line input.
void backToMicOnly (Policy& p)        { p.deviceChanged (false, false, true); }
// Passes the same values as backToSaved. Which event it amounts to depends on the policy's state:
// after a fallback it is the return, with the guard armed it is the release, otherwise the mute
// stays as it was.
void nonMicrophoneInput (Policy& p)   { p.deviceChanged (false, true, true); }
// The plain end of a start-up: not on the fallback device, no plug-in missing. Rows that need
// either condition call startupFinished themselves with that argument true.
void finish (Policy& p)               { p.startupFinished (false, false); }

// A whole scenario, run on a policy of its own so that no guard, fallback or missing plug-in mute
// leaks into the next row.
struct Case
{
    std::string name;
    // Handed to the constructor. With true the policy holds its mute until startupFinished, which
    // is why "session unmuted" still expects true. The safe mode row with a session uses false and
    // is unmuted at once, with no startupFinished call.
    bool deferred;
    std::vector<Step> steps;
};
}

// Drives the policy only through its public events and compares isMuted() after each one, so a
// failure points at the step where the mute first went wrong rather than at the end state.
TEST (OutputMutePolicyTest, TheMuteFollowsTheRestoreTheInterfaceAndThePlayer)
{
    // Several reasons can hold the mute together, and it ends only when the last is gone. In "a
    // whole rig on the fallback device", rigLoaded (true) mutes, the unplugging adds a second
    // reason, rigLoaded (false) removes the first and the output is still muted; backToSaved
    // removes the second and it plays.
    const Case cases[] = {
        { "an unmuted session plays once the start-up ends", true, {
            { "restore begun", [] (Policy& p) { p.restoreBegun(); }, true },
            { "session unmuted", [] (Policy& p) { p.sessionRestored (false, false, true); }, true },
            { "start-up over", finish, false } } },
        { "a muted session stays muted, without a guard when the input is no microphone", true, {
            { "session muted", [] (Policy& p) { p.sessionRestored (true, false, true); }, true },
            { "start-up over", finish, true },
            { "another device", nonMicrophoneInput, true } } },
        { "a muted session on microphone inputs unmutes when a real input appears", true, {
            { "session muted", [] (Policy& p) { p.sessionRestored (true, false, false); }, true },
            { "start-up over", finish, true },
            { "microphones only: the guard holds", [] (Policy& p) { p.deviceChanged (false, false, true); }, true },
            { "a line input", nonMicrophoneInput, false } } },
        { "the guard waits for the start-up to end", true, {
            { "no session, microphones", [] (Policy& p) { p.sessionUnreadable (false, false); }, true },
            { "a line input while starting", nonMicrophoneInput, true },
            { "start-up over", finish, true },
            { "the line input again", nonMicrophoneInput, false } } },
        { "an unreadable session file keeps the output muted", true, {
            { "file unreadable", [] (Policy& p) { p.sessionUnreadable (true, true); }, true },
            { "start-up over", finish, true },
            { "a line input", nonMicrophoneInput, true },
            { "the player unmutes", [] (Policy& p) { p.playerSetMute (false); }, false } } },
        { "unavailable plug-ins mute until the player unmutes", true, {
            { "session with a missing plug-in", [] (Policy& p) { p.sessionRestored (false, true, false); }, true },
            { "start-up over", [] (Policy& p) { p.startupFinished (false, true); }, true },
            { "a line input releases nothing", nonMicrophoneInput, true },
            { "the player unmutes", [] (Policy& p) { p.playerSetMute (false); }, false } } },
        { "a rig that loads complete lifts the missing plug-ins' mute", true, {
            { "session with a missing plug-in", [] (Policy& p) { p.sessionRestored (false, true, true); }, true },
            { "start-up over", [] (Policy& p) { p.startupFinished (false, true); }, true },
            { "another preset, also incomplete", [] (Policy& p) { p.rigLoaded (true); }, true },
            { "the plug-in is back", [] (Policy& p) { p.rigLoaded (false); }, false },
            { "a later complete load changes nothing", [] (Policy& p) { p.rigLoaded (false); }, false } } },
        { "a plug-in missing only at start-up is lifted the same way", true, {
            { "session unmuted", [] (Policy& p) { p.sessionRestored (false, false, true); }, true },
            { "a plug-in fails to load", [] (Policy& p) { p.startupFinished (false, true); }, true },
            { "a complete rig", [] (Policy& p) { p.rigLoaded (false); }, false } } },
        { "the player's own mute stays when the rig is whole again", true, {
            { "session muted", [] (Policy& p) { p.sessionRestored (true, false, true); }, true },
            { "start-up over", finish, true },
            { "a preset with a missing plug-in", [] (Policy& p) { p.rigLoaded (true); }, true },
            { "the plug-in is back", [] (Policy& p) { p.rigLoaded (false); }, true } } },
        { "a whole rig on the fallback device waits for the interface", true, {
            { "session unmuted", [] (Policy& p) { p.sessionRestored (false, false, true); }, true },
            { "start-up over", finish, false },
            { "a preset with a missing plug-in", [] (Policy& p) { p.rigLoaded (true); }, true },
            { "interface unplugged", toFallback, true },
            { "the plug-in is back", [] (Policy& p) { p.rigLoaded (false); }, true },
            { "interface back", backToSaved, false } } },
        { "a rig load with missing plug-ins ends the guard", true, {
            { "session muted, microphones", [] (Policy& p) { p.sessionRestored (true, false, false); }, true },
            { "start-up over", finish, true },
            { "a preset with a missing plug-in", [] (Policy& p) { p.rigLoaded (true); }, true },
            { "a line input", nonMicrophoneInput, true } } },
        { "a complete rig load leaves the mute alone after the start-up", true, {
            { "session unmuted", [] (Policy& p) { p.sessionRestored (false, false, true); }, true },
            { "start-up over", finish, false },
            { "a preset loads", [] (Policy& p) { p.rigLoaded (false); }, false } } },
        { "the interface going and coming back restores the player's mute", true, {
            { "session unmuted", [] (Policy& p) { p.sessionRestored (false, false, true); }, true },
            { "start-up over", finish, false },
            { "interface unplugged", toFallback, true },
            { "the player mutes meanwhile", [] (Policy& p) { p.playerSetMute (true); }, true },
            { "the player unmutes meanwhile", [] (Policy& p) { p.playerSetMute (false); }, true },
            { "interface back", backToSaved, false } } },
        { "an interface back with only microphone inputs stays guarded", true, {
            { "session unmuted", [] (Policy& p) { p.sessionRestored (false, false, true); }, true },
            { "start-up over", finish, false },
            { "interface unplugged", toFallback, true },
            { "back, microphones only", backToMicOnly, true },
            { "then a line input", nonMicrophoneInput, false } } },
        { "starting on a fallback device keeps the session's mute for the interface's return", true, {
            { "session unmuted", [] (Policy& p) { p.sessionRestored (false, false, true); }, true },
            { "start-up on the fallback", [] (Policy& p) { p.startupFinished (true, false); }, true },
            { "interface back", backToSaved, false } } },
        { "safe mode without a session or line input is guarded", true, {
            { "safe mode", [] (Policy& p) { p.safeModeEntered (false, false); }, true },
            { "start-up over", finish, true },
            { "a line input", nonMicrophoneInput, false } } },
        { "safe mode with a session keeps what the player had", false, {
            { "safe mode", [] (Policy& p) { p.safeModeEntered (true, false); }, false } } },
    };

    for (const auto& c : cases)
    {
        // Adds the case name to failures from the shared expectations below, which would otherwise
        // all report the same source line.
        SCOPED_TRACE (c.name);
        Policy policy (c.deferred);
        EXPECT_TRUE (policy.isMuted());   // as the engine starts

        for (const auto& step : c.steps)
        {
            step.apply (policy);
            // EXPECT lets the remaining steps run after a mismatch. As they build on the same
            // policy, later failures in a case may only follow from the first.
            EXPECT_EQ (policy.isMuted(), step.muted) << step.what;
        }
    }
}

// Checks what the table can't: the flags deviceChanged returns, which mark a transition and not a
// state, and mutedForSession(), which may differ from isMuted().
TEST (OutputMutePolicyTest, DeviceChangesSayWhatHappenedAndTheSessionKeepsThePlayersMute)
{
    Policy p (true);
    // Muted with no line input, which arms the guard; with true as the last argument there would
    // be nothing to release below.
    p.sessionRestored (true, false, false);
    p.startupFinished (false, false);

    // A line input releases the guard once.
    auto change = p.deviceChanged (false, true, true);
    EXPECT_TRUE (change.guardReleased);
    EXPECT_FALSE (change.fellBack || change.returned);
    // The same call repeated: the guard is already gone, so the flag must not be raised twice.
    EXPECT_FALSE (p.deviceChanged (false, true, true).guardReleased);

    // On the fallback device the session stores the player's mute, not the forced one.
    p.playerSetMute (false);
    change = p.deviceChanged (true, false, true);
    EXPECT_TRUE (change.fellBack);
    EXPECT_TRUE (p.isOnFallbackDevice());
    EXPECT_TRUE (p.isMuted());
    // Here isMuted() is true and mutedForSession() false. Saving the forced mute instead would
    // bring the next session up muted although the player had unmuted.
    EXPECT_FALSE (p.mutedForSession());

    // Staying on it reports nothing new; coming back reports the return once.
    EXPECT_FALSE (p.deviceChanged (true, false, true).fellBack);
    change = p.deviceChanged (false, true, true);
    EXPECT_TRUE (change.returned);
    EXPECT_FALSE (p.deviceChanged (false, true, true).returned);
    EXPECT_FALSE (p.isMuted());
    // Off the fallback device, with no guard or missing plug-in, nothing is forced and both values
    // are the player's own, here false.
    EXPECT_EQ (p.mutedForSession(), p.isMuted());

    // During a deferred start no device change counts.
    Policy starting (true);
    change = starting.deviceChanged (true, false, true);
    EXPECT_FALSE (change.fellBack || change.returned || change.guardReleased);
    // The ignored change isn't remembered either. A start-up that ends on the fallback device is
    // made known through the first argument of startupFinished.
    EXPECT_FALSE (starting.isOnFallbackDevice());
}

// Follows the stored value across a simulated restart, then separates the player's mute from the
// one a missing plug-in forces.
TEST (OutputMutePolicyTest, TheSessionStoresThePlayersMuteNotTheMissingPluginsOne)
{
    // Stored unmuted: once the plug-in is installed again the next start plays.
    Policy p (true);
    p.sessionRestored (false, true, true);
    p.startupFinished (false, true);
    EXPECT_TRUE (p.isMuted());
    EXPECT_TRUE (p.isMutedForMissingPlugins());
    EXPECT_FALSE (p.mutedForSession());

    Policy next (true);
    // Feeds the value the first policy would save into a second one, now with the plug-in present.
    // The stored false is what lets the output play after startupFinished.
    next.sessionRestored (p.mutedForSession(), false, true);
    next.startupFinished (false, false);
    EXPECT_FALSE (next.isMuted());

    // A player who muted before the plug-in went missing stays muted.
    Policy muted (false);
    muted.startupFinished (false, false);
    // Must come before rigLoaded (true), so that the player's mute exists when the missing plug-in
    // adds its own and mutedForSession() has to keep it.
    muted.playerSetMute (true);
    muted.rigLoaded (true);
    EXPECT_TRUE (muted.mutedForSession());

    // The player's click ends the missing plug-ins' mute.
    p.playerSetMute (false);
    EXPECT_FALSE (p.isMuted());
    EXPECT_FALSE (p.isMutedForMissingPlugins());
    // A complete load after the click has no missing plug-in mute left to lift, and must not bring
    // back an earlier mute.
    p.rigLoaded (false);
    EXPECT_FALSE (p.isMuted());
}
