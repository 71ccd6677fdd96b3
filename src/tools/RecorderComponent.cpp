/*
 * Runs a panel that records, dubs, plays and saves one take through the recorder, using the
 * metronome for the count-in. The commands change the recorder and then call refresh(), which a
 * timer also calls, so the controls follow the recorder's state rather than keep their own.
 * refresh() notices the end of a capture by comparing with wasCapturing, and it is there that a
 * finished take is saved and played back. A command that cancels a capture must therefore set
 * skipAutoSave before refresh() runs. The same pass closes a saved take when the song changes and
 * keeps the take list on the current song.
 */
#include "tools/RecorderComponent.h"
#include "app/TimerRate.h"
#include "audio/Transport.h"
#include "controls/ShortcutManager.h"
#include "sources/AudioRecorder.h"
#include "sources/Metronome.h"
#include "tools/ToolPanelLook.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"
#include <cmath>

using ToolPanelLook::centredIn;

namespace
{
    // Lower case and without dots, because hasAudioExtension compares in that form.
    const juce::String dropExtensions ("wav;aif;aiff;flac;ogg;mp3;m4a");

    // Compares the extension without its dot and in lower case, so "Riff.WAV" matches "wav". A
    // path with no extension is refused.
    bool hasAudioExtension (const juce::String& path, const juce::String& extensions)
    {
        const auto ext = juce::File (path).getFileExtension().trimCharactersAtStart (".").toLowerCase();
        return ext.isNotEmpty() && juce::StringArray::fromTokens (extensions, ";", {}).contains (ext);
    }

    // Sets a look-and-feel property; true when it changed.
    bool setProperty (juce::Component& c, const juce::Identifier& name, bool value)
    {
        // A property that was never set counts as changed even when the new value is false, so the
        // first call stores it and returns true.
        if (c.getProperties().contains (name) && (bool) c.getProperties()[name] == value)
            return false;

        c.getProperties().set (name, value);
        return true;
    }

    // Minutes and seconds as text, with a minus sign when counting down. Minutes don't roll over
    // into hours: 3600 seconds give "60:00".
    juce::String clockText (double seconds, bool countingDown)
    {
        // Rounds to the nearest second, so 59.6 shows as 01:00, and holds negative times at zero.
        const auto s = juce::jmax (0, (int) std::nearbyint (seconds));
        return (countingDown ? "-" : "") + juce::String::formatted ("%02d:%02d", s / 60, s % 60);
    }
}

