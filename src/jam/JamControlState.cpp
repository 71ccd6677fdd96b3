/*
 * Turns one reading of the looper, the metronome and the transport into plain values that the view
 * can show. read() samples the engine into locals first, so the many conditions further down
 * mostly work from the same snapshot, then fills in the buttons, the lock flags and at last the
 * status word. It takes its sources as const references and hands back a fresh struct, so it keeps
 * nothing from one refresh to the next. The small helpers only build text for it, except
 * kitNameOf(), which the kit menu shares so that menu and button show the same names.
 */
#include "jam/JamControlState.h"
#include "audio/Transport.h"
#include "controls/ShortcutManager.h"
#include "sources/JamState.h"
#include "sources/Metronome.h"
#include "sources/RiffRecorder.h"
#include "look/Palette.h"

using SM = ShortcutManager;

namespace
{
    // Gives an empty string when the action has no valid key, so a tooltip never ends in empty
    // brackets.
    juce::String keySuffix (int action)
    {
        const auto key = SM::getKey (action);
        return key.isValid() ? " (" + SM::describeKey (key) + ")" : juce::String();
    }

    // Only 1 takes the singular; 0 reads "0 BARS".
    juce::String barsText (int n)
    {
        return juce::String (n) + (n == 1 ? " BAR" : " BARS");
    }
}

// Kits 4 and 5 share one name, and the default catches kit 1 as well as a number outside 0 to 6,
// so the result is never empty.
juce::String JamControlState::kitNameOf (int kit)
{
    switch (kit)
    {
        case 0:  return "Synth Kit";
        case 2:  return "Acoustic Kit";
        case 3:  return "Metal Kit";
        case 4:
        case 5:  return "Modern Kit";
        case 6:  return "Hard Rock Kit";
        default: return "Rock Kit";
    }
}

