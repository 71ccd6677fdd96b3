/*
 * Turns button and key presses into engine commands by reading the engine's state afresh, so one
 * press can start, end, play or cancel depending on what runs. The recording paths set play mode,
 * active part and arms first and then end in recordOrDub(), which picks a new take or an overdub.
 * The commands don't add a take to the undo history: trackCapture() does, by comparing
 * isCapturing() with its last run, so it has to run both during a capture and after it.
 * userStopped and clickStartedByJam carry over to it what the commands did.
 */
#include "jam/JamLooperActions.h"
#include "controls/ShortcutManager.h"
#include "sources/JamState.h"
#include "sources/Metronome.h"
#include "sources/RiffRecorder.h"
#include "look/Palette.h"

using SM = ShortcutManager;

JamLooperActions::JamLooperActions (RiffRecorder& e, Metronome& m) : engine (e), metronome (m)
{
}

//==============================================================================
bool JamLooperActions::isCapturing() const
{
    // A dub that is only pending counts as capturing, so undo, clear and copy are already refused
    // before it starts.
    return engine.isRecording() || engine.isOverdubbing() || engine.isDubPending();
}

bool JamLooperActions::isJamRunning() const
{
    return isCapturing() || engine.isPlaying();
}

void JamLooperActions::say (const juce::String& text, std::optional<juce::Colour> colour)
{
    if (status != nullptr)
        status (text, colour);
}

void JamLooperActions::runRefresh()
{
    if (refresh != nullptr)
        refresh();
}

void JamLooperActions::runRefreshControls()
{
    if (refreshControls != nullptr)
        refreshControls();
}

juce::String JamLooperActions::labelOf (int part) const
{
    if (partLabel != nullptr)
        return partLabel (part);

    return juce::String ("Loop ") + (part == 1 ? "B" : "A");
}

//==============================================================================
void JamLooperActions::switchClickOff()
{
    // A click the player switched on leaves the flag false and is not touched here.
    if (! clickStartedByJam)
        return;

    // Dropped before the hook runs, so a refresh that comes back here finds nothing left to do.
    clickStartedByJam = false;

    if (metronome.isPlaying())
    {
        metronome.setPlaying (false, false);

        if (metronomeChanged != nullptr)
            metronomeChanged();
    }
}

void JamLooperActions::startClickForCountIn()
{
    // The jam claims the click only if it was silent before; otherwise switchClickOff() would
    // later end the player's own click.
    if (engine.isCountingIn() && ! metronome.isPlaying())
    {
        metronome.setPlaying (true, false);
        clickStartedByJam = true;

        if (metronomeChanged != nullptr)
            metronomeChanged();
    }
}

// Ends a capture by hand. The flag has to be set before the refresh, because trackCapture() reads
// it to tell this from a take that ended by itself and would otherwise start playback.
void JamLooperActions::userStop()
{
    userStopped = true;
    engine.stop();
    switchClickOff();
    runRefreshControls();
    metronome.restart();
}

// Makes the arms follow the play mode, which in looper mode names the one selected loop. The arms
// are written only where they differ, so repeated calls from a refresh send the engine nothing
// new.
void JamLooperActions::alignArmsWithSelectedLoop()
{
    if (! engine.isLooperMode())
        return;

    const auto two = engine.hasTwoParts();

    // Mode 2 plays both parts and so selects no single loop; looper mode falls back to loop A.
    if (two && engine.getPlayMode() == 2)
    {
        engine.setPlayMode (0);
        engine.setActivePart (0);
    }

    const auto armB = two && engine.getPlayMode() == 1;

    if (engine.isPartArmed (0) != ! armB)
        engine.setPartArmed (0, ! armB);

    if (engine.isPartArmed (1) != armB)
        engine.setPartArmed (1, armB);
}

