#include "tools/RecorderComponent.h"
#include "app/TimerRate.h"
#include "app/ProfileStore.h"
#include "audio/ExtraAudioFormats.h"
#include "audio/Transport.h"
#include "controls/ShortcutManager.h"
#include "platform/Launcher.h"
#include "platform/Trash.h"
#include "sources/AudioRecorder.h"
#include "sources/Metronome.h"
#include "tools/ToolPanelLook.h"
#include "ui/ControlStyles.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"
#include <cmath>

using ToolPanelLook::centredIn;

namespace
{
    const juce::String dropExtensions ("wav;aif;aiff;flac;ogg;mp3;m4a");
    const juce::String listPatterns ("*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3");
    constexpr int maxListedTakes = 200;

    const juce::String inUseMessage ("The file is in use or read-only.");

    bool hasAudioExtension (const juce::String& path, const juce::String& extensions)
    {
        const auto ext = juce::File (path).getFileExtension().trimCharactersAtStart (".").toLowerCase();
        return ext.isNotEmpty() && juce::StringArray::fromTokens (extensions, ";", {}).contains (ext);
    }

    // Sets a look-and-feel property; true when it changed.
    bool setProperty (juce::Component& c, const juce::Identifier& name, bool value)
    {
        if (c.getProperties().contains (name) && (bool) c.getProperties()[name] == value)
            return false;

        c.getProperties().set (name, value);
        return true;
    }

