#pragma once

#include "tools/RecorderTakeFiles.h"
#include "tools/RecorderTakeList.h"
#include "ui/DialogHost.h"
#include "ui/FrameTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

class AudioRecorder;
class Metronome;
class Transport;

// The RECORDER panel shown under the main view's header: records the rig as
// heard (after the metronome's count-in, or from the first loud sample),
// dubs layers over the take and undoes the latest, plays the take once or in
// a loop, and keeps every take as a file in the song's folder of Recordings;
// expanded, it lists those files to play, rename or move to the trash, and
// loads audio files chosen or dropped on it as the take.
//
// It drives the AudioRecorder, the shared Transport and the Metronome, owns
// none of them, and stores nothing itself. The owner sets the callbacks once:
// layoutChanged (the expanded state changed), metronomeChanged (the panel
// switched the click) and currentSongName (the song new takes belong to).
//
// Its take files (RecorderTakeFiles) and their list (RecorderTakeList) are
// parts of their own. Message thread only. A 20 Hz timer pulls the engine's
// state into the controls and finishes takes the audio thread ended; every
// dialog does nothing once the panel is gone.
class RecorderComponent : public juce::Component,
                          public juce::FileDragAndDropTarget
{
public:
    RecorderComponent (AudioRecorder& recorder, Transport& transport, Metronome& metronome);
    ~RecorderComponent() override;

    Hook<void()> layoutChanged, metronomeChanged;
    Hook<juce::String()> currentSongName;

    // The commands of the buttons and keys.
    void record();
    void playPause();
    void stop();
    void toggleLoop();
    // Whether it acted.
    bool undo();
    // False (nothing done) without a take or while capturing; else the save flow starts.
    bool saveTake();
    // At quit: a take or a dub being recorded stops as STOP stops it, and a
    // take with unsaved audio is written as its automatic file (kept beside
    // the profiles when its folder can't have it). The next start is told
    // (through UiSettings) where it went, or why it could not be written.
    void saveAtQuit();
    void refreshTakes();

    void setExpanded (bool shouldBeExpanded);
    bool isExpanded() const noexcept           { return expanded; }
    int getPreferredHeight() const noexcept    { return expanded ? 210 : 84; }

    // The take's file, empty for a take with no file of its own.
    const juce::File& getCurrentTakeFile() const noexcept   { return takes.getCurrentTakeFile(); }
    const juce::Array<juce::File>& getTakeFiles() const noexcept { return takes.getTakeFiles(); }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    void timerCallback();
    void refresh();
    void updateControls (int state, bool capturing);
    void updateTimeDisplay (int state);
    void updateCountInButton();
    void updateExpandState();

    void stopCapture();
    void togglePlayback();
    void closeTake();
    void trashTake();
    juce::String songNameNow() const;

    AudioRecorder& recorder;
    Transport& transport;
    Metronome& metronome;

    bool countUp = true, wasCapturing = false, skipAutoSave = false, dragOver = false, expanded = false;
    juce::String listSong, lastSong;
    bool songKnown = false;
    juce::Rectangle<float> statusDot;
    int paintedDot = -1;
    juce::String timeTip { "Click to switch count-up / count-down" };
    // Why the last REC did nothing, shown until refusalUntil (millisecond counter).
    static constexpr juce::uint32 refusalMilliseconds = 4000;
    juce::String refusal, refusalTip;
    juce::uint32 refusalUntil = 0;

    juce::Label title, timeDisplay, countInCaption, levelCaption, takesCaption;
    juce::TextButton expandButton, recButton { "REC" }, playButton, loopButton, undoButton, saveButton,
                     countInButton { "OFF" }, trashButton, loadButton;
    juce::Slider levelKnob;
    DialogHost dialogs { *this };
    RecorderTakeFiles takes { recorder, dialogs };
    RecorderTakeList takeList { recorder, takes };

    friend class RecorderComponentInspector;   // tests use the controls in place

    FrameTimer timer { *this, [this] { timerCallback(); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (RecorderComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderComponent)
};
