/*
 * Turns the looper's state into what one part shows. of() gathers the getters into flags, and
 * stateWord() and stateColour() then go by the first flag that fits, so the order of their tests
 * is the priority. frameColour() reads the looper itself and follows its own rules, so a frame can
 * differ from the flags.
 */
#include "jam/JamPartDisplay.h"
#include "sources/RiffRecorder.h"
#include "look/Palette.h"

namespace
{
    bool capturingState (int state) noexcept
    {
        return JamState::isAnyOf (state, { JamState::countingIn, JamState::waitingForSignal, JamState::recording });
    }
}

JamPartDisplay JamPartDisplay::of (const RiffRecorder& looper, int part)
{
    JamPartDisplay d;
    const int state = looper.getState();
    const bool sync = ! looper.isLooperMode();
    const bool target = looper.getRecordTargetPart() == part;
    const bool recordNext = looper.isRecordNextPending();

    d.looperMode = ! sync;
    d.hasLoop = looper.partHasLoop (part);
    d.waiting = looper.isWaitingForSignal();
    d.converting = looper.isConverting();
    d.countIn = sync && (looper.isCountingIn() || looper.isWaitingForSignal()) && target;
    d.recNext = sync && capturingState (state) && recordNext && target;
    // Count-in and record-next also count as recording, so they share its red. While the looper
    // waits to dub, the target part shows as overdub instead.
    d.recording = ! looper.isWaitingToDub()
                  && ((capturingState (state) && target && ! d.recNext) || d.countIn || d.recNext);
    d.overdub = (looper.isOverdubbing() && looper.getActivePart() == part) || (looper.isWaitingToDub() && target);
    // In looper mode a part without a loop doesn't show as playing; in sync it can.
    d.playing = ! (d.recording || d.overdub || (! looper.isPlaying() && ! recordNext))
                && looper.getPlayingPart() == part && (sync || d.hasLoop);
    return d;
}

juce::String JamPartDisplay::stateWord() const
{
    // The loop is converted to the device's new rate (a second or so).
    if (converting && hasLoop)  return "CONVERTING";
    // These two come before the recording test because recording can be set along with them: a
    // count-in with both flags reads "COUNT-IN", not "RECORDING".
    if (countIn)    return waiting ? "WAITING" : "COUNT-IN";
    if (recNext)    return "REC NEXT";
    if (recording)  return "RECORDING";
    if (overdub)    return "OVERDUB";
    if (playing)    return "PLAYING";
    return hasLoop ? "STOPPED" : "NO AUDIO YET";
}

juce::Colour JamPartDisplay::stateColour (juce::Colour partColour) const
{
    if (recording)  return Palette::recordRed;
    if (overdub)    return Palette::orange;
    if (playing)    return looperMode ? Palette::green : partColour;
    return juce::Colours::transparentBlack;
}

juce::Colour JamPartDisplay::frameColour (const RiffRecorder& looper, int part, juce::Colour partColour)
{
    const bool target = looper.getRecordTargetPart() == part;
    const bool recordNext = looper.isRecordNextPending();

    if (! looper.isWaitingToDub() && capturingState (looper.getState()) && ! recordNext && target)
        return Palette::recordRed;

    if ((looper.isOverdubbing() && looper.getActivePart() == part) || (looper.isWaitingToDub() && target))
        return Palette::orange;

    if (! looper.isPlaying() && ! recordNext)
        return juce::Colours::transparentBlack;

    // In play mode 2 with two parts, both parts pass the test below while the looper plays, not
    // just the playing one.
    const bool songOrder = looper.getPlayMode() == 2 && looper.hasTwoParts();

    if (! songOrder && looper.getPlayingPart() != part)
        return juce::Colours::transparentBlack;

    return partColour;
}