    juce::String clockText (double seconds, bool countingDown)
    {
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
    timeDisplay.addMouseListener (this, false);

    recButton.setComponentID ("recorderRecBtn");
    recButton.onClick = [this] { record(); };

    playButton.setComponentID ("recorderPlay");
    playButton.setClickingTogglesState (true);
    playButton.onClick = [this]
    {
        if (isCapturing())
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
        metronome.setCountInBars (countInButton.getToggleState() ? 1 : 0);
        refresh();
    };

    trashButton.setComponentID ("recorderTrash");
    trashButton.setTooltip ("Discard take / clear");
    trashButton.onClick = [this] { trashTake(); };

    loadButton.setComponentID ("recorderFolder");
    loadButton.setTooltip ("Load audio file to play (or drop one on the recorder)");
    loadButton.onClick = [this] { showLoadChooser(); };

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
    levelKnob.setSkewFactorFromMidPoint (-6.0);
    levelKnob.setDoubleClickReturnValue (true, -6.0, juce::ModifierKeys::altModifier);
    levelKnob.getProperties().set (StyleProperty::rotaryFillFromStart, true);
    levelKnob.setTooltip ("Take playback level");
    levelKnob.setValue (recorder.getLevelDb(), juce::dontSendNotification);
    levelKnob.onValueChange = [this] { recorder.setLevelDb ((float) levelKnob.getValue()); };

    takeList.setRowHeight (22);
    takeList.setMultipleSelectionEnabled (true);
    takeList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    takeList.setTitle ("Takes");

    for (auto* c : std::initializer_list<juce::Component*> {
             &title, &expandButton, &timeDisplay, &recButton, &playButton, &loopButton, &undoButton, &saveButton,
             &countInButton, &countInCaption, &levelKnob, &levelCaption, &trashButton, &loadButton, &takesCaption,
             &takeList })
        addAndMakeVisible (c);

    updateExpandState();
    refresh();
    timer.startTimerHz (20);
}

RecorderComponent::~RecorderComponent()
{
    timer.stopTimer();
    timeDisplay.removeMouseListener (this);
    takeList.setModel (nullptr);
}

//==============================================================================
bool RecorderComponent::isCapturing() const
{
    const auto s = recorder.getState();
    return s == AudioRecorder::countingIn || s == AudioRecorder::recording || s == AudioRecorder::dubbing
        || s == AudioRecorder::waitingForSignal;
}

juce::String RecorderComponent::songNameNow() const
{
    return currentSongName != nullptr ? currentSongName().trim() : juce::String();
}

void RecorderComponent::record()
{
    if (isCapturing())
    {
        stopCapture();
        return;
    }

    if (recorder.getState() == AudioRecorder::playing)
        recorder.stopPlayback();

    skipAutoSave = false;
    const auto bars = metronome.getCountInBars();
    const auto newTake = ! recorder.hasTake();
    const auto song = newTake && currentSongName != nullptr ? currentSongName() : juce::String();
    bool started = false;

    if (bars == 0)
    {
        started = newTake ? recorder.startRecording (0, true, song) : recorder.startDub (0, true);
    }
    else
    {
        metronome.setPlaying (true, false);
        if (metronomeChanged) metronomeChanged();

        const auto beats = bars * transport.getQuarterNotesPerBar();
        started = newTake ? recorder.startRecording (beats, false, song) : recorder.startDub (beats, false);

        // A recorder too busy to start leaves no count-in for the click to stand for.
        if (! started)
        {
            metronome.setPlaying (false, false);
            if (metronomeChanged) metronomeChanged();
        }
    }

    refresh();
    grabKeyboardFocus();
}

void RecorderComponent::stopCapture()
{
    if (! isCapturing())
        return;

    const auto s = recorder.getState();
    skipAutoSave = s == AudioRecorder::countingIn || s == AudioRecorder::waitingForSignal;
    recorder.stopRecording();

    if (metronome.isPlaying())
    {
        metronome.setPlaying (false, false);
        if (metronomeChanged) metronomeChanged();
    }

    refresh();
}

void RecorderComponent::playPause()
{
    if (isCapturing())
        stopCapture();
    else
        togglePlayback();
}

void RecorderComponent::togglePlayback()
{
    if (isCapturing())
        return;

    if (recorder.getState() == AudioRecorder::playing)
        recorder.stopPlayback();
    else if (recorder.hasTake())
        recorder.play();

    refresh();
}

void RecorderComponent::stop()
{
    if (isCapturing())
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

bool RecorderComponent::undo()
{
    if (! recorder.canUndoDub())
    {
        if (! recorder.hasTake() || isCapturing())
            return false;

        closeTake();
        return true;
    }

    recorder.undoDub();

    if (dub.set)
    {
        if (dub.mixFile != juce::File() && dub.mixFile == currentTakeFile
            && Trash::moveItem (dub.mixFile).isEmpty())
            takeLengthCache.erase (dub.mixFile.getFullPathName());

        currentTakeFile = dub.preDubFile;
        recorder.setTakeName (dub.takeName);
        dub = {};
        refreshTakes();
    }

    refresh();
    return true;
}

void RecorderComponent::forgetTake()
{
    recorder.discardTake();
    currentTakeFile = juce::File();
    dub = {};
}

void RecorderComponent::closeTake()
{
    if (isCapturing() || ! recorder.hasTake())
        return;

    auto close = [this]
    {
        forgetTake();
        takeList.deselectAllRows();
        refresh();
    };

    if (! recorder.hasUnsavedChanges())
    {
        close();
        return;
    }

    dialogs.confirm (juce::MessageBoxIconType::WarningIcon, "Discard Take", "This take isn't saved. Discard it?",
                     [this, close] (int result)
                     {
                         if (result == 1 && ! isCapturing())
                             close();
                     });
}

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
    else if (recorder.hasTake() && currentTakeFile.existsAsFile())
    {
        deleteTakes ({ currentTakeFile });
    }
    else if (recorder.hasTake())
    {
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
    if (expanded == shouldBeExpanded)
        return;

    expanded = shouldBeExpanded;

    if (expanded)
        refreshTakes();

    updateExpandState();
    resized();
    repaint();

    if (layoutChanged) layoutChanged();
}

void RecorderComponent::updateExpandState()
{
    expandButton.setToggleState (expanded, juce::dontSendNotification);
    expandButton.setTooltip (expanded ? "Collapse recorder" : "Show undo, delete, load and the take list");

    for (auto* c : std::initializer_list<juce::Component*> { &trashButton, &loadButton, &takesCaption, &takeList })
        c->setVisible (expanded);
}

void RecorderComponent::timerCallback()
{
    if (! ToolPanelLook::inNativeInteraction (*this))
        refresh();
}

void RecorderComponent::refresh()
{
    recorder.finishPendingTake();
    const auto capturing = isCapturing();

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
            autoSaveTake();
            recorder.play();
        }

        skipAutoSave = false;
        lastSong = songNameNow();
    }

    wasCapturing = capturing;

    // Another song: a take that is safe in a file (or was loaded) closes;
    // one with unsaved audio stays until the player decides.
    const auto song = songNameNow();

    if (songKnown && song != lastSong)
    {
        if (! capturing)
        {
            if (recorder.hasTake() && ! recorder.hasUnsavedChanges())
                forgetTake();

            lastSong = song;
        }
    }
    else
    {
        lastSong = song;
        songKnown = true;
    }