// Tells whether what is armed can also be heard in the current play mode: 0 is A, 1 is B, 2 both.
// Part B counts only while there are two parts.
bool JamLooperActions::canRecordArmed() const
{
    const auto two = engine.hasTwoParts();
    const auto armedA = engine.isPartArmed (0);
    const auto armedB = two && engine.isPartArmed (1);
    const auto audioA = engine.partHasLoop (0);
    const auto audioB = two && engine.partHasLoop (1);
    const auto mode = engine.getPlayMode();

    // With no audio there is nothing to match, so one armed part is enough whatever the mode.
    if (! audioA && ! audioB)
        return armedA || armedB;

    // Both armed needs mode 2. With A alone armed, modes 0 and 2 pass, and mode 1 fails because
    // only B would sound.
    if (armedA && armedB)
        return mode == 2;

    if (armedA)
        return mode == 0 || mode == 2;

    if (armedB)
        return two && (mode == 1 || mode == 2);

    // Nothing is armed: a part that has audio and sounds in this mode will do.
    return (audioA && (mode == 0 || mode == 2)) || (audioB && (mode == 1 || mode == 2));
}

//==============================================================================
void JamLooperActions::recordOrDub()
{
    // In looper mode repeated presses go round: an empty loop records, the next press plays it,
    // and one during playback overdubs. In song mode a press during a capture stops instead. The
    // branches run from the most passing state to the most settled, and the first match wins.
    const auto looper = engine.isLooperMode();
    alignArmsWithSelectedLoop();

    // A take that hasn't begun is called off, not started early.
    if (engine.isCountingIn() || engine.isWaitingForSignal())
    {
        userStop();
    }
    else if (looper && (engine.getState() == JamState::idle || engine.isPaused())
             && engine.partHasLoop (engine.getActivePart()))
    {
        engine.play();
        runRefreshControls();
    }
    else if (engine.isRecording() || engine.isOverdubbing())
    {
        // Looper mode goes on through togglePlay() so that the loop isn't stopped by hand; song
        // mode ends the take and sets userStopped.
        if (looper)
            engine.togglePlay();
        else
            userStop();

        runRefresh();
    }
    else if (engine.isDubPending())
    {
        userStop();
        runRefresh();
    }
    else if (canRecordArmed())
    {
        // Set before record() or dub(), which begin the count-in; looper mode has none.
        engine.setCountInBars (looper ? 0 : metronome.getCountInBars());

        const auto two = engine.hasTwoParts();
        const auto active = engine.getActivePart();
        const auto activeHasAudio = engine.partHasLoop (active);
        const auto audioA = engine.partHasLoop (0);
        const auto audioB = two && engine.partHasLoop (1);
        const auto mode = engine.getPlayMode();
        const auto armedA = engine.isPartArmed (0);
        const auto armedB = two && engine.isPartArmed (1);
        bool newTake;

        // Both armed with audio in just one part: the active part decides. This has to come before
        // the next test, which also matches that state. With audio in A only and A active, the
        // result is an overdub, not a new take.
        if (armedA && armedB && mode == 2 && audioA != audioB)
            newTake = ! activeHasAudio;
        else if (mode == 2 && ((armedB && audioA && ! audioB) || (armedA && audioB && ! audioA)))
            newTake = true;
        else
            newTake = ! activeHasAudio;

        if (newTake)
            engine.record();
        else
            engine.dub();

        // Comes after record() or dub(), since isCountingIn() can only be true once one of them
        // has run.
        startClickForCountIn();
        runRefreshControls();
    }
    else
    {
        say ("MATCH PLAY + ARM", Palette::textSecondary);
    }
}

// One-button recording for song mode: arms all the parts there are, selects them for playback and
// makes A active, so that canRecordArmed() holds. A alone with audio then gets an overdub, as
// recordOrDub() lets the active part decide.
void JamLooperActions::songRecord()
{
    if (engine.isLooperMode())
        return;

    // During a capture the press must end it, so the arms and the mode stay as they are.
    if (isCapturing())
    {
        recordOrDub();
        runRefresh();
        return;
    }

    const auto two = engine.hasTwoParts();
    engine.setPartArmed (0, true);
    engine.setPartArmed (1, two);
    engine.setPlayMode (two ? 2 : 0);
    engine.setActivePart (0);
    recordOrDub();
    runRefresh();
}

void JamLooperActions::record()
{
    if (engine.isLooperMode())
        recordOrDub();
    else
        songRecord();
}

