#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

#include "rig/SceneEngine.h"
#include "ui/ChainEditorWindows.h"
#include "ui/PluginAddMenu.h"
#include "ui/PluginChainRow.h"
#include "ui/PluginEditorWindow.h"
#include "ui/PluginSlotCommands.h"
#include "platform/Hook.h"

class PluginChain;
class PluginManager;

// The list view of one plug-in chain: a row per slot and an add button. It
// edits the chain through the chain's own operations and tells its owner
// about every edit through the hooks below, in a fixed order: a before-hook,
// the chain operation, an after-hook, the rows rebuilt, onChainChanged last.
// It owns the plug-in editor windows of its chain, the undo steps of
// removals, and the slot commands (PluginSlotCommands) that its slot menu
// (PluginSlotMenu) runs. Message thread only.
class PluginChainComponent : public juce::Component,
                             public juce::DragAndDropContainer,
                             public juce::DragAndDropTarget,
                             private juce::Timer,
                             private PluginSlotCommands::ViewSteps
{
public:
    using SlotScenes = std::shared_ptr<SceneEngine::LiveSlotScenes>;

    //==============================================================================
    // Hooks; each may be empty.
    Hook<void()> onChainChanged, onPluginAdded, onScanRequested;
    Hook<void (int slot)> onBeforeDuplicate;
    Hook<void (int source, int copy)> onSlotDuplicated;
    Hook<void()> onUndoStepAdded;
    Hook<void (int slot)> onSlotRemoved, onSlotReloaded, onBeforeSlotRemoved;
    Hook<SlotScenes (int slot)> captureSlotScenes;
    Hook<void (int slot)> onBeforeSlotRestored;
    Hook<void (int slot, SlotScenes)> onRestoreSlotScenes;
    Hook<void (int from, int to)> onSlotMoved;
    Hook<void (int slot)> onSlotBypassToggled;
    Hook<bool (int slot)> hasSceneVariations;
    Hook<bool (int slot, int scene)> sceneDiffersForSlot;
    Hook<bool (int scene)> isSceneDefined;
    Hook<int()> getActiveScene;
    Hook<juce::String (int scene)> getSceneName;
    Hook<void (int slot, int scene)> onSceneLetterClicked;
    Hook<void (int slot)> onEditorShown, onEditorClosed, onEditorActivity;

    //==============================================================================
    PluginChainComponent (PluginChain& chain, PluginManager& manager);
    ~PluginChainComponent() override;

    PluginChain& getChain() noexcept                       { return chain; }
    PluginManager& getPluginManager() noexcept             { return manager; }
    bool isKeysChain() const noexcept;

    // Rows are made afresh after every structural edit.
    void rebuildRows();
    // The chain's contents were replaced: the undo steps go, the rows are rebuilt.
    void resetFromChain();
    // Scene letters, properties and tooltips of every row again.
    void updateRowStates();
    // While set, the 4 Hz timer leaves the rows alone.
    void setHoldFlag (bool shouldHold)                     { holdRowRefresh = shouldHold; }
    bool isHoldingRows() const noexcept                    { return holdRowRefresh; }

    void toggleSlotBypass (int slot);

    void setAddButtonText (const juce::String& text);
    void updateAddButton();
    void setFirstPluginHint (bool on)                      { firstPluginHint = on; }

    void setShowSceneLetters (bool shouldShow);
    bool getShowSceneLetters() const noexcept              { return showSceneLetters; }
    void setEditorsAlwaysOnTop (bool onTop)               { editorWindows.setEditorsAlwaysOnTop (onTop); }

    int getIdealHeight() const;
    int getNumRows() const noexcept                        { return (int) rows.size(); }
    juce::uint64 getRowsGeneration() const noexcept        { return rowsGeneration; }

    //==============================================================================
    // Editor windows
    void openEditor (int slot)                             { editorWindows.openEditor (slot); }
    // A visible editor window shows the slot's live plug-in.
    bool hasOpenEditor (int slot) const                    { return editorWindows.hasOpenEditor (slot); }
    PluginEditorWindow* getEditorWindow (int slot) const   { return editorWindows.getEditorWindow (slot); }
    void closeAllEditors()                                 { editorWindows.closeAllEditors(); }
    void closeEditorsOfLoadedSlots()                       { editorWindows.closeEditorsOfLoadedSlots(); }
    void closeEditorsOf (juce::AudioPluginInstance* instance)   { editorWindows.closeEditorsOf (instance); }
    void detachEditorsOfCrashedSlots()                     { editorWindows.detachEditorsOfCrashedSlots(); }
    void renameEditorsOf (const juce::AudioPluginInstance* instance, const juce::String& name)
    {
        editorWindows.renameEditorsOf (instance, name);
    }
    void placeEditorWindow (juce::Component& window, juce::Rectangle<int> anchor = {})
    {
        editorWindows.placeEditorWindow (window, anchor);
    }

    //==============================================================================
    // Adding plug-ins
    void showAddMenu()                                     { addMenu.showAddMenu(); }
    void buildPluginMenu (juce::PopupMenu& menu, const juce::Array<juce::PluginDescription>& candidates,
                          juce::Array<juce::PluginDescription>& items, int firstId,
                          const std::function<bool (const juce::PluginDescription&)>& filter,
                          const std::function<void()>& onFavouriteToggled)
    {
        addMenu.buildPluginMenu (menu, candidates, items, firstId, filter, onFavouriteToggled);
    }
    void addPlugin (const juce::PluginDescription& description);
    // The add menu's plug-ins that fit this chain now.
    juce::Array<juce::PluginDescription> getAddCandidates() const   { return addMenu.getAddCandidates(); }

    //==============================================================================
    // Removal, undo and moves
    using RemovedPlugin = RemovedChainPlugin;
    using UndoStep = ChainUndoStep;

    static constexpr int maxUndoSteps = 20;

    void showSlotMenu (int slot);
    PluginSlotCommands& getSlotCommands() noexcept         { return slotCommands; }
    void confirmRemovePlugin (int slot);
    void removePlugin (int slot, bool recordUndo);
    void pushUndoStep (UndoStep step);
    bool undoLastRemoval();
    bool restoreRemovedPlugin (const RemovedPlugin& record);
    int getNumUndoSteps() const noexcept                   { return (int) undoSteps.size(); }
    int indexOfInstance (const juce::AudioPluginInstance* instance) const;

    // What a later answer (a menu, a dialog) needs to find a slot again: its
    // plug-in when it has one (also a crashed one, compared by address only),
    // else its index, which holds only while the rows are the same.
    struct SlotRef
    {
        const juce::AudioPluginInstance* instance = nullptr;
        int index = -1;
        juce::uint64 generation = 0;
    };

    SlotRef refForSlot (int slot) const;
    // The slot's index now, or -1 when it is gone.
    int findSlot (const SlotRef& ref) const;
    // Moves a slot as a drop does; nothing for a move onto itself.
    void moveSlot (int from, int to);
    int dropIndexForY (int y) const;
    int getDropIndex() const noexcept                      { return dropIndex; }

    //==============================================================================
    using Row = PluginChainRow;
    using DragHandle = PluginChainRow::DragHandle;

    Row* getRow (int slot) const;
    juce::TextButton& getAddButton() noexcept              { return addButton; }

    //==============================================================================
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void enablementChanged() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    void timerCallback() override;
    // removePlugin's work; the record is returned instead of being pushed as
    // an undo step when pushStep is false (a replacement pushes its own).
    std::shared_ptr<RemovedPlugin> takeOutPlugin (int slot, bool recordUndo, bool pushStep) override;
    // Alerts of the view stay above the main window while it is pinned.
    void keepAlertWithWindow (juce::AlertWindow& alert) override;
    void layoutChangedRows (const std::vector<bool>& changed);
    void dropUndoStepsAdding (const juce::AudioPluginInstance* instance) override;
    void returnKeyboardFocus();
    void showChainError (const juce::String& title, const juce::String& error) override;
    bool isOurDrag (const SourceDetails&) const;

    PluginChain& chain;
    PluginManager& manager;
    juce::TextButton addButton;
    juce::String addButtonBaseText { "+   ADD PLUGIN" };
    bool firstPluginHint = false;
    std::vector<std::unique_ptr<Row>> rows;
    juce::uint64 rowsGeneration = 0;
    int dropIndex = -1;
    bool holdRowRefresh = false, showSceneLetters = true;
    std::vector<UndoStep> undoSteps;
    PluginSlotCommands slotCommands { *this, *this };
    ChainEditorWindows editorWindows { *this, chain };
    PluginAddMenu addMenu { *this, chain, manager };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginChainComponent)
};