//==============================================================================
RecorderComponent::RecorderComponent (AudioRecorder& r, Transport& t, Metronome& m)
    : recorder (r), transport (t), metronome (m)
{
    setWantsKeyboardFocus (true);

    ToolPanelLook::header (title, "RECORDER", expandButton);
    expandButton.onClick = [this] { setExpanded (expandButton.getToggleState()); };

    timeDisplay.setText ("00:00", juce::dontSendNotification);
    timeDisplay.setFont (headingFont (22.0f, juce::Font::bold));
    timeDisplay.setJustificationType (juce::Justification::centredLeft);
    timeDisplay.setColour (juce::Label::textColourId, Palette::textPrimary);
    timeDisplay.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    timeDisplay.setTooltip (timeTip);
    // A click on the label goes to the label, not to the panel behind it. Listening to it brings
    // the click to mouseDown(), which switches the counting direction.
    timeDisplay.addMouseListener (this, false);

    recButton.setComponentID ("recorderRecBtn");
    recButton.onClick = [this] { record(); };

    playButton.setComponentID ("recorderPlay");
    // The click flips the button before onClick runs. The refresh that follows sets it back to
    // what the recorder really does, for instance when there was nothing to play.
    playButton.setClickingTogglesState (true);
    playButton.onClick = [this]
    {
        if (recorder.isCapturing())
            stopCapture();
        else
            togglePlayback();
    };

    loopButton.setComponentID ("recorderLoop");
    loopButton.setClickingTogglesState (true);
    loopButton.setTooltip ("Loop playback");
    loopButton.onClick = [this] { recorder.setLoopPlayback (loopButton.getToggleState()); refresh(); };

    undoButton.setComponentID ("recorderUndo");
    undoButton.setTooltip ("Undo latest dub");
    undoButton.onClick = [this] { undo(); };

    saveButton.setComponentID ("recorderSave");
    saveButton.setTooltip ("Save take");
    saveButton.onClick = [this] { saveTake(); };

    countInButton.setClickingTogglesState (true);
    countInButton.setTitle ("Count-in");
    countInButton.setTooltip ("Count-in before recording (shared with the metronome)");
    countInButton.onClick = [this]
    {
        // The button only knows on and off: with 2 bars set, one click gives 0 and the next gives
        // 1.
        metronome.setCountInBars (countInButton.getToggleState() ? 1 : 0);
        refresh();
    };

    trashButton.setComponentID ("recorderTrash");
    trashButton.setTooltip ("Discard take / clear");
    trashButton.onClick = [this] { trashTake(); };

    loadButton.setComponentID ("recorderFolder");
    loadButton.setTooltip ("Load audio file to play (or drop one on the recorder)");
    loadButton.onClick = [this] { takes.showLoadChooser(); };

    for (auto* b : { &recButton, &playButton, &loopButton, &undoButton, &saveButton, &countInButton, &trashButton,
                     &loadButton })
        ToolPanelLook::textButton (*b);

    ToolPanelLook::caption (countInCaption, "COUNT-IN");
    countInCaption.setBorderSize ({ 1, 2, 1, 2 });
    ToolPanelLook::caption (levelCaption, "LEVEL");
    ToolPanelLook::caption (takesCaption, "TAKES");
    takesCaption.setJustificationType (juce::Justification::centredLeft);

    ControlStyles::gainKnob (levelKnob, *this);
    levelKnob.setRange (-40.0, 6.0, 0.5);
    // Puts -6 dB at the middle of the knob's travel, although the range runs from -40 to 6.
    levelKnob.setSkewFactorFromMidPoint (-6.0);
    levelKnob.setDoubleClickReturnValue (true, -6.0, juce::ModifierKeys::altModifier);
    levelKnob.getProperties().set (StyleProperty::rotaryFillFromStart, true);
    levelKnob.setTooltip ("Take playback level");
    // Set silently and before onValueChange is assigned, so building the panel doesn't write the
    // level back to the recorder.
    levelKnob.setValue (recorder.getLevelDb(), juce::dontSendNotification);
    levelKnob.onValueChange = [this] { recorder.setLevelDb ((float) levelKnob.getValue()); };

    // listChanged only needs the list read again; changed can also mean another current take, so
    // it updates the controls too.
    takes.listChanged = [this] { refreshTakes(); };
    takes.changed = [this] { refreshTakes(); refresh(); };
    takeList.closeTake = [this] { closeTake(); };
    takeList.togglePlayback = [this] { togglePlayback(); };
    takeList.refreshList = [this] { refreshTakes(); };

    for (auto* c : std::initializer_list<juce::Component*> {
             &title, &expandButton, &timeDisplay, &recButton, &playButton, &loopButton, &undoButton, &saveButton,
             &countInButton, &countInCaption, &levelKnob, &levelCaption, &trashButton, &loadButton, &takesCaption,
             &takeList.getListBox() })
        addAndMakeVisible (c);

    // Has to come after addAndMakeVisible, which has just shown everything, to hide the controls
    // that belong to the expanded panel.
    updateExpandState();
    refresh();
    // A starting rate only: the refresh on each tick picks the rate that suits the recorder's
    // state.
    timer.startTimerHz (20);
}

RecorderComponent::~RecorderComponent()
{
    // No tick may call refresh() once the panel is being taken apart.
    timer.stopTimer();
    timeDisplay.removeMouseListener (this);
}

//==============================================================================
juce::String RecorderComponent::songNameNow() const
{
    // The callback is optional, and without it the song name is empty. Trimming keeps outer spaces
    // from passing for a change of song.
    return currentSongName != nullptr ? currentSongName().trim() : juce::String();
}