void JamLooperActions::playPause()
{
    // From idle, song mode with two parts starts both together, whichever track was selected last.
    if (! engine.isLooperMode() && engine.hasTwoParts() && engine.getState() == JamState::idle)
        engine.setPlayMode (2);

    // recordOrDub() calls off a count-in or a wait for signal, so play acts as cancel here.
    if (engine.isWaitingForSignal() || engine.isCountingIn())
    {
        recordOrDub();
        return;
    }

    if (engine.isRecording() || engine.isOverdubbing() || engine.isPlaying() || engine.isPaused()
        || engine.isDubPending())
        engine.togglePlay();
    else
        engine.play();

    // A capture that still runs after the toggle keeps its click.
    if (! (engine.isRecording() || engine.isOverdubbing()))
        switchClickOff();

    runRefreshControls();
}

void JamLooperActions::stop()
{
    // Set before the engine stops and the hooks run, so trackCapture() doesn't start playback
    // again after this stop.
    userStopped = true;
    engine.stop();
    switchClickOff();
    runRefreshControls();
    metronome.restart();
    runRefresh();
}

void JamLooperActions::toggleLoop()
{
    engine.setLooping (! engine.isLooping());
    runRefreshControls();
}

// Selects one loop for both playback and recording. It runs no refresh, so callers do that once
// they have finished.
void JamLooperActions::selectLoop (int part)
{
    // A capture belongs to the loop being left. It ends as a stop by hand, which keeps
    // trackCapture() from starting playback on its own.
    if (isCapturing())
    {
        userStopped = true;
        engine.stop();
    }

    engine.setPlayMode (part);
    engine.setActivePart (part);
}

void JamLooperActions::pressLoopButton (int part)
{
    if (part == 1 && ! engine.hasTwoParts())
        return;

    // On the selected loop a press records if it is empty, moves a capture on, overdubs while it
    // plays, and otherwise just plays it.
    if (engine.getPlayMode() == part)
    {
        if (! engine.partHasLoop (part) || isCapturing() || engine.isPlaying())
            recordOrDub();
        else
            engine.play();
    }
    else
    {
        // The first press on the other loop never overdubs it: after the switch an empty loop
        // records and a filled one plays.
        selectLoop (part);

        if (! engine.partHasLoop (part))
            recordOrDub();
        else if (! engine.isPlaying())
            engine.play();
    }

    runRefresh();
}

void JamLooperActions::loopRecordDub (int part)
{
    // Part 1 is loop B, which can't be used while there is only one loop.
    if (part == 1 && ! engine.hasTwoParts())
        return;

    if (engine.isLooperMode())
    {
        if (engine.getPlayMode() != part)
            selectLoop (part);

        // Without this start, recordOrDub() would take a filled loop that is idle or paused as a
        // request to play, and no overdub would begin.
        if (! isCapturing() && engine.partHasLoop (part) && ! engine.isPlaying())
            engine.play();

        recordOrDub();
        runRefresh();
        return;
    }

    // Read before cancelPending(), since the test further down still needs to know which part was
    // waiting.
    const auto pendingPart = engine.getPendingPart();

    if ((engine.isDubPending() || pendingPart >= 0) && engine.cancelPending())
    {
        // Pressing the waiting part again only cancels it. Pressing the other part during playback
        // cancels too, but then goes on to that part: with A waiting and B pressed, B is tried
        // next.
        if (pendingPart == part || ! engine.isPlaying())
        {
            runRefresh();
            return;
        }
    }
    else if (isCapturing())
    {
        recordOrDub();
        runRefresh();
        return;
    }

    // Joining the running playback is tried first; only if the engine refuses are arms, mode and
    // active part set up for a fresh start.
    if (! engine.recordPartWhilePlaying (part))
    {
        engine.setPartArmed (0, part == 0);
        engine.setPartArmed (1, part == 1);
        // A first take of B may have A playing under it. Mode 2 with only B armed then passes
        // canRecordArmed() and makes recordOrDub() choose a new take.
        const auto leadA = part == 1 && leadIn && engine.partHasLoop (0) && ! engine.partHasLoop (1);
        engine.setPlayMode (leadA ? 2 : part);
        engine.setActivePart (part);
        recordOrDub();
    }

    runRefresh();
}