    if (expanded && song != listSong)
        refreshTakes();

    const auto state = recorder.getState();
    updateControls (state, isCapturing());

    // Standing idle, the panel only looks out for a take finished elsewhere
    // or another song; the commands refresh it at once.
    keepTimerAt (timer, state != AudioRecorder::idle ? 20 : 4);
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

    recButton.setButtonText (capturing ? "STOP" : (take ? "DUB" : "REC"));
    auto changed = setProperty (recButton, StyleProperty::dubMode, take && state != AudioRecorder::recording);
    changed = setProperty (recButton, StyleProperty::glow, capturing) || changed;

    playButton.setEnabled (! capturing && (take || playingNow));
    playButton.setToggleState (playingNow, juce::dontSendNotification);
    if (setProperty (playButton, StyleProperty::glow, playingNow)) playButton.repaint();

    loopButton.setToggleState (looping, juce::dontSendNotification);
    if (setProperty (loopButton, StyleProperty::glow, looping)) loopButton.repaint();

    undoButton.setEnabled (canUndo || (take && ! capturing));
    if (setProperty (undoButton, StyleProperty::glow, canUndo)) undoButton.repaint();

    saveButton.setEnabled (take && ! capturing);
    if (setProperty (saveButton, StyleProperty::glow, recorder.hasUnsavedChanges())) saveButton.repaint();

    trashButton.setEnabled (take || capturing);
    trashButton.setTooltip (take && currentTakeFile != juce::File() ? "Delete take (to the Trash)" : "Discard take / clear");
    loadButton.setEnabled (! capturing);

    updateTimeDisplay (state);
    updateCountInButton();

    if (changed || capturing)
        recButton.repaint();

    // The status dot: painted again when its colour changes, and all the
    // time while it pulses.
    const auto dot = state * 2 + (recorder.hasUnsavedChanges() ? 1 : 0);

    if (dot != paintedDot || state == AudioRecorder::recording || state == AudioRecorder::dubbing)
    {
        paintedDot = dot;
        repaint();
    }
}

void RecorderComponent::updateTimeDisplay (int state)
{
    const auto countingDown = ! countUp;
    juce::String text;
    auto font = headingFont (22.0f, juce::Font::bold);
    auto colour = Palette::textPrimary;

    if (state == AudioRecorder::waitingForSignal)
    {
        font = headingFont (12.0f, juce::Font::bold);
        colour = Palette::accent;
        text = "WAITING";
        timeDisplay.setTooltip ("Play to start recording; STOP or Escape cancels.");
    }
    else
    {
        timeDisplay.setTooltip (timeTip);

        if (state == AudioRecorder::countingIn)
        {
            font = headingFont (12.0f, juce::Font::bold);
            colour = Palette::accent;
            text = "COUNT IN  " + juce::String (juce::jmax (recorder.getCountInRemaining(), 1));
        }
        else
        {
            double s = 0.0;

            if (state == AudioRecorder::recording || state == AudioRecorder::dubbing)
            {
                s = recorder.getRecordSeconds();
                colour = state == AudioRecorder::recording && s >= 285.0 ? Palette::yellow : Palette::recordRed;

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
                s = recorder.getTakeSeconds();
            }

            text = clockText (juce::jmax (0.0, s), countingDown);
        }
    }

    if (timeDisplay.getFont() != font)
        timeDisplay.setFont (font);

    timeDisplay.setColour (juce::Label::textColourId, colour);
    timeDisplay.setText (text, juce::dontSendNotification);
}

void RecorderComponent::updateCountInButton()
{
    const auto bars = metronome.getCountInBars();
    const juce::String text = bars >= 2 ? "2 BARS" : (bars == 1 ? "1 BAR" : "OFF");

    if (countInButton.getButtonText() != text)
        countInButton.setButtonText (text);

    countInButton.setToggleState (bars >= 1, juce::dontSendNotification);
    countInButton.setColour (juce::TextButton::textColourOffId, bars == 0 ? Palette::textPrimary : Palette::accent);
    countInButton.setColour (juce::TextButton::textColourOnId, Palette::accent);

    if (setProperty (countInButton, StyleProperty::glow, bars >= 1))
        countInButton.repaint();
}