// The REC button and its shortcut: stops a running capture, otherwise starts a new take or, when
// there is one already, a dub over it.
void RecorderComponent::record()
{
    if (recorder.isCapturing())
    {
        stopCapture();
        return;
    }

    if (recorder.getState() == AudioRecorder::playing)
        recorder.stopPlayback();

    // Forgets an earlier cancel, which would otherwise keep this capture from being saved.
    skipAutoSave = false;
    const auto bars = metronome.getCountInBars();
    // Read before anything starts, as it decides both the call to make and whether a song name
    // goes with it.
    const auto newTake = ! recorder.hasTake();
    const auto song = newTake && currentSongName != nullptr ? currentSongName() : juce::String();
    bool started = false;

    if (bars == 0)
    {
        started = newTake ? recorder.startRecording (0, true, song) : recorder.startDub (0, true);
    }
    else
    {
        // The count-in is heard through the metronome, so it is set going before the recorder
        // starts counting its beats.
        metronome.setPlaying (true, false);
        if (metronomeChanged) metronomeChanged();

        // The recorder counts in quarter notes, not bars: 2 bars of 4 quarter notes make 8.
        const auto beats = bars * transport.getQuarterNotesPerBar();
        started = newTake ? recorder.startRecording (beats, false, song) : recorder.startDub (beats, false);

        // A recorder too busy to start leaves no count-in for the click to stand for.
        if (! started)
        {
            metronome.setPlaying (false, false);
            if (metronomeChanged) metronomeChanged();
        }
    }

    // A REC that did nothing says why, for a few seconds, where the time shows.
    if (! started && ! recorder.isCapturing())
    {
        // No capacity or a failed buffer allocation is put down to the audio device; any other
        // refusal is reported as busy.
        const auto noDevice = recorder.getCapacity() <= 0 || recorder.didBufferAllocationFail();
        refusal = noDevice ? "NO AUDIO" : "BUSY";
        refusalTip = noDevice ? "Recording needs a running audio device: choose one in Audio Settings, then press REC."
                              : "The recorder was busy for a moment and did not start: press REC again.";
        // updateTimeDisplay() shows the refusal until this moment, and only while the recorder is
        // idle.
        refusalUntil = juce::Time::getMillisecondCounter() + refusalMilliseconds;
    }
    else
    {
        // Zero means there is no refusal to show, so a start that works also removes the message
        // of an earlier one.
        refusalUntil = 0;
    }

    // Besides updating the controls, this sets wasCapturing, without which the end of the capture
    // would go unnoticed.
    refresh();
    // The panel's shortcuts reach keyPressed() only while it or one of its children has the focus.
    grabKeyboardFocus();
}

void RecorderComponent::stopCapture()
{
    if (! recorder.isCapturing())
        return;

    // Read before stopRecording(), while it still tells which phase the capture was in.
    const auto s = recorder.getState();
    // Stopped during the count-in or while waiting for a signal, nothing has been recorded yet, so
    // refresh() must neither save nor play.
    skipAutoSave = s == AudioRecorder::countingIn || s == AudioRecorder::waitingForSignal;
    recorder.stopRecording();

    if (metronome.isPlaying())
    {
        // With the click stopped here, refresh() finds the metronome silent and doesn't call
        // metronomeChanged a second time.
        metronome.setPlaying (false, false);
        if (metronomeChanged) metronomeChanged();
    }

    // This pass sees that the capture has ended and, unless it was cancelled, saves the take and
    // plays it.
    refresh();
}

void RecorderComponent::playPause()
{
    if (recorder.isCapturing())
        stopCapture();
    else
        togglePlayback();
}

// Does nothing during a capture. With no take it only refreshes, which also puts the play button's
// toggle back.
void RecorderComponent::togglePlayback()
{
    if (recorder.isCapturing())
        return;

    if (recorder.getState() == AudioRecorder::playing)
        recorder.stopPlayback();
    else if (recorder.hasTake())
        recorder.play();

    refresh();
}

void RecorderComponent::stop()
{
    if (recorder.isCapturing())
    {
        stopCapture();
    }
    else if (recorder.getState() == AudioRecorder::playing)
    {
        recorder.stopPlayback();
        refresh();
    }
}

void RecorderComponent::toggleLoop()
{
    recorder.setLoopPlayback (! recorder.isLoopPlayback());
    refresh();
}

// Takes back the latest dub or, when there is none, closes the take. Returns false only if there
// was nothing to act on or a capture is running without a dub to undo.
bool RecorderComponent::undo()
{
    if (! recorder.canUndoDub())
    {
        if (! recorder.hasTake() || recorder.isCapturing())
            return false;

        // May only open a question, so the true below means the command was taken up, not that the
        // take is gone.
        closeTake();
        return true;
    }

    recorder.undoDub();

    // The audio in memory is undone first, then the take's file; the list is read again only if
    // the file step reports a change.
    if (takes.undoDubFile())
        refreshTakes();

    refresh();
    return true;
}

