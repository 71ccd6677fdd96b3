#pragma once

#include "controls/ShortcutManager.h"
#include "journal/JournalTimerPanel.h"
#include "journal/LearningSong.h"
#include "journal/LearningPathsComponent.h"
#include "journal/PracticeJournal.h"
#include "journal/PracticeJournalComponent.h"
#include "practice/PracticeLibrary.h"
#include "practice/PracticeViewModel.h"
#include "practice/StepperSlider.h"
#include "tools/SetlistManager.h"

#include "ui/FrameTimer.h"
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "platform/Hook.h"

class PracticeLinkedPreset;
class PracticePlayer;

//==============================================================================
// The Practice view: the player's songs with their backing tracks, the
// waveform with A/B loop, markers and sections, TEMPO, KEY and LEVEL, the song
// editor ("Practice manager"), and the Journal and Song Explorer panes.
//
// The main component creates one on the first entry to PRACTICE with the
// engine's backing-track player, fills its hooks, attaches the setlist store,
// calls setCompactMode (true) and restoreSavedState, and from then on moves
// the same object between the compact panel of the main window and the full
// Practice window (setting setMovingBetweenWindows around each move). A
// profile reload deletes it and creates a new one.
//
// It shows and edits the application's practice library ("practice.xml")
// and journal ("journal.xml"), which outlive it, and saves what it changed
// at its saving points: when it is hidden, when it is destroyed, when playing
// stops, and on its own timer; nothing is written while nothing changed.
// When the stores are read again under it (a restore), its owner calls
// abandonUnsavedWork and replaces it: it then never writes again. Everything
// runs on the message thread; the backing-track player is reached only
// through its message-thread calls and single atomic stores.
//
// The view calls its hooks only when they are set. Its parts are nested
// collaborators, each in a file of its own: the layout and painting, the
// waveform, the transport, the backing track with its steppers, the
// sections, the song list with its rows and menus, the song editor, the
// links, the web-loop import and the drops; the linked preset is a class of
// its own. They share the library, the selected song and the view's modes
// through the view's PracticeViewModel and reach each other only through the
// actions the view fills in. Each part owns the controls it drives; the view
// adds them as its children (or the sidebar's) in one fixed order, keeps
// its own pane and mode buttons, and forwards its public calls to the parts.
class PracticeComponent : public juce::Component,
                          public juce::FileDragAndDropTarget,
                          public juce::TextDragAndDropTarget,
                          private juce::ChangeListener,
                          private PracticeViewModel::Listener
{
public:
    class Waveform;
    class SidebarResizer;
    class StarRating;
    class LearnCard;
    class LinkButton;

    //==============================================================================
    // Hooks the main component sets.
    Hook<juce::StringArray()> getPresetNames;
    Hook<juce::StringArray()> getSceneNames;
    Hook<int()> getActiveScene;
    Hook<std::vector<SetlistManager::Setlist>()> getSetlists;
    Hook<bool (const juce::String& presetName)> loadPreset;
    Hook<void (int scene)> onSceneChange;
    Hook<void()> onOpenFullWindowWithManager;
    Hook<void()> onOpenFullWindow;
    Hook<void()> onReturnToCompact;
    Hook<void()> onManagerDone;
    Hook<void()> onLayoutChanged;
    Hook<void (const juce::String& songId)> onSongSelected;
    Hook<bool (ShortcutManager::Action)> performAction;
    Hook<bool (bool on)> setMetronomeRunning;
    Hook<void (int bpm, int numerator, int denominator)> setTempoAndMeter;
    Hook<void()> onTimerFinished;

    //==============================================================================
    // On the application's stores of the profile.
    PracticeComponent (PracticePlayer& player, PracticeLibrary& library, PracticeJournal& journal);
    // On stores of its own, read from these files (tests, other profiles).
    PracticeComponent (PracticePlayer& player, const juce::File& libraryFile, const juce::File& journalFile);
    ~PracticeComponent() override;

    // The stores were (or are about to be) read again from their files: what
    // the view holds is stale. It stops playing and its timer, and never
    // saves again, not even when destroyed; a routine that runs is not logged.
    void abandonUnsavedWork();

    //==============================================================================
    // Modes and panes.
    void setCompactMode (bool compact);
    bool isCompactMode() const noexcept               { return model.isCompact(); }
    // The full layout's top edge: the given inset, or 16 without one.
    void setTopInset (std::optional<int> inset);
    void setJournalVisible (bool show);
    void setManagerVisible (bool show);
    bool isManagerVisible() const noexcept            { return model.isManagerVisible(); }
    bool isJournalVisible() const noexcept            { return model.isJournalVisible(); }
    bool isExplorerVisible() const noexcept           { return model.isExplorerVisible(); }
    void updateSongListToggle();
    // Set by the main component while it moves the view between its windows:
    // being hidden then does not stop playback.
    void setMovingBetweenWindows (bool moving) noexcept   { movingBetweenWindows = moving; }

    //==============================================================================
    // The transport's shortcut actions.
    void togglePlayPause();
    void stopPlayback();
    void toggleLoop();

    //==============================================================================
    // Songs and setlists.
    void setSetlistManager (SetlistManager* manager);
    void restoreSavedState();
    void syncWithSetlists();
    void selectSong (int libraryIndex);
    // Stores the playing position and saves the library and, when changed, the journal.
    void saveChanges();
    // Songs linking the old preset name link the new one; saves.
    void renameLinkedPreset (const juce::String& oldName, const juce::String& newName);
    // The loaded song links a preset.
    bool currentSongHasPreset() const;
    // Loads the selected song's linked preset now (the host held it back
    // while Practice was not shown).
    void loadLinkedPreset();
    // The selected song has a backing-track file.
    bool hasBackingTrack() const;
    // The song of a routine step opens at the step's speed.
    void openRoutineStep (const JournalRoutine::Step& step);
    // The song whose backing track the player holds; empty for none.
    juce::String getLoadedSongId() const;

    // A setlist entry chosen in the main window opens as its practice song
    // (found by id, by the entry it was made for, or created).
    void openSetlistSong (const juce::String& setlistName, const SetlistManager::Song& entry);
    // The Song Explorer's "Add to a setlist": the player picks the setlist.
    void addCatalogSongToSetlist (const LearningSong& entry);
    // A jam mix sent to Practice becomes a song; its id, empty when the file is missing.
    juce::String addSongFromJam (const juce::File& file, const juce::String& title, const juce::String& presetName);
    // Adds the song to the routine, or to a new one the player names when the id is empty.
    void addSongToRoutine (const juce::String& songId, const juce::String& routineId);

    //==============================================================================
    // Web loops handed over as a tonmarr:// link or a .tonmarr-practice file:
    // the player picks the song they go to.
    void importWebLoopFile (const juce::File& file);
    void importWebLoopLink (const juce::String& link);
    void showWebLoopMessage (const juce::String& text);
    // Appends the song's "Web loops" submenu; its results (above 5000) go to
    // handleWebLoopMenuResult, which is false for any other result.
    void addWebLoopMenu (juce::PopupMenu& menu, const juce::String& songId);
    bool handleWebLoopMenuResult (int result, const juce::String& songId);

    PracticeLibrary& getLibrary() noexcept            { return model.getLibrary(); }
    PracticeJournal& getJournal() noexcept            { return journal; }
    int getSelectedSong() const noexcept              { return model.getSelectedIndex(); }

    //==============================================================================
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInTextDrag (const juce::String& text) override;
    void textDragEnter (const juce::String& text, int x, int y) override;
    void textDragExit (const juce::String& text) override;
    void textDropped (const juce::String& text, int x, int y) override;

    //==============================================================================




private:
    class Layout;
    class Transport;
    class BackingTrack;
    class Sections;
    class SongList;
    class SongEditor;
    class SongRow;
    class SongMenus;
    class Links;
    class WebLoops;
    class Drops;

    friend class PracticeViewInspector;   // tests look at the members in place

    //==============================================================================
    void timerCallback();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void selectedSongEdited() override;
    void songsChanged() override;
    void statusShown (const juce::String& text) override;
    void dropHoverChanged() override;

    // Construction steps.
    void build();
    void setUpLabels();
    void setUpButtons();
    void connectHandlers();

    // What the controls do.
    void toggleExplorer();

    // The player loads the selected song when it holds another song or track.
    void reloadIfChanged();
    // The song editor linked the selected song to another preset.
    void linkedPresetChosen();

    void refreshEditor();
    // The player's controls as the selected song shows them.
    void refreshPlayer();

    // The stores of a view made on files of its own; empty on the application's.
    struct OwnStores
    {
        std::unique_ptr<PracticeLibrary> library;
        std::unique_ptr<PracticeJournal> journal;
    };

    PracticeComponent (PracticePlayer&, OwnStores&&);
    PracticeComponent (PracticePlayer&, PracticeLibrary&, PracticeJournal&, OwnStores&&);

    //==============================================================================
    OwnStores ownStores;
    PracticeViewModel model;
    juce::Component sidebar;
    std::unique_ptr<SidebarResizer> sidebarResizer;
    PracticePlayer& player;
    PracticeJournal& journal;
    LearningPathsComponent songExplorer;
    PracticeJournalComponent journalPage { journal };
    JournalTimerPanel timerPanel { journal };
    juce::TextButton journalButton { "JOURNAL" };
    juce::TextButton explorerButton { "SONG EXPLORER" };
    std::unique_ptr<Waveform> waveform;
    juce::TextButton managerButton { "Practice manager" }, windowModeButton;

public:
    // Filled by the constructor; a test or the main component may replace them.
    Hook<bool (const juce::URL&)> openUrl;
    Hook<bool (const juce::URL&)> openUrlInNewWindow;
    Hook<bool (const juce::File&)> openFile;

private:
    juce::Label statusLabel;

    //==============================================================================
    bool movingBetweenWindows = false;
    bool managerOpenedFromCompact = false;
    bool abandoned = false;   // the stores were read again under the view

    // The collaborators, after the controls they drive.
    std::unique_ptr<PracticeLinkedPreset> linkedPreset;
    std::unique_ptr<Transport> transport;
    std::unique_ptr<Sections> sections;
    std::unique_ptr<BackingTrack> backingTrack;
    std::unique_ptr<SongList> songs;
    std::unique_ptr<SongEditor> editor;
    std::unique_ptr<SongMenus> songMenus;
    std::unique_ptr<Links> links;
    std::unique_ptr<WebLoops> webLoops;
    std::unique_ptr<Drops> drops;
    std::unique_ptr<Layout> layout;

    FrameTimer timer { *this, [this] { timerCallback(); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PracticeComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticeComponent)
};