//==============================================================================
bool RecorderComponent::keyPressed (const juce::KeyPress& key)
{
    if (ShortcutManager::isTextEntryFocused())
        return false;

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
    if (e.eventComponent != &timeDisplay)
        return;

    countUp = ! countUp;
    timeTip = countUp ? "Count-up: click for count-down" : "Count-down: click for count-up";
    timeDisplay.setTooltip (timeTip);
    refresh();
}

//==============================================================================
void RecorderComponent::paint (juce::Graphics& g)
{
    if (expanded && takeFiles.isEmpty())
    {
        const auto list = takeList.getBounds();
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
    statusDot = { display.getX() - 1.0f - 9.0f, display.getCentreY() - 4.5f, 9.0f, 9.0f };
    g.setColour (colour);
    g.fillEllipse (statusDot);

    if (state == AudioRecorder::dubbing)
        g.fillEllipse (statusDot.translated (-5.0f, 0.0f));
}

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
    g.drawText (isCapturing() ? "STOP RECORDING TO LOAD AUDIO" : "DROP AUDIO TO PLAY IT", getLocalBounds(),
                juce::Justification::centred, true);
}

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
    const auto captionBand = row.withTrimmedTop (34);

    auto levelColumn = takeRight (row, 48);
    levelKnob.setBounds (centredIn (levelColumn, 40, 40, rowTop - 3));
    levelCaption.setBounds (levelColumn.getX(), captionBand.getY(), levelColumn.getWidth(), captionBand.getHeight());
    takeRight (row, 6);
    auto countInColumn = takeRight (row, 60);
    countInButton.setBounds (centredIn (countInColumn, 60, 32, rowTop + 1));
    countInCaption.setBounds (countInColumn.getX(), captionBand.getY(), countInColumn.getWidth(), captionBand.getHeight());
    takeRight (row, 10);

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
    takesCaption.setBounds (strip);

    auto list = takeTop (88);
    takeLeft (list, 6);
    takeList.setBounds (list);
}

//==============================================================================
bool RecorderComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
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
    dragOver = false;
    repaint();

    for (auto& f : files)
    {
        const juce::File file (f);

        if (hasAudioExtension (f, dropExtensions) && file.existsAsFile())
        {
            loadWithPrompt (file);
            return;
        }
    }
}

//==============================================================================
// Take files.

juce::String RecorderComponent::takeBaseName (const juce::String& name)
{
    auto base = name;

    for (bool changed = true; changed;)
    {
        changed = false;
        const auto lower = base.toLowerCase();

        if (base.endsWith (" - Practice Mix"))
        {
            base = base.dropLastCharacters (15);
            changed = true;
        }
        else if (base.endsWith (" - Mix"))
        {
            base = base.dropLastCharacters (6);
            changed = true;
        }
        else if (const auto at = lower.lastIndexOf (" - dub "); at >= 0
                 && lower.substring (at + 7).isNotEmpty() && lower.substring (at + 7).containsOnly ("0123456789"))
        {
            base = base.substring (0, at);
            changed = true;
        }
        else if (base.endsWith ("_practice_mix"))
        {
            base = base.dropLastCharacters (13);
            changed = true;
        }
        else if (base.endsWith ("_mix"))
        {
            base = base.dropLastCharacters (4);
            changed = true;
        }
        else if (const auto us = lower.lastIndexOf ("_"); us >= 0)
        {
            const auto tail = lower.substring (us);

            if (tail.startsWith ("_dub") && tail.length() > 4 && tail.substring (4).containsOnly ("0123456789"))
            {
                base = base.substring (0, us);
                changed = true;
            }
        }
    }

    return base;
}

juce::String RecorderComponent::offeredFileName (const juce::String& takeName, int kind, bool layered, int dubCount)
{
    const auto base = takeBaseName (takeName.isEmpty() ? juce::String ("Take") : takeName);

    if (kind == AudioRecorder::takeWithBackingTrack)
        return base + " - Practice Mix.wav";

    if (kind == AudioRecorder::dubLayerOnly)
        return base + " - Dub " + juce::String (juce::jmax (dubCount, 1)) + ".wav";

    return base + (layered || dubCount > 0 ? " - Mix" : "") + ".wav";
}

bool RecorderComponent::isInRecordings (const juce::File& file)
{
    return file.isAChildOf (AudioRecorder::recordingsFolder());
}