void RecorderComponent::closeTake()
{
    if (recorder.isCapturing() || ! recorder.hasTake())
        return;

    // Kept as a copyable lambda because the dialog may run it long after closeTake() has returned.
    auto close = [this]
    {
        takes.forgetTake();
        takeList.getListBox().deselectAllRows();
        refresh();
    };

    // Nothing would be lost, so there is no question to ask.
    if (! recorder.hasUnsavedChanges())
    {
        close();
        return;
    }

    dialogs.confirm (juce::MessageBoxIconType::WarningIcon, "Discard Take", "This take isn't saved. Discard it?",
                     [this, close] (int result)
                     {
                         // The answer comes later, and a capture may have started in the meantime;
                         // the take must then stay. Any result other than 1 keeps it as well.
                         if (result == 1 && ! recorder.isCapturing())
                             close();
                     });
}

// What the button does depends on the state: it cancels a capture that has no audio yet, restarts
// one that is running, deletes the file of a kept take, or closes a take that has no file.
void RecorderComponent::trashTake()
{
    const auto s = recorder.getState();

    if (s == AudioRecorder::countingIn || s == AudioRecorder::waitingForSignal)
    {
        stopCapture();
    }
    else if (s == AudioRecorder::recording || s == AudioRecorder::dubbing)
    {
        recorder.restartTake();
        refresh();
    }
    else if (recorder.hasTake() && takes.getCurrentTakeFile().existsAsFile())
    {
        takes.deleteTakes ({ takes.getCurrentTakeFile() });
    }
    else if (recorder.hasTake())
    {
        // With no file on disk to delete, closeTake() handles the take and asks first if it has
        // unsaved audio.
        closeTake();
    }
    else
    {
        refresh();
    }
}

//==============================================================================
void RecorderComponent::setExpanded (bool shouldBeExpanded)
{
    // Without this, setting the same state again would make the owner lay out the panel for
    // nothing.
    if (expanded == shouldBeExpanded)
        return;

    expanded = shouldBeExpanded;

    // While collapsed, refresh() doesn't follow the song with the list, so it may be out of date
    // by now.
    if (expanded)
        refreshTakes();

    updateExpandState();
    // The collapsed layout stops before the lower controls, so they need their bounds now that
    // they show.
    resized();
    repaint();

    if (layoutChanged) layoutChanged();
}

void RecorderComponent::updateExpandState()
{
    // Silent, so that setting the button from code doesn't come back through onClick.
    expandButton.setToggleState (expanded, juce::dontSendNotification);
    expandButton.setTooltip (expanded ? "Collapse recorder" : "Show undo, delete, load and the take list");

    for (auto* c : std::initializer_list<juce::Component*> { &trashButton, &loadButton, &takesCaption, &takeList.getListBox() })
        c->setVisible (expanded);
}

void RecorderComponent::timerCallback()
{
    // A skipped tick loses nothing: wasCapturing and lastSong keep their old values, so the next
    // refresh still sees the change.
    if (! ToolPanelLook::inNativeInteraction (*this))
        refresh();
}

