#pragma once

#include "ui/DialogHost.h"
#include "ui/FrameTimer.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <map>
#include <memory>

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
// Message thread only. A 20 Hz timer pulls the engine's state into the
// controls and finishes takes the audio thread ended; every dialog holds a
// safe pointer to the panel and does nothing once it is gone.
class RecorderComponent : public juce::Component,
                          public juce::FileDragAndDropTarget,
                          private juce::ListBoxModel
{
public:
    RecorderComponent (AudioRecorder& recorder, Transport& transport, Metronome& metronome);
    ~RecorderComponent() override;

    std::function<void()> layoutChanged, metronomeChanged;
    std::function<juce::String()> currentSongName;

    // The commands of the buttons and keys.
    void record();
    void playPause();
    void stop();
    void toggleLoop();
    // Whether it acted.
    bool undo();
    // False (nothing done) without a take or while capturing; else the save flow starts.
    bool saveTake();
    void refreshTakes();

    void setExpanded (bool shouldBeExpanded);
    bool isExpanded() const noexcept           { return expanded; }
    int getPreferredHeight() const noexcept    { return expanded ? 210 : 84; }

    // The take's file, empty for a take with no file of its own.
    const juce::File& getCurrentTakeFile() const noexcept   { return currentTakeFile; }
    const juce::Array<juce::File>& getTakeFiles() const noexcept { return takeFiles; }

    // A take name without the suffixes earlier saves added (" - Mix",
    // " - Dub 2", "_mix" ...), so that new ones never pile up.
    static juce::String takeBaseName (const juce::String& name);

    // The file name the save chooser offers for a kind of WAV (AudioRecorder::WavKind).
    static juce::String offeredFileName (const juce::String& takeName, int kind, bool layered, int dubCount);

    // A file lies in the Recordings folder, at any depth.
    static bool isInRecordings (const juce::File& file);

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
    // The dub that the automatic file of a dub wrote, so that undoing it
    // brings the file before it back.
    struct DubRecord
    {
        bool set = false;
        juce::File preDubFile, mixFile;
        juce::String takeName;
    };

    void timerCallback();
    void refresh();
    void updateControls (int state, bool capturing);
    void updateTimeDisplay (int state);
    void updateCountInButton();
    void updateExpandState();
    bool isCapturing() const;

    void stopCapture();
    void togglePlayback();
    void closeTake();
    void forgetTake();
    void trashTake();

    // Take files.
    void autoSaveTake();
    void startSaveFlow();
    // A question with two answers and Cancel; an answer's action runs only while the panel exists.
    void askChoice (const juce::String& title, const juce::String& message, const juce::String& first,
                    const juce::String& second, std::function<void()> onFirst, std::function<void()> onSecond);
    void chooseSaveFile (int kind);
    // The chosen file with ".wav" added unless it has it; asks before
    // replacing a file the added extension reaches.
    void saveToFile (const juce::File& file, int kind);
    void writeChosenFile (const juce::File& file, int kind);
    void trashReplacedFile (const juce::File& previous);
    void deleteTakes (const juce::Array<juce::File>& files);
    void showRenameDialog (const juce::File& file);
    void renameTake (const juce::File& file, const juce::String& typed);
    void showLoadChooser();
    void loadWithPrompt (const juce::File& file);
    void loadAudioFile (const juce::File& file);
    void showRowMenu (int row, const juce::File& file);
    void showWriteFailure (const juce::Result& result);
    void fileMoved (const juce::File& from, const juce::File& to);
    double takeLength (const juce::File& file);
    juce::AudioFormatManager& formats();
    juce::String songNameNow() const;

    // ListBoxModel.
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    juce::String getTooltipForRow (int row) override;

    AudioRecorder& recorder;
    Transport& transport;
    Metronome& metronome;

    bool countUp = true, wasCapturing = false, skipAutoSave = false, dragOver = false, expanded = false;
    juce::File currentTakeFile;
    juce::String listSong, lastSong;
    bool songKnown = false;
    DubRecord dub;
    juce::Array<juce::File> takeFiles;
    std::map<juce::String, std::pair<juce::Time, double>> takeLengthCache;
    std::unique_ptr<juce::AudioFormatManager> formatManager;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Rectangle<float> statusDot;
    int paintedDot = -1;
    juce::String timeTip { "Click to switch count-up / count-down" };

    juce::Label title, timeDisplay, countInCaption, levelCaption, takesCaption;
    juce::TextButton expandButton, recButton { "REC" }, playButton, loopButton, undoButton, saveButton,
                     countInButton { "OFF" }, trashButton, loadButton;
    juce::Slider levelKnob;
    juce::ListBox takeList { "Takes", this };
    DialogHost dialogs { *this };

    friend class RecorderComponentInspector;   // tests use the controls in place

    FrameTimer timer { *this, [this] { timerCallback(); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (RecorderComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderComponent)
};
