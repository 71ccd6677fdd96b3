#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/MediaWriteHold.h"
#include <functional>
#include <map>
#include <memory>
#include "platform/Hook.h"

class AudioRecorder;
class DialogHost;

// The recorder panel's take files: the file of the take in hand, the song's
// listed takes with their lengths, and the flows that write, rename, delete
// and load them, asking through the panel's dialogs.
//
// Every dialog and chooser result does nothing once this is gone. The owner
// sets listChanged (the take list must be read again) and changed (the list
// and the controls must be read again). Message thread only.
class RecorderTakeFiles : private MediaWriteHold::Listener
{
public:
    RecorderTakeFiles (AudioRecorder& recorder, DialogHost& dialogs);
    ~RecorderTakeFiles();

    Hook<void()> listChanged, changed;

    // The take's file, empty for a take with no file of its own.
    const juce::File& getCurrentTakeFile() const noexcept     { return currentTakeFile; }
    const juce::Array<juce::File>& getTakeFiles() const noexcept { return takeFiles; }

    // Reads the song's take files again, newest first.
    void readList (const juce::String& song);
    // The length of a take file in seconds, cached while the file is unchanged.
    double takeLength (const juce::File& file);

    // The take is dropped; it no longer has a file.
    void forgetTake();
    // The latest dub undone: the file its automatic save wrote goes to the
    // trash and the file before it is the take's again. True when it did.
    bool undoDubFile();

    // A take that just ended is written to the song's folder; a failure is
    // shown. While the media folder moves the file waits, and is written into
    // the new folder once the move is over. writeNewTake is the same without
    // the dialog or the wait, into the song's folder or the folder given: the
    // file written, none when nothing had to be, or the error.
    void autoSaveTake();
    juce::File writeNewTake (juce::Result& result, const juce::File& intoFolder = {});
    void startSaveFlow();
    // The chosen file with ".wav" added unless it has it; asks before
    // replacing a file the added extension reaches.
    void saveToFile (const juce::File& file, int kind);
    void deleteTakes (const juce::Array<juce::File>& files);
    void showRenameDialog (const juce::File& file);
    void showLoadChooser();
    void loadWithPrompt (const juce::File& file);

private:
    // The dub that the automatic file of a dub wrote, so that undoing it
    // brings the file before it back.
    struct DubRecord
    {
        bool set = false;
        juce::File preDubFile, mixFile;
        juce::String takeName;
    };

    // A question with two answers and Cancel; an answer's action runs only while this exists.
    void askChoice (const juce::String& title, const juce::String& message, const juce::String& first,
                    const juce::String& second, std::function<void()> onFirst, std::function<void()> onSecond);
    void chooseSaveFile (int kind);
    void writeChosenFile (const juce::File& file, int kind);
    void trashReplacedFile (const juce::File& previous);
    void renameTake (const juce::File& file, const juce::String& typed);
    void loadAudioFile (const juce::File& file);
    void showWriteFailure (const juce::Result& result);
    void fileMoved (const juce::File& from, const juce::File& to);
    juce::AudioFormatManager& formats();
    void mediaWritesResumed() override;

    AudioRecorder& recorder;
    DialogHost& dialogs;

    juce::File currentTakeFile;
    DubRecord dub;
    juce::Array<juce::File> takeFiles;
    std::map<juce::String, std::pair<juce::Time, double>> takeLengthCache;
    std::unique_ptr<juce::AudioFormatManager> formatManager;
    std::unique_ptr<juce::FileChooser> chooser;
    bool autoSaveHeld = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RecorderTakeFiles)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecorderTakeFiles)
};