// Brings the panel in line with the recorder, metronome and song. It acts on changes since the
// last pass, so the order of the steps matters: end of capture first, then the song, then the
// controls.
void RecorderComponent::refresh()
{
    // Comes first, so that everything below reads the state it leaves behind.
    recorder.finishPendingTake();
    const auto capturing = recorder.isCapturing();

    // A capture that just ended: its click stops, and a take that was not
    // cancelled is written and plays back from its start.
    if (wasCapturing && ! capturing)
    {
        if (metronome.isPlaying())
        {
            metronome.setPlaying (false, false);
            if (metronomeChanged) metronomeChanged();
        }

        if (! skipAutoSave && recorder.hasTake())
        {
            // Saved before playback starts, so the take has gone to its file by the time it is
            // heard.
            takes.autoSaveTake();
            recorder.play();
        }

        skipAutoSave = false;
        // Takes the name as it is now. If the song changed during the capture, the check below
        // then finds no difference and leaves the fresh take open.
        lastSong = songNameNow();
    }

    // Updated after the comparison above, so the end of each capture is handled once.
    wasCapturing = capturing;

    // Another song: a take that is safe in a file (or was loaded) closes;
    // one with unsaved audio stays until the player decides.
    const auto song = songNameNow();

    if (songKnown && song != lastSong)
    {
        // During a capture lastSong stays as it was, which leaves the change to be settled when
        // the capture ends.
        if (! capturing)
        {
            if (recorder.hasTake() && ! recorder.hasUnsavedChanges())
                takes.forgetTake();

            lastSong = song;
        }
    }
    else
    {
        lastSong = song;
        // The first pass only learns the name; without this flag it could be taken for a change
        // and close a take.
        songKnown = true;
    }

    // refreshTakes() stores the name in listSong, so the list is read once per song and not on
    // every tick.
    if (expanded && song != listSong)
        refreshTakes();

    // Read again because saving, playing or forgetting the take above may have changed it.
    const auto state = recorder.getState();
    updateControls (state, recorder.isCapturing());

    // Standing idle, the panel only looks out for a take finished elsewhere
    // or another song; the commands refresh it at once.
    keepTimerAt (timer, state != AudioRecorder::idle || recorder.isConverting() ? 20 : 4);
}

void RecorderComponent::updateControls (int state, bool capturing)
{
    const auto take = recorder.hasTake();
    const auto playingNow = state == AudioRecorder::playing;
    const auto canUndo = recorder.canUndoDub();
    const auto looping = recorder.isLoopPlayback();

    recButton.setTooltip (ShortcutManager::withKeyHint ("Record / stop capture", ShortcutManager::record));
    playButton.setTooltip (ShortcutManager::withKeyHint ("Play / pause take", ShortcutManager::play));
    saveButton.setTooltip (ShortcutManager::withKeyHint ("Save take as... (a new name in Recordings renames it)",
                                                         ShortcutManager::saveTake));
    undoButton.setTooltip (ShortcutManager::withKeyHint (canUndo ? "Undo latest dub"
                                                                 : "New take: close this take (it stays in the take list) so REC records a fresh one",
                                                         ShortcutManager::undoLoop));
    loopButton.setTooltip (ShortcutManager::withKeyHint ("Loop playback", ShortcutManager::loop));

    // STOP while capturing, DUB over an existing take, REC when there is none.
    recButton.setButtonText (capturing ? "STOP" : (take ? "DUB" : "REC"));
    auto changed = setProperty (recButton, StyleProperty::dubMode, take && state != AudioRecorder::recording);
    // setProperty stands before the || on purpose: the other way round, a changed first property
    // would skip this call and leave the glow out of date.
    changed = setProperty (recButton, StyleProperty::glow, capturing) || changed;

    playButton.setEnabled (! capturing && (take || playingNow));
    // Silent, so following the recorder doesn't start or stop playback.
    playButton.setToggleState (playingNow, juce::dontSendNotification);
    if (setProperty (playButton, StyleProperty::glow, playingNow)) playButton.repaint();

    loopButton.setToggleState (looping, juce::dontSendNotification);
    if (setProperty (loopButton, StyleProperty::glow, looping)) loopButton.repaint();

    // With no dub to undo, the button can still close the take, but not during a capture.
    undoButton.setEnabled (canUndo || (take && ! capturing));
    if (setProperty (undoButton, StyleProperty::glow, canUndo)) undoButton.repaint();

    saveButton.setEnabled (take && ! capturing);
    if (setProperty (saveButton, StyleProperty::glow, recorder.hasUnsavedChanges())) saveButton.repaint();

    // Also enabled during a capture, where it cancels or restarts instead of deleting.
    trashButton.setEnabled (take || capturing);
    trashButton.setTooltip (take && takes.getCurrentTakeFile() != juce::File() ? "Delete take (to the Trash)" : "Discard take / clear");
    loadButton.setEnabled (! capturing);

    updateTimeDisplay (state);
    updateCountInButton();

    // While capturing, the button is painted on every pass, even if no property changed.
    if (changed || capturing)
        recButton.repaint();

    // The status dot: painted again when its colour changes, and all the
    // time while it pulses.
    const auto dot = state * 2 + (recorder.hasUnsavedChanges() ? 1 : 0);

    // Doubling the state leaves the lowest bit for the unsaved mark, so each pair has its own
    // number: state 3 gives 6 when saved and 7 when not.
    if (dot != paintedDot || state == AudioRecorder::recording || state == AudioRecorder::dubbing)
    {
        paintedDot = dot;
        repaint();
    }
}

