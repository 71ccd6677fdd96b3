#pragma once

#include "rig/PresetLibrary.h"
#include "ui/DialogHost.h"
#include "ui/RoundedListBox.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

// The preset page of the Preset / Setlist Manager window: the groups, the
// presets of the selected group and, for the selected preset, its group and
// its four scene names. Groups are added, renamed and deleted, presets
// renamed, deleted and moved between groups; every change goes straight to
// the preset library, which validates and saves presets.xml, and refusals
// are told in a message.
//
// Group ids: 0 is the ungrouped bucket (listed only while the library has
// ungrouped presets, see PresetLibrary::hasUngroupedPresets), k + 1 the
// library's group k, -1 none. The page does not listen to the library: a
// change made elsewhere shows at the next selection or opening.
//
// The owner fills the hooks; dialog results run only while the page exists.
// Message thread only.
class PresetEditorComponent : public juce::Component
{
public:
    explicit PresetEditorComponent (PresetLibrary&);
    ~PresetEditorComponent() override;

    // After the page changed the library's groups or presets.
    Hook<void()> onLibraryChanged;
    Hook<void (const juce::String& oldName, const juce::String& newName)> onPresetRenamed;
    // After a scene name of the preset at this index was stored.
    Hook<void (int presetIndex)> onSceneRenamed;

    // Shows the preset in its group; -1 or out of range shows the first
    // group and its first preset.
    void selectPreset (int index);
    void focusSceneNameField();

    int getSelectedGroupId() const noexcept             { return selectedGroup; }
    int getSelectedPresetIndex() const noexcept         { return selectedPreset; }

    // The controls, for the window's owner and tests.
    juce::ListBox& getGroupList() noexcept              { return groupList; }
    juce::ListBox& getPresetList() noexcept             { return presetList; }
    juce::ComboBox& getGroupChoice() noexcept           { return groupChoice; }
    juce::TextEditor& getSceneEditor (int scene)        { return sceneEditors[juce::jlimit (0, 3, scene)]; }
    juce::TextButton& getAddGroupButton() noexcept      { return addGroupButton; }
    juce::TextButton& getRenameGroupButton() noexcept   { return renameGroupButton; }
    juce::TextButton& getDeleteGroupButton() noexcept   { return deleteGroupButton; }
    juce::TextButton& getRenamePresetButton() noexcept  { return renamePresetButton; }
    juce::TextButton& getDeletePresetButton() noexcept  { return deletePresetButton; }
    juce::TextButton& getDoneButton() noexcept          { return doneButton; }

    // What a row of the group list shows, and the presets the preset list shows.
    juce::String getGroupRowText (int row) const;
    const juce::Array<int>& getShownPresets() const noexcept { return shownPresets; }

    void resized() override;

private:
    class GroupListModel : public juce::ListBoxModel
    {
    public:
        explicit GroupListModel (PresetEditorComponent& p) : panel (&p) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;

    private:
        PresetEditorComponent* panel;
    };

    class PresetListModel : public juce::ListBoxModel
    {
    public:
        explicit PresetListModel (PresetEditorComponent& p) : panel (&p) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;

    private:
        PresetEditorComponent* panel;
    };

    bool isBucketListed() const                         { return library.hasUngroupedPresets(); }
    // Row r of the group list is id r + offset.
    int groupRowOffset() const                          { return isBucketListed() ? 0 : 1; }
    // The library's group name for a group id; empty for the bucket and none.
    juce::String groupNameOf (int id) const             { return id > 0 ? library.getGroupName (id - 1) : juce::String(); }
    juce::String groupLabelOf (int id) const;

    void selectGroup (int id);
    void selectPresetRow (int row);
    void selectGroupRow (int row);

    void refreshGroupList();
    void refreshPresetList();
    void refreshGroupChoice();
    void refreshSceneFields();
    void updateGroupButtons();

    void commitScene (int scene);
    void commitAllScenes();

    void addGroup();
    void renameGroup();
    void deleteGroup();
    void renamePreset();
    void deletePreset();
    void movePresetToChosenGroup();
    void hideWindow();
    void notifyLibraryChanged();

    void refuse (const juce::String& title, const juce::String& text);

    PresetLibrary& library;
    int selectedGroup = -1, selectedPreset = -1;
    juce::Array<int> shownPresets;
    bool updating = false;
    GroupListModel groupModel { *this };
    PresetListModel presetModel { *this };

    juce::Label groupsLabel, presetsLabel;
    RoundedListBox groupList, presetList;
    juce::TextButton addGroupButton, renameGroupButton, deleteGroupButton, renamePresetButton, deletePresetButton,
        doneButton;
    juce::Label moveLabel;
    juce::ComboBox groupChoice;
    juce::Label scenesLabel;
    juce::Label sceneLetters[4];
    juce::TextEditor sceneEditors[4];
    // While set, the scene editors' texts are the page's own doing and are not stored.
    bool sceneEditLock = false;
    DialogHost dialogs { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetEditorComponent)
};