juce::AudioFormatManager& RecorderComponent::formats()
{
    if (formatManager == nullptr)
    {
        formatManager = std::make_unique<juce::AudioFormatManager>();
        registerAudioFormats (*formatManager);
    }

    return *formatManager;
}

void RecorderComponent::showWriteFailure (const juce::Result& result)
{
    dialogs.warn ("Could not save take",
                  "The take is still unsaved and kept here; save it with the save button.\n\n" + result.getErrorMessage());
}

void RecorderComponent::autoSaveTake()
{
    if (! recorder.hasTake() || ! recorder.hasUnsavedChanges() || isMediaFolderMissing())
        return;

    const auto layered = recorder.hasDubLayer();
    const auto folder = layered && currentTakeFile.existsAsFile() ? currentTakeFile.getParentDirectory()
                                                                  : AudioRecorder::songRecordingsFolder (recorder.getSongName());
    auto target = folder.getChildFile (offeredFileName (recorder.getTakeName(), AudioRecorder::takeWithLayer, layered,
                                                        recorder.getDubCount()));

    if (target.exists())
        target = target.getNonexistentSibling (true);

    const auto previous = currentTakeFile;
    const auto takeName = recorder.getTakeName();
    const auto result = recorder.writeTakeWav (target, AudioRecorder::takeWithLayer);

    if (result.failed())
    {
        showWriteFailure (result);
        return;
    }

    currentTakeFile = target;

    if (layered)
        dub = { true, previous, target, takeName };
    else
        dub = {};

    refreshTakes();
}

bool RecorderComponent::saveTake()
{
    if (! recorder.hasTake() || isCapturing())
        return false;

    startSaveFlow();
    return true;
}

void RecorderComponent::askChoice (const juce::String& title, const juce::String& message, const juce::String& first,
                                   const juce::String& second, std::function<void()> onFirst, std::function<void()> onSecond)
{
    auto options = juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::InfoIcon)
                       .withTitle (title).withMessage (message)
                       .withButton (first).withButton (second).withButton ("Cancel")
                       .withAssociatedComponent (this);
    juce::AlertWindow::showAsync (options, [safe = juce::Component::SafePointer<RecorderComponent> (this),
                                            onFirst = std::move (onFirst), onSecond = std::move (onSecond)] (int result)
    {
        if (safe == nullptr)
            return;

        if (result == 1)
            onFirst();
        else if (result == 2)
            onSecond();
    });
}

void RecorderComponent::startSaveFlow()
{
    auto afterLayerChoice = [this]
    {
        if (recorder.hasPracticeMix())
            askChoice ("Save practice take", "Include the Practice backing track in the saved take?", "With Backing Track",
                       "Take Only", [this] { chooseSaveFile (AudioRecorder::takeWithBackingTrack); },
                       [this] { chooseSaveFile (AudioRecorder::takeWithLayer); });
        else
            chooseSaveFile (AudioRecorder::takeWithLayer);
    };

    if (recorder.hasDubLayer())
        askChoice ("Save dubbed take", "Save only the new dub layer, or the mix of the original audio plus the dub?",
                   "Save Mix", "Save Dub Only", afterLayerChoice, [this] { chooseSaveFile (AudioRecorder::dubLayerOnly); });
    else
        afterLayerChoice();
}

void RecorderComponent::chooseSaveFile (int kind)
{
    if (! recorder.hasTake() || isCapturing())
        return;

    const auto name = offeredFileName (recorder.getTakeName(), kind, recorder.hasDubLayer(), recorder.getDubCount());
    const auto folder = currentTakeFile.existsAsFile() ? currentTakeFile.getParentDirectory()
                                                       : AudioRecorder::songRecordingsFolder (recorder.getSongName());
    const auto chooserTitle = kind == AudioRecorder::dubLayerOnly ? "Save dub layer"
                            : kind == AudioRecorder::takeWithBackingTrack ? "Save practice mix"
                            : name.contains (" - Mix") ? "Save mix" : "Save take";

    chooser = std::make_unique<juce::FileChooser> (chooserTitle, folder.getChildFile (name), "*.wav");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe = juce::Component::SafePointer<RecorderComponent> (this), kind] (const juce::FileChooser& fc)
                          {
                              if (safe != nullptr && fc.getResult() != juce::File())
                                  safe->saveToFile (fc.getResult(), kind);
                          });
}