// Chooses the text, colour, font and tooltip of the time label. The first case that fits wins:
// converting, waiting for a signal, a refusal, the count-in, and last the clock.
void RecorderComponent::updateTimeDisplay (int state)
{
    const auto countingDown = ! countUp;
    juce::String text;
    auto font = headingFont (22.0f, juce::Font::bold);
    auto colour = Palette::textPrimary;

    if (recorder.isConverting())
    {
        font = headingFont (12.0f, juce::Font::bold);
        colour = Palette::accent;
        text = "CONVERTING";
        timeDisplay.setTooltip ("The take is being converted to the audio device's new sample rate.");
    }
    else if (state == AudioRecorder::waitingForSignal)
    {
        font = headingFont (12.0f, juce::Font::bold);
        colour = Palette::accent;
        text = "WAITING";
        timeDisplay.setTooltip ("Play to start recording; STOP or Escape cancels.");
    }
    else if (refusalUntil != 0 && juce::Time::getMillisecondCounter() < refusalUntil && state == AudioRecorder::idle)
    {
        font = headingFont (12.0f, juce::Font::bold);
        colour = Palette::recordRed;
        text = refusal;
        timeDisplay.setTooltip (refusalTip);
    }
    else
    {
        // Puts back the counting tip after one of the messages above has replaced it.
        timeDisplay.setTooltip (timeTip);

        if (state == AudioRecorder::countingIn)
        {
            font = headingFont (12.0f, juce::Font::bold);
            colour = Palette::accent;
            // Held at 1 or more, so the display never reads COUNT IN 0.
            text = "COUNT IN  " + juce::String (juce::jmax (recorder.getCountInRemaining(), 1));
        }
        else
        {
            double s = 0.0;

            if (state == AudioRecorder::recording || state == AudioRecorder::dubbing)
            {
                s = recorder.getRecordSeconds();
                // A new take turns yellow from 285 seconds on; a dub stays red for its whole
                // length.
                colour = state == AudioRecorder::recording && s >= 285.0 ? Palette::yellow : Palette::recordRed;

                // Counting down, a new take runs against the longest allowed take and a dub
                // against the take under it: 12 seconds into a dub over 30 seconds shows -00:18.
                if (countingDown)
                    s = state == AudioRecorder::recording ? AudioRecorder::maxTakeSeconds - s
                                                          : recorder.getTakeSeconds() - s;
            }
            else if (state == AudioRecorder::playing)
            {
                colour = Palette::green;
                s = recorder.getPlaySeconds();

                if (countingDown)
                    s = recorder.getTakeSeconds() - s;
            }
            else if (recorder.hasTake())
            {
                // Standing still, the take's full length shows in both modes, 30 seconds as 00:30
                // or -00:30.
                s = recorder.getTakeSeconds();
            }

            text = clockText (juce::jmax (0.0, s), countingDown);
        }
    }

    // Setting a font makes the label repaint, so it is only done when the font differs.
    if (timeDisplay.getFont() != font)
        timeDisplay.setFont (font);

    timeDisplay.setColour (juce::Label::textColourId, colour);
    timeDisplay.setText (text, juce::dontSendNotification);
}

void RecorderComponent::updateCountInButton()
{
    // Asked of the metronome each time, as the setting is shared and can change outside this
    // panel.
    const auto bars = metronome.getCountInBars();
    const juce::String text = bars >= 2 ? "2 BARS" : (bars == 1 ? "1 BAR" : "OFF");

    if (countInButton.getButtonText() != text)
        countInButton.setButtonText (text);

    // Silent, because onClick would write 0 or 1 back and turn a setting of 2 bars into 1.
    countInButton.setToggleState (bars >= 1, juce::dontSendNotification);
    countInButton.setColour (juce::TextButton::textColourOffId, bars == 0 ? Palette::textPrimary : Palette::accent);
    countInButton.setColour (juce::TextButton::textColourOnId, Palette::accent);

    if (setProperty (countInButton, StyleProperty::glow, bars >= 1))
        countInButton.repaint();
}

