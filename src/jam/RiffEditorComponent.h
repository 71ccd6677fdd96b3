#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "sources/JamTakeStore.h"
#include "sources/RiffManager.h"
#include "jam/JamManagerControls.h"
#include "jam/JamManagerLayout.h"
#include "ui/RoundedListBox.h"
#include "platform/Hook.h"

struct BeatProject;
class RiffRecorder;

// The Jam Manager: the details editor of the saved jams, shown inside the Jam
// view. For the jam the view's sidebar selects it shows and edits the name,
// group and linked preset, each loop's part name, scene, bars, drum pattern
// and audio, and the jam's mode, loop count and setup. Every edit is written
// to the jam library at once; there is no save step. Audio files dropped on a
// loop's cell (from the desktop or the Jam view's loop list) are imported
// into that loop.
//
// The Jam view creates it once with the library and the looper, sets the
// hooks, lays it over its work area and calls its selection, load and
// automatic-save operations. The selected jam is held by its storage id (a
// jam from before storage ids by its name, which follows a rename): the
// panel listens to the library and, after any change made anywhere, finds
// its jam again and shows it as stored, or nothing once it is deleted.
// The panel reaches the rest of the program only
// through the hooks, each called only when set. Every operation leaves its
// outcome in statusLabel and hands it to showStatus, so the view's status
// line shows what happened; a library write that fails is reported and the
// editor shows the library's contents again.
//
// Message thread only.
class RiffEditorComponent : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            public juce::DragAndDropTarget,
                            private RiffManager::Listener
{
public:
    RiffEditorComponent (RiffManager& library, RiffRecorder& looper);
    ~RiffEditorComponent() override;

    //==============================================================================
    // Hooks.
    Hook<void()> onChanged;                      // after every change of the library or the selection
    Hook<void()> onLoaded;                       // after a jam was loaded into the looper
    Hook<bool()> saveCurrentTake;                // before the looper's take is replaced; false cancels
    Hook<void (const RiffManager::Jam&)> onJamApplied;   // the loaded jam's settings for the view
    Hook<juce::StringArray()> getSceneNames;     // set: the scene rows are shown
    Hook<juce::StringArray (const juce::String& preset)> getPresetSceneNames;
    Hook<juce::StringArray()> getPresetNames;
    Hook<bool (const juce::String& preset)> loadPreset;
    Hook<juce::String()> getCurrentPresetName;
    Hook<void (int index)> onDeleteJam;
    Hook<void (const juce::String& jam, const juce::String& group)> onMoveJamToGroup;
    Hook<void (const juce::String& jam)> onNewGroup;
    // Every outcome line, for the view's status line.
    Hook<void (const juce::String& text)> showStatus;
    // The jam the panel showed is no longer in the library (it was deleted).
    Hook<void()> onSelectedJamGone;

    //==============================================================================
    // Selection and loading (called by the Jam view).
    int findLoadedJam() const                                { return takes.findLoadedJam(); }
    // The take's identity and saves become the Jam window's autosave's.
    void shareTakeSave (JamTakeSave& save)                   { takes.shareWith (save); }
    void selectAndLoadJam (int index);
    void selectJam (int index);
    void selectRow (int index);
    void reloadFromLibrary();
    void refreshList();
    bool hasSelection() const;
    int getSelectedJamIndex() const noexcept                 { return selectedJamIndex; }

    // Loads the selected jam into the looper.
    void loadJam();
    // The Jam view's automatic save of the looper's take; true when stored.
    bool saveJam (const RiffManager::Jam& captured, bool saveAudio);

    //==============================================================================
    // Editing.
    void showJamPage();
    void refreshEditor();
    void refreshPresetChoices();
    void refreshSceneChoices();
    void refreshGroupChoices();
    void storeEditorValues();
    void setTwoLoops (bool twoLoops);
    void applyBeat (bool loopA, const BeatProject& beat);
    void updateLoopRows();
    juce::String getLoopFileLabel (int part) const;
    void chooseLoopFile (int part);
    void assignLoopFile (const juce::File& file, int part);
    juce::File getLoopAudioFile (int part) const;
    void clearLoopAudio (int part);

    // Library commands.
    void showAddJamDialog (const juce::String& group);
    void commitNameEdit();

    //==============================================================================
    // Drops.
    static bool isAudioFile (const juce::File& file);
    int loopCellAt (juce::Point<int> point) const;
    void setDropHighlight (int cell);
    int getDropHighlight() const noexcept                    { return dropHighlight; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    // The last outcome line.
    juce::String getStatusText() const                       { return statusLabel.getText(); }

    // The controls, for the view's tests and its key hints.
    JamManagerControls& getControls() noexcept               { return controls; }
    juce::Rectangle<int> getAudioCell (int part) const       { return part == 0 ? audioCellA : audioCellB; }

private:
    class LibraryListModel : public juce::ListBoxModel
    {
    public:
        explicit LibraryListModel (RiffEditorComponent& p) : panel (p) {}
        int getNumRows() override;
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        void selectedRowsChanged (int lastRowSelected) override;
    private:
        RiffEditorComponent& panel;
    };

    void jamsChanged() override;
    void jamRenamed (const juce::String& oldName, const juce::String& newName) override;
    // The jam at index (none outside the library) becomes the selected one.
    void setSelected (int index);
    std::optional<RiffManager::Jam> selectedJam() const;
    void setStatus (const juce::String& text);
    // A refused write: the status says so and the editor shows the library again.
    void reportWriteFailure();
    void changed()                                           { if (onChanged != nullptr) onChanged(); }
    void wireControls();
    void onTempoEdited();
    void onPresetChosen();
    void onGroupChosen();
    void addJam (const juce::String& name, const juce::String& group);
    void repaintCells();

    RiffManager& library;
    RiffRecorder& looper;
    JamTakeStore takes;

    int selectedJamIndex = -1;
    juce::String selectedId, selectedName;
    bool suppressSelection = false;
    juce::uint64 listGeneration = 0;

    LibraryListModel listModel { *this };
    RoundedListBox libraryList;
    JamManagerControls controls;
    juce::Label statusLabel;

    JamManagerLayout::Areas areas;
    juce::Rectangle<int> audioCellA, audioCellB;
    int dropHighlight = -1;
    bool suppressSceneEdits = false, suppressPresetEdits = false;

    std::shared_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RiffEditorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffEditorComponent)
};