void RecorderComponent::saveToFile (const juce::File& chosen, int kind)
{
    if (! recorder.hasTake() || isCapturing())
        return;

    // The chooser asked about the name as typed; a file the added ".wav"
    // reaches is asked about here.
    const auto file = chosen.hasFileExtension ("wav") ? chosen : chosen.getSiblingFile (chosen.getFileName() + ".wav");

    if (file == chosen || ! file.exists())
    {
        writeChosenFile (file, kind);
        return;
    }

    dialogs.confirm (juce::MessageBoxIconType::WarningIcon, "Replace File",
                     "\"" + file.getFileName() + "\" already exists. Replace it?",
                     [this, file, kind] (int result)
                     {
                         if (result == 1)
                             writeChosenFile (file, kind);
                     });
}

void RecorderComponent::writeChosenFile (const juce::File& file, int kind)
{
    if (! recorder.hasTake() || isCapturing())
        return;

    const auto result = recorder.writeTakeWav (file, kind);

    if (result.failed())
    {
        showWriteFailure (result);
        return;
    }

    // A save under a new name in Recordings renames the take; its earlier
    // file goes to the trash only when the player agrees.
    if (kind == AudioRecorder::takeWithLayer && isInRecordings (file))
    {
        const auto previous = currentTakeFile;
        currentTakeFile = file;

        if (previous.existsAsFile() && previous != file)
            trashReplacedFile (previous);
    }

    refreshTakes();
    refresh();
}

void RecorderComponent::trashReplacedFile (const juce::File& previous)
{
    dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, "Move Previous Take",
                     "The take is saved as \"" + currentTakeFile.getFileNameWithoutExtension()
                         + "\". Move its earlier file \"" + previous.getFileNameWithoutExtension() + "\" to the Trash?",
                     [this, previous] (int result)
                     {
                         if (result != 1 || ! previous.existsAsFile())
                             return;

                         if (Trash::moveItem (previous).isNotEmpty())
                         {
                             dialogs.warn ("Could not delete take", inUseMessage);
                             return;
                         }

                         takeLengthCache.erase (previous.getFullPathName());

                         if (dub.mixFile == previous)
                             dub.mixFile = juce::File();

                         refreshTakes();
                         refresh();
                     });
}

void RecorderComponent::refreshTakes()
{
    listSong = songNameNow();
    const auto folder = AudioRecorder::songRecordingsFolder (listSong);
    takesCaption.setText (listSong.isEmpty() ? juce::String ("TAKES") : "TAKES  -  " + listSong.toUpperCase(),
                          juce::dontSendNotification);

    if (currentTakeFile != juce::File())
        currentTakeFile = AudioRecorder::stillCurrentTakeFile (currentTakeFile);

    takeFiles.clear();

    if (folder.isDirectory())
    {
        auto found = folder.findChildFiles (juce::File::findFiles, false, listPatterns);
        std::vector<std::pair<juce::Time, juce::File>> dated;

        for (auto& f : found)
            dated.emplace_back (f.getLastModificationTime(), f);

        std::stable_sort (dated.begin(), dated.end(), [] (auto& a, auto& b) { return a.first > b.first; });

        for (size_t i = 0; i < dated.size() && i < (size_t) maxListedTakes; ++i)
            takeFiles.add (dated[i].second);
    }

    takeList.updateContent();

    const auto row = takeFiles.indexOf (currentTakeFile);

    if (recorder.hasTake() && row >= 0)
        takeList.selectRow (row + 1, true, true);
    else
        takeList.deselectAllRows();

    takeList.repaint();
    repaint();
}

double RecorderComponent::takeLength (const juce::File& file)
{
    const auto modified = file.getLastModificationTime();
    const auto key = file.getFullPathName();

    if (auto it = takeLengthCache.find (key); it != takeLengthCache.end() && it->second.first == modified)
        return it->second.second;

    double seconds = 0.0;

    if (std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file)); reader != nullptr
        && reader->sampleRate > 0.0)
        seconds = (double) reader->lengthInSamples / reader->sampleRate;

    takeLengthCache[key] = { modified, seconds };
    return seconds;
}

void RecorderComponent::fileMoved (const juce::File& from, const juce::File& to)
{
    takeLengthCache.erase (from.getFullPathName());

    if (from == currentTakeFile)
    {
        currentTakeFile = to;
        recorder.setTakeName (to.getFileNameWithoutExtension());
    }

    if (dub.set && dub.preDubFile == from)
        dub.preDubFile = to;

    if (dub.set && dub.mixFile == from)
        dub.mixFile = juce::File();
}