//==============================================================================
bool RecorderComponent::keyPressed (const juce::KeyPress& key)
{
    // Keys typed into a text field must reach the field and not start or stop a recording.
    if (ShortcutManager::isTextEntryFocused())
        return false;

    // True uses the key up; false passes it on to the parent component.
    switch (ShortcutManager::actionForKey (key))
    {
        case ShortcutManager::play:    playPause(); return true;
        case ShortcutManager::stop:    stop(); return true;
        case ShortcutManager::record:  record(); return true;
        case ShortcutManager::loop:    toggleLoop(); return true;
        default:                       return false;
    }
}

void RecorderComponent::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the panel itself arrive here as well, and only those on the time count.
    if (e.eventComponent != &timeDisplay)
        return;

    countUp = ! countUp;
    // Stored as well as shown, since updateTimeDisplay() sets the tooltip from timeTip on each
    // pass.
    timeTip = countUp ? "Count-up: click for count-down" : "Count-down: click for count-up";
    timeDisplay.setTooltip (timeTip);
    refresh();
}

//==============================================================================
void RecorderComponent::paint (juce::Graphics& g)
{
    // Drawn on the panel itself, over the area of the empty list.
    if (expanded && takes.getTakeFiles().isEmpty())
    {
        const auto list = takeList.getListBox().getBounds();
        g.setColour (Palette::textSecondary);
        g.setFont (uiFont (12.0f));
        g.drawText ("Takes are kept here as you record them, newest first.",
                    juce::Rectangle<int> (list.getX() + 6, list.getY() + 22, list.getWidth() - 12, 22),
                    juce::Justification::centredLeft, true);
    }

    const auto state = recorder.getState();
    juce::Colour colour = Palette::textSecondary;

    if (state == AudioRecorder::recording || state == AudioRecorder::dubbing)
    {
        // The opacity swings between 0.10 and 1.00, once in about 785 ms. It follows the clock, so
        // an uneven repaint rate doesn't change its speed.
        const auto pulse = 0.55f + 0.45f * (float) std::sin (0.008 * (double) juce::Time::getMillisecondCounter());
        colour = Palette::recordRed.withAlpha (juce::jlimit (0.0f, 1.0f, pulse));
    }
    else if (state == AudioRecorder::countingIn || state == AudioRecorder::waitingForSignal)
        colour = Palette::accent;
    else if (state == AudioRecorder::playing)
        colour = Palette::green;
    else if (recorder.hasUnsavedChanges())
        colour = Palette::accent;

    const auto display = timeDisplay.getBounds().toFloat();
    // A 9 pixel dot ending 1 pixel left of the time. With the display at x 16 it starts at 6, and
    // the second dot of a dub at 1, so both fit in the margin that resized() leaves.
    statusDot = { display.getX() - 1.0f - 9.0f, display.getCentreY() - 4.5f, 9.0f, 9.0f };
    g.setColour (colour);
    g.fillEllipse (statusDot);

    if (state == AudioRecorder::dubbing)
        g.fillEllipse (statusDot.translated (-5.0f, 0.0f));
}

// Drawn here and not in paint(), so that the drop hint covers the buttons and the list too.
void RecorderComponent::paintOverChildren (juce::Graphics& g)
{
    if (! dragOver)
        return;

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::window.withAlpha (0.9f));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 6.0f);
    g.setColour (Palette::accent.withAlpha (0.13f));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 6.0f);
    g.setColour (Palette::accent);
    g.drawRoundedRectangle (bounds.reduced (2.0f), 6.0f, 2.0f);
    g.setFont (headingFont (12.0f, juce::Font::bold));
    g.drawText (recorder.isCapturing() ? "STOP RECORDING TO LOAD AUDIO" : "DROP AUDIO TO PLAY IT", getLocalBounds(),
                juce::Justification::centred, true);
}

