/*
 * Carries the looper's state to the controls in one pass: the actions catch up first, then
 * JamControlState::read() takes the snapshot, and the header, transport bar, drum controls and
 * parts are set from it. On the way it also writes back to the engine and the metronome, for the
 * count-in and for the click that follows the jam. The last state, notice and running flag are
 * remembered so that changes are reported once and not on every refresh.
 */
#include "jam/JamControlsRefresh.h"
#include "jam/JamControlLook.h"
#include "jam/JamControlState.h"
#include "jam/JamDrumControls.h"
#include "jam/JamHeaderControls.h"
#include "jam/JamLooperActions.h"
#include "jam/JamPartControls.h"
#include "jam/JamTransportControls.h"
#include "jam/JamViewLayout.h"
#include "sources/Metronome.h"
#include "sources/RiffRecorder.h"
#include "ui/StrumhallLookAndFeel.h"

JamControlsRefresh::JamControlsRefresh (Controls controls, RiffRecorder& e, Metronome& m, Transport& t)
    : c (controls), engine (e), metronome (m), transport (t)
{
}

// Only currentJamName, linkedPresetNotice and tempoChanged are tested for being unset here, so the
// other hooks have to be set before the first call.
void JamControlsRefresh::refresh()
{
    // Both run before read(), so the state shown is the one they leave behind.
    c.actions.alignArmsWithSelectedLoop();
    c.actions.trackCapture();

    JamControlState::Inputs in;
    in.displayName[0] = partDisplayName (0);
    in.displayName[1] = partDisplayName (1);
    in.canUndo = c.actions.canUndo();
    const auto notice = linkedPresetNotice != nullptr ? linkedPresetNotice() : juce::String();
    in.otherPreset = notice.isNotEmpty();

    const auto s = JamControlState::read (engine, metronome, transport, in);

    if (c.header.setJamTitle (currentJamName != nullptr ? currentJamName() : juce::String()))
        relayout();

    // Controls of the set-up and the transport.
    c.drumControls.showKit (s.kitName);

    if (c.transportBar.drums.getButtonText() != s.kitName)
    {
        c.transportBar.drums.setButtonText (s.kitName);
        c.transportBar.drums.repaint();
    }

    JamControlLook::apply (c.transportBar.songRec, s.songRec, true, true);

    // The tempo is left alone while the mouse is over it or dragging, so a refresh cannot pull the
    // value away from the user. dontSendNotification keeps the new value from coming back as if
    // the user had set it.
    if (! c.transportBar.tempo.isMouseButtonDown() && ! c.transportBar.tempo.isMouseOverOrDragging()
        && c.transportBar.tempo.getValue() != s.bpm)
        c.transportBar.tempo.setValue (s.bpm, juce::dontSendNotification);

    c.transportBar.showTimeSignature (s.timeSignatureId);
    JamControlLook::apply (c.transportBar.countIn, s.countIn, true, false);
    JamControlLook::apply (c.transportBar.loopSwitch, s.loopSwitch, false, false);
    JamControlLook::setTooltip (c.transportBar.undo, s.undo.tooltip);

    // The level knobs hold back only while the mouse button is down on them; hovering does not
    // stop the update.
    if (! c.transportBar.loopLevel.isMouseButtonDown() && c.transportBar.loopLevel.getValue() != s.loopLevelDb)
        c.transportBar.loopLevel.setValue (s.loopLevelDb, juce::dontSendNotification);

    if (! c.drumControls.kitLevel.isMouseButtonDown() && c.drumControls.kitLevel.getValue() != s.kitLevelDb)
        c.drumControls.kitLevel.setValue (s.kitLevelDb, juce::dontSendNotification);

    // The metronome owns the count-in length; the engine gets a copy on each refresh.
    engine.setCountInBars (metronome.getCountInBars());

    // The parts and the loop count.
    c.partA.apply (s, s.setupLocked);
    c.partB.apply (s, s.setupLocked);

    if (c.partA.partName.getButtonText() != s.partName[0].text || c.partB.partName.getButtonText() != s.partName[1].text)
        relayout();

    JamControlLook::apply (c.header.oneLoop, s.oneLoop, false, false);
    JamControlLook::apply (c.header.twoLoops, s.twoLoops, false, false);
    updateControlVisibility();

    // Undo, PLAY and STOP.
    JamControlLook::setEnabled (c.transportBar.undo, s.undo.enabled);
    JamControlLook::setProperty (c.transportBar.undo, StyleProperty::glow, s.undo.glow);
    JamControlLook::apply (c.transportBar.play, s.play, false, false);
    JamControlLook::apply (c.transportBar.stop, s.stop, false, false);
    JamControlLook::setProperty (c.transportBar.stop, StyleProperty::restartMode, s.restartMode);

    // The click follows the Jam while it runs.
    const auto running = c.actions.isJamRunning();
    const auto followChanged = metronome.isFollowingJam() != running;

    if (followChanged)
        metronome.setFollowingJam (running);

    // The second test catches the case where the metronome already follows correctly but this
    // class has not yet reported the change.
    if ((followChanged || running != reportedRunning) && tempoChanged != nullptr)
        tempoChanged();

    reportedRunning = running;

    // The status word and the linked-preset notice.
    const auto state = engine.getState();
    const auto now = juce::Time::getMillisecondCounter();

    if (state != lastState)
    {
        // On the first refresh lastState is -1, so the state is only noted and not announced as a
        // change.
        if (lastState >= 0)
            c.header.stateChanged (now);

        lastState = state;
    }

    c.header.showState (s.status, s.statusColour, now);

    // lastNotice starts empty, so the scene tooltips are not touched here until a first notice
    // appears; when it goes away they get their usual text.
    if (notice != lastNotice)
    {
        lastNotice = notice;
        c.header.setNotice (notice);
        c.partA.scene.setTooltip (notice.isNotEmpty() ? notice : "Host preset scene for jam A");
        c.partB.scene.setTooltip (notice.isNotEmpty() ? notice : "Host preset scene for jam B");
    }

    c.header.statusLabel.setBorderSize ({ 0, 16, 0, 8 });
    c.layout.placeStatusLabel();
    updateBarLayout();
}