void RecorderComponent::deleteTakes (const juce::Array<juce::File>& files)
{
    if (isCapturing() || files.isEmpty())
        return;

    const auto n = files.size();
    const auto title = n == 1 ? juce::String ("Delete Take") : juce::String ("Delete Takes");
    const auto message = n == 1 ? "Move \"" + files[0].getFileNameWithoutExtension() + "\" to the Trash?"
                                : "Move these " + juce::String (n) + " takes to the Trash?";

    dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, title, message, [this, files] (int result)
    {
        if (result != 1 || isCapturing())
            return;

        int failures = 0;

        for (auto& f : files)
        {
            if (Trash::moveItem (f).isNotEmpty())
            {
                ++failures;
                continue;
            }

            takeLengthCache.erase (f.getFullPathName());

            if (f == currentTakeFile)
                forgetTake();
        }

        refreshTakes();
        refresh();

        if (failures > 0)
            dialogs.warn (failures == 1 ? juce::String ("Could not delete take")
                                        : "Could not delete " + juce::String (failures) + " takes",
                          inUseMessage);
    });
}

void RecorderComponent::showRenameDialog (const juce::File& file)
{
    auto* alert = new juce::AlertWindow ("Rename take", {}, juce::MessageBoxIconType::NoIcon, this);
    alert->addTextEditor ("name", file.getFileNameWithoutExtension(), "Name");
    alert->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*alert, 320);

    dialogs.runModal (alert, [this, file] (int result, juce::AlertWindow* dialog)
    {
        if (result == 1 && dialog != nullptr)
            renameTake (file, dialog->getTextEditorContents ("name"));
    });

    if (auto* editor = alert->getTextEditor ("name"))
    {
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

void RecorderComponent::renameTake (const juce::File& file, const juce::String& typed)
{
    const auto name = juce::File::createLegalFileName (typed.trim()).trimCharactersAtEnd (". \t");

    if (name.isEmpty() || name == file.getFileNameWithoutExtension())
        return;

    const auto target = file.getSiblingFile (name + file.getFileExtension());

    if (target.exists())
    {
        dialogs.warn ("Could not rename take", "A take with that name already exists.");
        return;
    }

    if (! file.moveFileTo (target))
    {
        dialogs.warn ("Could not rename take", inUseMessage);
        return;
    }

    fileMoved (file, target);
    refreshTakes();
    refresh();
}

void RecorderComponent::showLoadChooser()
{
    chooser = std::make_unique<juce::FileChooser> ("Load audio file", AudioRecorder::recordingsFolder(),
                                                   listPatterns + ";*.m4a");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectMultipleItems,
                          [safe = juce::Component::SafePointer<RecorderComponent> (this)] (const juce::FileChooser& fc)
                          {
                              if (safe == nullptr)
                                  return;

                              safe->refreshTakes();
                              safe->refresh();
                              const auto chosen = fc.getResults();

                              if (! chosen.isEmpty() && chosen.getFirst().existsAsFile())
                                  safe->loadWithPrompt (chosen.getFirst());
                          });
}

void RecorderComponent::loadWithPrompt (const juce::File& file)
{
    if (isCapturing())
        return;

    if (! recorder.hasUnsavedChanges())
    {
        loadAudioFile (file);
        return;
    }

    dialogs.confirm (juce::MessageBoxIconType::WarningIcon, "Replace Take",
                     "The current take isn't saved. Replace it with " + file.getFileName() + "?",
                     [this, file] (int result) { if (result == 1) loadAudioFile (file); });
}

void RecorderComponent::loadAudioFile (const juce::File& file)
{
    if (isCapturing())
        return;

    if (! recorder.loadTake (file, &formats()))
    {
        dialogs.showOk (juce::MessageBoxIconType::WarningIcon, "Could not open audio",
                        "That file could not be read. The current take was kept.");
        return;
    }

    currentTakeFile = isInRecordings (file) ? file : juce::File();
    dub = {};
    recorder.play();
    refreshTakes();
    refresh();

    if (recorder.wasLoadTruncated())
        dialogs.showOk (juce::MessageBoxIconType::InfoIcon, "Audio shortened",
                        "Only the first " + juce::String ((int) (AudioRecorder::maxTakeSeconds / 60.0))
                            + " minutes were loaded, the Recorder's limit.");
}

