#pragma once

// The soak test's actions and the steps they share: dialogs answered as the
// player answers them, the windows and views reached as a click reaches
// them, and the waits for the looper and its automatic save.

#include "SoakActions.h"
#include "jam/JamSessions.h"
#include "ui/MainComponent.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class JamSessionsList;
class PracticeComponent;
class PracticeJournalComponent;
class RiffEditorComponent;
class SetlistEditorComponent;
class SettingsComponent;

// The main component's members in place.
class MainComponentInspector
{
public:
    static JamSessions* jamSessions (MainComponent& m)      { return m.jamSessions.get(); }
    static SetlistManager& setlists (MainComponent& m)      { return m.setlistManager; }
    static RiffManager& jamLibrary (MainComponent& m)       { return m.jamLibrary; }
};

namespace soak::steps
{
    constexpr int playMode = 0, practiceMode = 1, jamMode = 2;

    juce::String nameFor (const char* prefix, const Action&);

    //==============================================================================
    // Dialogs: the one of that title, waited for; filled in and answered with
    // a button's result (false when it did not come); the others closed.
    juce::AlertWindow* waitForAlert (const juce::String& title, int timeoutMs = 3000);
    bool answer (Context&, const juce::String& title, int result,
                 const std::vector<std::pair<juce::String, juce::String>>& fields = {});
    void closeStrayAlerts (Context&);

    //==============================================================================
    // Where things are.
    MainComponent& mainOf (Context&);
    void showMode (Context&, int mode);
    // The Preset / Setlist Manager closed, as before the scene bar's commands.
    void closeLibraryManager (Context&);
    juce::String selectPreset (Context&, juce::uint32 a);
    // Until no preset loads or writes, and the pause after a load is over
    // (a dialog opened before that is dropped when the load changes the preset).
    void waitForRig (Context&);
    juce::StringArray fourScenes (juce::StringArray names);
    SetlistEditorComponent* setlistEditor (Context&);
    PracticeComponent* practiceView (Context&);
    RiffRecorderComponent& jamView (Context&);
    RiffRecorder& looper (Context&);
    RiffManager& jamLibrary (Context&);
    juce::String currentJamId (Context&);
    std::optional<RiffManager::Jam> pickJam (Context&, juce::uint32 a, int& index);
    void waitForJamSave (Context&);
    bool waitForLooper (Context&, const std::function<bool()>& done, int timeoutMs = 60000);

    //==============================================================================
    // The actions.
    bool presetLoad (Context&, const Action&);
    bool presetSaveAs (Context&, const Action&);
    bool presetRename (Context&, const Action&);
    bool presetDuplicate (Context&, const Action&);
    bool presetDelete (Context&, const Action&);
    bool sceneRename (Context&, const Action&);
    bool sceneCopy (Context&, const Action&);
    bool sceneAdd (Context&, const Action&);
    bool presetSave (Context&, const Action&);

    bool setlistAdd (Context&, const Action&);
    bool setlistRename (Context&, const Action&);
    bool setlistDelete (Context&, const Action&);
    bool setlistAddSong (Context&, const Action&);
    bool setlistMoveSong (Context&, const Action&);
    bool setlistRemoveSong (Context&, const Action&);

    bool practiceEditTitle (Context&, const Action&);
    bool practiceLinkPreset (Context&, const Action&);
    bool practiceAddToSetlist (Context&, const Action&);
    bool journalLog (Context&, const Action&);
    bool journalAddGoal (Context&, const Action&);
    bool journalDeleteGoal (Context&, const Action&);
    bool journalAddRoutine (Context&, const Action&);
    bool journalRenameRoutine (Context&, const Action&);
    bool journalDeleteRoutine (Context&, const Action&);

    bool jamRecord (Context&, const Action&);
    bool jamOverdub (Context&, const Action&);
    bool jamUndo (Context&, const Action&);
    bool jamClearPart (Context&, const Action&);
    bool jamClearAll (Context&, const Action&);
    bool jamNew (Context&, const Action&);
    bool jamLoad (Context&, const Action&);
    bool jamManagerBars (Context&, const Action&);
    bool jamManagerScene (Context&, const Action&);
    bool jamRename (Context&, const Action&);
    bool jamCopy (Context&, const Action&);
    bool jamGroup (Context&, const Action&);
    bool jamDelete (Context&, const Action&);
    bool loopsSearch (Context&, const Action&);

    bool rebindKey (Context&, const Action&);
    bool midiLearn (Context&, const Action&);
    bool makeBackup (Context&, const Action&);
    bool restoreBackup (Context&, const Action&);
    bool switchMode (Context&, const Action&);
}