void JamLooperActions::loopPlayStop (int part)
{
    if (part == 1 && ! engine.hasTwoParts())
        return;

    if (! engine.isLooperMode())
    {
        // In song mode a press stops any capture, even one of the other part, but stops playback
        // only if this part alone is selected.
        if (isCapturing() || (engine.getPlayMode() == part && engine.isPlaying()))
        {
            stop();
            return;
        }

        engine.setPlayMode (part);
        engine.setActivePart (part);

        if (! engine.isPlaying())
            engine.play();

        runRefresh();
        return;
    }

    // In looper mode a press on the other loop switches to it; only a press on the selected loop
    // stops.
    if (engine.getPlayMode() != part)
    {
        selectLoop (part);
    }
    else if (engine.isPlaying() || isCapturing())
    {
        stop();
        return;
    }

    // An empty loop is selected but not played.
    if (engine.partHasLoop (part) && ! engine.isPlaying())
        engine.play();

    runRefresh();
}

void JamLooperActions::selectTrack (int track)
{
    if (engine.isLooperMode())
    {
        // Looper mode has no A+B, so track 2 does nothing there.
        if (track == 0 || track == 1)
            pressLoopButton (track);

        return;
    }

    // Track 2 changes only what plays; the active part stays as it was.
    if (track == 2)
    {
        engine.setPlayMode (2);
    }
    else
    {
        engine.setPlayMode (track);
        engine.setActivePart (track);
    }

    runRefreshControls();
}

bool JamLooperActions::seek (int part, double fraction)
{
    if (! engine.partHasLoop (part))
        return false;

    // The upper limit lies just under 1, so the position stays short of the loop's end.
    engine.seek (part, juce::jlimit (0.0, 0.9999, fraction));
    runRefresh();
    return true;
}

//==============================================================================
bool JamLooperActions::performLooperAction (int action)
{
    // True means that the action was dealt with, even where it had no effect, as here or for part
    // B when there is only one part.
    if (jamManagerOpen)
        return true;

    const auto two = engine.hasTwoParts();
    const auto anyAudio = engine.partHasLoop (0) || engine.partHasLoop (1);

    switch (action)
    {
        case SM::undoLoop:
            if (canUndo())
                undo();
            return true;

        case SM::clearLoop:
            if (anyAudio && ! isCapturing())
                clearAllLoops();
            return true;

        case SM::switchLoopTrack:
        {
            if (! two)
                return true;

            // From A+B this goes to B, since only mode 1 leads back to A.
            const auto target = engine.getPlayMode() == 1 ? 0 : 1;
            const auto letter = juce::String (target == 1 ? "B" : "A");

            if (engine.isLooperMode())
            {
                // Read before selectLoop(), which stops a capture and would make a running jam
                // look idle.
                const auto wasRunning = isCapturing() || engine.isPlaying();
                selectLoop (target);

                if (wasRunning && engine.partHasLoop (target) && ! engine.isPlaying())
                    engine.play();

                say ("LOOP " + letter);
                runRefresh();
            }
            else
            {
                engine.setPlayMode (target);
                engine.setActivePart (target);
                // Song mode has no automatic arming, so the arms move here to keep record on the
                // track that is heard.
                engine.setPartArmed (target, true);
                engine.setPartArmed (1 - target, false);
                say ("TRACK " + letter);
                runRefreshControls();
            }

            return true;
        }

        case SM::loopTrackA:
        case SM::loopTrackB:
        case SM::loopTrackAB:
            // The subtraction gives tracks 0, 1 and 2, so the three action ids must stay
            // consecutive in the order A, B, A+B.
            if (two && isTrackSelectionEnabled() && ! (action == SM::loopTrackAB && engine.isLooperMode()))
                selectTrack (action - SM::loopTrackA);
            return true;

        case SM::loopARec:  loopRecordDub (0); return true;
        case SM::loopBRec:  loopRecordDub (1); return true;
        case SM::loopAPlay: loopPlayStop (0); return true;
        case SM::loopBPlay: loopPlayStop (1); return true;

        case SM::saveTake:
            if (anyAudio && ! isCapturing() && exportLoops != nullptr)
                exportLoops();
            return true;

        default:
            return false;
    }
}