//==============================================================================
// The take list: row 0 closes the take, the others are the files.

int RecorderComponent::getNumRows()
{
    return takeFiles.size() + 1;
}

void RecorderComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto take = recorder.hasTake();

    if (row == 0)
    {
        g.setFont (uiFont (13.5f));
        g.setColour (take && ! isCapturing() ? Palette::accent : Palette::textSecondary);
        g.drawText ("+  New take", 6, 0, width - 12, height, juce::Justification::centredLeft, true);
        return;
    }

    const auto file = takeFiles[row - 1];

    if (selected)
    {
        g.setColour (Palette::accent.withAlpha (0.18f));
        g.fillRoundedRectangle (0.0f, 1.0f, (float) (width - 4), (float) (height - 2), 5.0f);
    }

    const auto lengthColumn = juce::Rectangle<int> (width - 6 - 44, 0, 44, height);
    const auto seconds = juce::roundToInt (takeLength (file));
    g.setFont (uiFont (12.0f));
    g.setColour (Palette::textSecondary);
    g.drawText (juce::String::formatted ("%d:%02d", seconds / 60, seconds % 60), lengthColumn,
                juce::Justification::centredRight, false);

    g.setFont (uiFont (13.5f));
    g.setColour (take && file == currentTakeFile ? Palette::accent : Palette::textPrimary.withAlpha (0.92f));
    g.drawText (file.getFileNameWithoutExtension(), 6, 0, juce::jmax (0, lengthColumn.getX() - 6 - 6), height,
                juce::Justification::centredLeft, true);
}

void RecorderComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (row == 0)
    {
        if (recorder.hasTake())
            closeTake();
        else
            refreshTakes();

        return;
    }

    const auto file = takeFiles[row - 1];

    if (e.mods.isPopupMenu())
    {
        showRowMenu (row, file);
        return;
    }

    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isCommandDown())
        return;

    if (recorder.hasTake() && file == currentTakeFile)
        togglePlayback();
    else
        loadWithPrompt (file);
}

void RecorderComponent::returnKeyPressed (int row)
{
    if (row == 0)
        closeTake();
    else if (juce::isPositiveAndBelow (row - 1, takeFiles.size()))
        loadWithPrompt (takeFiles[row - 1]);
}

void RecorderComponent::deleteKeyPressed (int)
{
    juce::Array<juce::File> selected;

    for (int i = 0; i < takeList.getNumSelectedRows(); ++i)
        if (const auto row = takeList.getSelectedRow (i); juce::isPositiveAndBelow (row - 1, takeFiles.size()))
            selected.add (takeFiles[row - 1]);

    deleteTakes (selected);
}

juce::String RecorderComponent::getTooltipForRow (int row)
{
    if (row == 0)
        return "Close this take (it stays in the list), so REC records a fresh take instead of a dub";

    return juce::isPositiveAndBelow (row - 1, takeFiles.size()) ? takeFiles[row - 1].getFileName() : juce::String();
}

void RecorderComponent::showRowMenu (int row, const juce::File& file)
{
    juce::Array<juce::File> targets;

    if (takeList.isRowSelected (row))
        for (int i = 0; i < takeList.getNumSelectedRows(); ++i)
            if (const auto r = takeList.getSelectedRow (i); juce::isPositiveAndBelow (r - 1, takeFiles.size()))
                targets.add (takeFiles[r - 1]);

    if (! targets.contains (file))
        targets = { file };

    juce::PopupMenu menu;
    menu.addItem (1, "Play");
    menu.addItem (2, "Rename...", targets.size() == 1);
    menu.addItem (3, "Show in file manager");
    menu.addSeparator();
    menu.addItem (4, targets.size() == 1 ? juce::String ("Delete...") : "Delete " + juce::String (targets.size()) + " takes...");

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&takeList).withMousePosition(),
                        [safe = juce::Component::SafePointer<RecorderComponent> (this), file, targets] (int result)
                        {
                            if (safe == nullptr || ! file.existsAsFile())
                                return;

                            switch (result)
                            {
                                case 1: safe->loadWithPrompt (file); break;
                                case 2: safe->showRenameDialog (file); break;
                                case 3: Launcher::reveal (file); break;
                                case 4: safe->deleteTakes (targets); break;
                                default: break;
                            }
                        });
}