JamControlState JamControlState::read (const RiffRecorder& engine, const Metronome& metronome,
                                       const Transport& transport, const Inputs& in)
{
    JamControlState s;
    const auto state = engine.getState();
    const auto looper = engine.isLooperMode();
    const auto two = engine.hasTwoParts();
    // A pending dub already counts as capturing: SONG REC turns into STOP REC and the set-up locks
    // before the overdub itself begins.
    const auto capturing = engine.isRecording() || engine.isOverdubbing() || engine.isDubPending();
    const auto playing = engine.isPlaying();
    const bool audio[2] { engine.partHasLoop (0), engine.partHasLoop (1) };
    const auto anyAudio = audio[0] || audio[1];
    const auto countInBars = metronome.getCountInBars();
    const auto target = engine.getRecordTargetPart();
    const auto waitingToDub = engine.isWaitingToDub();
    const auto playMode = engine.getPlayMode();

    s.kitName = kitNameOf (engine.getDrumKit());

    // SONG REC.
    if (capturing)
    {
        s.songRec.text = "STOP REC";
        s.songRec.icon = "stop";
        s.songRec.stateFill = Palette::recordRed;
        s.songRec.tooltip = "Stop recording (the take is kept)";
    }
    else
    {
        s.songRec.text = "SONG REC";
        s.songRec.icon = "rec";
        const auto song = two ? in.displayName[0] + " then " + in.displayName[1] + " back to back"
                              : "the " + in.displayName[0];
        // Audio in the second part counts only while there are two parts. With audio in Verse, two
        // parts and a one-bar count-in, this reads "Record the song: Verse then Chorus back to
        // back with count-in".
        s.songRec.tooltip = juce::String (audio[0] || (two && audio[1]) ? "Record the song: " : "Record ") + song
                          + (countInBars >= 1 ? " with count-in" : "");
    }

    s.songRec.tooltip = SM::withKeyHint (s.songRec.tooltip, SM::record);
    s.songRec.glow = true;
    s.songRec.glowColour = Palette::recordRed;

    for (int p = 0; p < 2; ++p)
    {
        // Ids are the style number plus one because a combo box reserves 0 for no selection: style
        // 0 becomes 1, style 180 becomes 181. JamDrumChoices::beatChosen() subtracts the one
        // again, and 1000 lies outside that range to mean drums off.
        s.beatId[p] = engine.isPartDrumsOn (p) ? engine.getPartStyle (p) + 1 : 1000;
        s.beatTitle[p] = engine.getPartBeatTitle (p);
        s.bars[p] = engine.getPartBars (p);
    }

    s.bpm = transport.getBpm();
    // Packs both numbers into one id, so 4/4 gives 404 and 6/8 gives 608. They stay distinct as
    // long as the denominator is below 100.
    s.timeSignatureId = transport.getNumerator() * 100 + transport.getDenominator();

    s.countIn.text = countInBars == 1 ? "1 BAR" : countInBars == 2 ? "2 BARS" : "OFF";
    s.countIn.toggled = s.countIn.glow = countInBars >= 1;

    s.loopSwitch.toggled = s.loopSwitch.glow = engine.isLooping();
    s.loopSwitch.tooltip = SM::withKeyHint ("Loop playback", SM::loop);

    s.loopLevelDb = engine.getLoopLevelDb();
    s.kitLevelDb = engine.getDrumLevelDb();

    // The loop buttons.
    for (int p = 0; p < 2; ++p)
    {
        const auto n = looper ? juce::String ("Loop ") + (p == 1 ? "B" : "A") : in.displayName[p];
        // The range test depends on the order of the JamState values: whatever lies from
        // countingIn to recording counts as recording, so a value inserted between them would
        // light REC too. Waiting to dub is left out because dubbingHere covers it.
        const auto recordingHere = ! waitingToDub && state >= JamState::countingIn && state <= JamState::recording
                                   && target == p;
        // A running overdub belongs to the active part, while one still waiting to start belongs
        // to the record target.
        const auto dubbingHere = (state == JamState::overdubbing && engine.getActivePart() == p)
                                 || (waitingToDub && target == p);
        const auto runningHere = playMode == p && (playing || capturing);
        auto& rec = s.rec[p];
        auto& play = s.playPart[p];

        // A part with audio offers DUB, but while a take is being recorded into it the button
        // keeps REC.
        const auto dubText = audio[p] && ! recordingHere;
        rec.text = dubText ? "DUB" : "REC";
        rec.icon = dubText ? "dub" : "rec";
        rec.glow = recordingHere || dubbingHere;
        rec.glowColour = recordingHere ? Palette::recordRed : Palette::orange;

        if (recordingHere || dubbingHere)
            rec.stateFill = rec.glowColour;

        juce::String recTip;

        // The order matters: what the part is doing now comes before what a press would start.
        // With looper mode off, Verse filled and Chorus empty, the second button reads "Chorus:
        // record (Verse plays first)".
        if (recordingHere)
            recTip = looper ? ": close the loop" : ": stop recording";
        else if (dubbingHere)
            recTip = ": end the overdub";
        else if (audio[p])
            recTip = ": overdub";
        else if (! looper && p == 1 && audio[0])
            recTip = ": record (" + in.displayName[0] + " plays first)";
        else
            recTip = looper ? ": record, press again to close the loop" : ": record";

        rec.tooltip = n + recTip + keySuffix (p == 0 ? SM::loopARec : SM::loopBRec);

        play.text = runningHere ? "STOP" : "PLAY";
        play.icon = runningHere ? "stop" : "play";
        // In looper mode an empty loop cannot be started, yet the button stays enabled while that
        // loop runs so that it can still be stopped.
        play.enabled = ! looper || audio[p] || runningHere;
        // Narrower than the STOP text: in looper mode a running part without audio shows STOP but
        // does not glow.
        play.glow = runningHere && (! looper || audio[p]);
        play.glowColour = Palette::green;
        play.tooltip = n + (runningHere ? ": stop" : looper ? ": play" : ": loop it")
                     + keySuffix (p == 0 ? SM::loopAPlay : SM::loopBPlay);

        auto& name = s.partName[p];
        name.text = in.displayName[p].toUpperCase();
        // Both names can be current at once, when one part plays while the other is the target of
        // the capture.
        name.current = ((playing || capturing) && engine.getPlayingPart() == p) || (capturing && target == p);
    }

    s.oneLoop.toggled = s.oneLoop.glow = ! two;
    s.twoLoops.toggled = s.twoLoops.glow = two;

    // Undo and the locks.
    s.undo.enabled = s.undo.glow = in.canUndo;
    s.undo.tooltip = SM::withKeyHint ("Undo the last recording or edit", SM::undoLoop);
    s.setupLocked = capturing;
    s.oneLoop.enabled = s.twoLoops.enabled = ! capturing;

    // PLAY and STOP.
    const auto emptyCountIn = ! anyAudio && (state == JamState::countingIn || state == JamState::waitingForSignal);
    // With both parts empty, a count-in or a wait for signal keeps PLAY lit and enabled even if
    // capturing is true, as PLAY then cancels the count-in instead of pausing.
    s.play.toggled = s.play.glow = (playing && ! capturing) || emptyCountIn;
    s.play.enabled = emptyCountIn || (! capturing && (engine.hasSomethingToPlay() || engine.isPaused()));
    s.play.tooltip = SM::withKeyHint (emptyCountIn ? "Stop and reset count-in" : "Pause / resume", SM::play);

    s.stop.enabled = capturing || playing || engine.isPaused() || engine.hasSomethingToPlay();
    // The small threshold treats a pause at the very start as being at the beginning already.
    // Paused a quarter of the way in, at 0.25, STOP offers the return instead.
    s.restartMode = engine.isPaused() && (engine.getLoopProgress (0) > 0.001f || engine.getLoopProgress (1) > 0.001f);
    s.stop.tooltip = SM::withKeyHint (s.restartMode ? "Return to the beginning"
                                                    : "Stop and return to the beginning of the loop", SM::stop);

    // The status word.
    const auto letterOf = [] (int part) { return juce::String (part == 1 ? "B" : "A"); };
    const auto pending = engine.getPendingPart();

    // The pending dub is tested before the state, so its countdown wins over the other words: part
    // 1 with two bars to go reads "DUB B IN 2 BARS".
    if (engine.isDubPending())
    {
        s.status = "DUB " + letterOf (pending) + " IN " + barsText (engine.barsUntilPending());
        s.statusColour = Palette::recordRed;
    }
    else if (state == JamState::countingIn)
    {
        s.status = "COUNT IN";
        s.statusColour = Palette::accent;
    }
    else if (state == JamState::waitingForSignal)
    {
        s.status = waitingToDub ? "WAIT DUB" : "WAIT";
        s.statusColour = waitingToDub ? Palette::orange : Palette::recordRed;
    }
    else if (state == JamState::recording && engine.isRecordNextPending())
    {
        // Has to come before the plain recording case, which would otherwise catch it and hide the
        // countdown.
        s.status = "REC " + letterOf (pending) + " IN " + barsText (engine.barsUntilPending());
        s.statusColour = Palette::accent;
    }
    else if (state == JamState::recording)
    {
        s.status = "REC " + letterOf (target);
        s.statusColour = Palette::recordRed;
    }
    else if (state == JamState::playing)
    {
        s.status = engine.isDrumsOnlyPlaying() ? "DRUMS" : "PLAYING";
        s.statusColour = Palette::accent;
    }
    else if (state == JamState::paused)
    {
        s.status = "PAUSED";
        s.statusColour = Palette::textPrimary;
    }
    else if (state == JamState::overdubbing)
    {
        s.status = "DUB";
        s.statusColour = Palette::recordRed;
    }
    else if (engine.hasUnsavedAudio())
    {
        // From here on no state above matched, and the words rank by urgency: unsaved audio hides
        // the preset notice, which in turn hides READY.
        s.status = "UNSAVED";
        s.statusColour = Palette::accent;
    }
    else if (in.otherPreset)
    {
        s.status = "OTHER PRESET";
        s.statusColour = Palette::yellow;
    }
    else if (anyAudio)
    {
        s.status = "READY";
        s.statusColour = Palette::textPrimary;
    }
    else
    {
        s.status = "IDLE";
        s.statusColour = Palette::textSecondary;
    }

    // Depends on the state alone, so a pending dub does not pulse by itself, while a count-in and
    // a wait for signal do.
    s.statusPulses = state == JamState::overdubbing || state == JamState::recording
                  || state == JamState::countingIn || state == JamState::waitingForSignal;
    return s;
}