//==============================================================================
bool JamLooperActions::canUndo() const
{
    // An overdub entry in the history can be outdated, so only the engine can say whether a dub
    // can still be undone; a snapshot entry carries its own data.
    return ! isCapturing() && (engine.canUndoDub() || undoHistory.hasSnapshotEntry());
}

// Takes back the newest step that still can be. The loop goes on past outdated overdub entries
// until one step is undone or nothing is left.
bool JamLooperActions::undo()
{
    if (isCapturing())
        return false;

    for (;;)
    {
        // The engine may still hold a dub that the history has no entry for.
        if (undoHistory.isEmpty())
        {
            if (! engine.canUndoDub())
                return false;

            engine.undoDub();
            runRefresh();
            return true;
        }

        auto e = undoHistory.popNewest();

        if (e.isOverdub)
        {
            // The engine no longer has this overdub, so the entry is dropped and the next older
            // one tried.
            if (! engine.canUndoDub())
                continue;

            engine.undoDub();
            say ("Undid overdub", Palette::textSecondary);
            break;
        }

        if (engine.isPlaying())
            stop();

        juce::StringArray labels;

        for (auto& s : e.snapshots)
        {
            // A part that was empty is emptied again and gets its old bar count back; this is how
            // a first take is undone.
            if (s.hadAudio)
            {
                engine.replacePartAudio (s.part, s.left.get(), s.right.get(), s.length, s.bars);
            }
            else
            {
                engine.clearPart (s.part);
                engine.setPartBars (s.part, s.bars);
            }

            labels.add (labelOf (s.part));
        }

        say ("Undid " + labels.joinIntoString (" and "), Palette::textSecondary);
        break;
    }

    runRefreshControls();
    runRefresh();

    if (updateBarLayout != nullptr)
        updateBarLayout();

    return true;
}

void JamLooperActions::clearAllLoops()
{
    if (isCapturing())
        return;

    // Kept so that a press by mistake can be taken back, loops and bars.
    JamUndoHistory::UndoEntry e;

    // Both parts are noted, even an empty one, so that its bars come back too. This has to happen
    // before clearAll() removes the audio.
    for (int part = 0; part < 2; ++part)
        e.snapshots.push_back (JamUndoHistory::snapshotOf (engine, part));

    const auto hadAudio = e.snapshots[0].hadAudio || e.snapshots[1].hadAudio;

    // If the engine refuses, the history and the take under way stay untouched.
    if (! engine.clearAll())
        return;

    pendingTake.clear();

    if (hadAudio)
    {
        undoHistory.push (std::move (e));
        clearedAll = true;
        // Read after the clear, so that only later changes to the audio end clearedSinceSave().
        clearedGeneration = engine.getAudioGeneration();
    }

    runRefreshControls();
    runRefresh();

    if (updateBarLayout != nullptr)
        updateBarLayout();

    say ("Cleared", Palette::textSecondary);
}

bool JamLooperActions::clearedSinceSave() const
{
    return clearedAll && engine.getAudioGeneration() == clearedGeneration;
}

void JamLooperActions::confirmClearAllLoops()
{
    // With nothing to lose, or no way to ask, it clears at once.
    if (! engine.hasUnsavedAudio() || confirm == nullptr)
    {
        clearAllLoops();
        return;
    }

    confirm ("Clear all loops",
             engine.isLooperMode() ? "Loop A and B hold audio that isn't saved." : "The loops hold audio that isn't saved.",
             [this] { clearAllLoops(); });
}

void JamLooperActions::confirmClearPart (int part)
{
    if (isCapturing() || ! engine.partHasLoop (part))
        return;

    // clearPart() makes the same checks again, as a capture may have begun or the loop may have
    // gone while the question was open.
    if (engine.hasUnsavedAudio() && confirm != nullptr)
        confirm ("Clear " + labelOf (part), "This loop holds audio that isn't saved.", [this, part] { clearPart (part); });
    else
        clearPart (part);
}