// Cuts the panel from the top: the header, the main row and, when expanded, the button strip and
// the list. That takes 84 pixels collapsed and 210 expanded.
void RecorderComponent::resized()
{
    auto area = getLocalBounds();

    // Each step takes at most what is left.
    auto takeTop = [&area] (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };
    auto takeLeft = [] (juce::Rectangle<int>& r, int w) { return r.removeFromLeft (juce::jmin (w, r.getWidth())); };
    auto takeRight = [] (juce::Rectangle<int>& r, int w) { return r.removeFromRight (juce::jmin (w, r.getWidth())); };

    ToolPanelLook::layoutHeader (takeTop (24), title, expandButton);

    takeTop (8);
    auto row = takeTop (52);
    const auto rowTop = row.getY();
    // The lower 18 pixels of the row, where the captions sit under their controls.
    const auto captionBand = row.withTrimmedTop (34);

    // The right-hand columns are taken first and keep their width when space is short. The whole
    // row needs 480 pixels; at 470 the save button, placed last, gets only 22 of its 32.
    auto levelColumn = takeRight (row, 48);
    levelKnob.setBounds (centredIn (levelColumn, 40, 40, rowTop - 3));
    levelCaption.setBounds (levelColumn.getX(), captionBand.getY(), levelColumn.getWidth(), captionBand.getHeight());
    takeRight (row, 6);
    auto countInColumn = takeRight (row, 60);
    countInButton.setBounds (centredIn (countInColumn, 60, 32, rowTop + 1));
    countInCaption.setBounds (countInColumn.getX(), captionBand.getY(), countInColumn.getWidth(), captionBand.getHeight());
    takeRight (row, 10);

    // Puts a control in the next free slot from the left, 32 pixels high and in line with the
    // count-in button.
    auto place = [&] (juce::Component& c, int w)
    {
        const auto slot = takeLeft (row, w);
        c.setBounds (slot.getX(), rowTop + 1, slot.getWidth(), 32);
    };

    takeLeft (row, 16);
    place (timeDisplay, 84);
    takeLeft (row, 8);
    place (recButton, 92);
    takeLeft (row, 6);
    place (playButton, 32);
    takeLeft (row, 6);
    place (loopButton, 32);
    takeLeft (row, 10);
    place (undoButton, 32);
    takeLeft (row, 6);
    place (saveButton, 32);

    // The remaining controls are hidden while collapsed and may keep their old bounds.
    if (! expanded)
        return;

    takeTop (6);
    auto strip = takeTop (32);
    takeRight (strip, 6);
    loadButton.setBounds (takeRight (strip, 32));
    takeRight (strip, 6);
    trashButton.setBounds (takeRight (strip, 32));
    takeRight (strip, 6);
    takeLeft (strip, 12);
    // The caption gets whatever the two buttons and the gaps leave over.
    takesCaption.setBounds (strip);

    auto list = takeTop (88);
    takeLeft (list, 6);
    takeList.getListBox().setBounds (list);
}

//==============================================================================
bool RecorderComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One usable name is enough to accept the whole drag. Whether the file exists is checked only
    // on the drop.
    for (auto& f : files)
        if (hasAudioExtension (f, dropExtensions))
            return true;

    return false;
}

void RecorderComponent::fileDragEnter (const juce::StringArray& files, int, int)
{
    dragOver = isInterestedInFileDrag (files);
    repaint();
}

void RecorderComponent::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void RecorderComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop ends the drag as well, so the overlay has to be cleared here as it is in
    // fileDragExit().
    dragOver = false;
    repaint();

    for (auto& f : files)
    {
        const juce::File file (f);

        if (hasAudioExtension (f, dropExtensions) && file.existsAsFile())
        {
            // Only the first audio file that exists is loaded; any others in the drop are ignored.
            takes.loadWithPrompt (file);
            return;
        }
    }
}

//==============================================================================
bool RecorderComponent::saveTake()
{
    // True means the save flow was started, not that a file has been written.
    if (! recorder.hasTake() || recorder.isCapturing())
        return false;

    takes.startSaveFlow();
    return true;
}

void RecorderComponent::refreshTakes()
{
    // Stored before the list is read, so that refresh() no longer sees a difference and doesn't
    // read it again.
    listSong = songNameNow();
    takesCaption.setText (listSong.isEmpty() ? juce::String ("TAKES") : "TAKES  -  " + listSong.toUpperCase(),
                          juce::dontSendNotification);
    // The files must be read before showFiles() puts them in the list box.
    takes.readList (listSong);
    takeList.showFiles();
    // The hint for an empty list is painted by the panel, so it must be redrawn when the list
    // fills or empties.
    repaint();
}