void JamLooperActions::clearPart (int part)
{
    if (isCapturing() || ! engine.partHasLoop (part))
        return;

    JamUndoHistory::UndoEntry e;
    e.snapshots.push_back (JamUndoHistory::snapshotOf (engine, part));

    if (! engine.clearPart (part))
        return;

    undoHistory.push (std::move (e));
    runRefreshControls();
    runRefresh();
    say ("Cleared " + labelOf (part));
}

bool JamLooperActions::copyPart (int from, int to)
{
    if (isCapturing() || from == to || ! engine.partHasLoop (from))
        return false;

    // The source is copied out before anything changes, so a failure here leaves playback, parts
    // and history as they were.
    juce::HeapBlock<float> left, right;
    int length = 0, bars = 1;

    if (! engine.copyPartAudio (from, left, right, length, bars) || length <= 0)
        return false;

    if (engine.isPlaying())
        stop();

    // Part B has to exist before its snapshot is taken and audio is put into it.
    if (to == 1 && ! engine.hasTwoParts() && setTwoLoops != nullptr)
        setTwoLoops (true);

    JamUndoHistory::UndoEntry e;
    // Taken before the audio is replaced, since it holds what the copy overwrites; if the engine
    // then refuses, the entry is removed again.
    e.snapshots.push_back (JamUndoHistory::snapshotOf (engine, to));
    undoHistory.push (std::move (e));

    if (! engine.replacePartAudio (to, left.get(), right.get(), length, bars))
    {
        undoHistory.removeNewest();
        say ("Could not copy " + labelOf (from));
        return false;
    }

    runRefreshControls();
    runRefresh();

    if (updateBarLayout != nullptr)
        updateBarLayout();

    say ("Copied " + labelOf (from) + " to " + labelOf (to));
    return true;
}

void JamLooperActions::resetJamState()
{
    undoHistory.clear();
    pendingTake.clear();
    // Otherwise the next trackCapture() could see the old jam's capture end and add an undo entry
    // to the new one.
    wasCapturing = false;
    clearedAll = false;

    if (onJamStateReset != nullptr)
        onJamStateReset();
}

//==============================================================================
void JamLooperActions::trackCapture()
{
    const auto capturing = isCapturing();

    // At the start only the empty parts are noted, with their bars, as there is no audio to keep.
    // With a loop in A and none in B, just B is noted.
    if (capturing && ! wasCapturing)
    {
        pendingTake.clear();

        for (int part = 0; part < 2; ++part)
        {
            if (engine.partHasLoop (part))
                continue;

            JamUndoHistory::PartSnapshot s;
            s.part = part;
            s.bars = engine.getPartBars (part);
            pendingTake.push_back (std::move (s));
        }
    }
    else if (! capturing && wasCapturing)
    {
        JamUndoHistory::UndoEntry e;

        // Only parts that now have a loop were really recorded; a take that was called off leaves
        // no entry.
        for (auto& s : pendingTake)
            if (engine.partHasLoop (s.part))
                e.snapshots.push_back (std::move (s));

        pendingTake.clear();

        if (! e.snapshots.empty())
            undoHistory.push (std::move (e));

        // Pushed after the take's entry, so undo() meets the overdub first.
        if (engine.canUndoDub())
        {
            JamUndoHistory::UndoEntry dub;
            dub.isOverdub = true;
            undoHistory.push (std::move (dub));
        }

        switchClickOff();

        // Only a take that ended by itself goes on to playback; a stop by hand or a pause stays as
        // it is.
        if (! userStopped && engine.hasSomethingToPlay() && ! engine.isPlaying() && ! engine.isPaused())
            engine.play();
    }

    // Cleared on every run, so a stop by hand counts for one run only.
    userStopped = false;
    wasCapturing = capturing;

    // The click the jam started goes once the count-in is over.
    if (clickStartedByJam && ! engine.isCountingIn())
        switchClickOff();
}
