/*
 * Runs the page where presets are grouped, moved, renamed and deleted and their four scene names
 * edited. Its state is selectedGroup, selectedPreset and shownPresets; group id 0 is the bucket of
 * ungrouped presets, id n above 0 is library group n - 1, and -1 is none. List clicks reach
 * selectGroup and selectPresetRow, which store typed scene names before they change the selection
 * and refill the controls. The group and preset edits change the library, refresh the lists and
 * then notify the owner. Two flags stop feedback: updating mutes the list callbacks, sceneEditLock
 * mutes the scene commits.
 */
#include "ui/PresetEditorComponent.h"
#include "rig/Preset.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    constexpr int nameDialogWidth = 320;
    const char* const uniqueNameText = "Enter a unique non-empty name.";
    const char* const notSavedText = "The preset library could not be saved. Your saved file has been preserved.";

    void paintRowText (juce::Graphics& g, const juce::String& text, int width, int height, bool selected)
    {
        if (selected)
            drawSelectedRowBackground (g, width, height);

        g.setFont (semiBoldFont (14.0f));
        g.setColour (Palette::textPrimary);
        g.drawText (text, 8, 0, width - 16, height, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
int PresetEditorComponent::GroupListModel::getNumRows()
{
    return panel->library.getNumGroups() + (panel->isBucketListed() ? 1 : 0);
}

void PresetEditorComponent::GroupListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    paintRowText (g, panel->getGroupRowText (row), width, height, selected);
}

// ListBox makes this call for selections set from code as well as for clicks, so updating tells
// the two apart. The row is -1 when the selection was cleared, which leaves the shown group as it
// is.
void PresetEditorComponent::GroupListModel::selectedRowsChanged (int row)
{
    if (! panel->updating && row >= 0)
        panel->selectGroup (row + panel->groupRowOffset());
}

int PresetEditorComponent::PresetListModel::getNumRows()
{
    return panel->shownPresets.size();
}

void PresetEditorComponent::PresetListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    paintRowText (g, panel->library.getPresetName (panel->shownPresets[row]), width, height, selected);
}

// Refreshes that highlight a row set updating first and then, where needed, call selectPresetRow
// themselves.
void PresetEditorComponent::PresetListModel::selectedRowsChanged (int row)
{
    if (! panel->updating && row >= 0)
        panel->selectPresetRow (row);
}

//==============================================================================
PresetEditorComponent::PresetEditorComponent (PresetLibrary& l)
    : library (l)
{
    for (auto [label, text] : { std::pair { &groupsLabel, "GROUPS" }, std::pair { &presetsLabel, "PRESETS" },
                                std::pair { &moveLabel, "MOVE TO GROUP" }, std::pair { &scenesLabel, "SCENES" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (headingFont (10.5f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, Palette::textSecondary);
        addAndMakeVisible (*label);
    }

    // The pair types are spelled out so that both model classes convert to the ListBoxModel
    // pointer and fit in one list.
    for (auto [list, model] : { std::pair<juce::ListBox*, juce::ListBoxModel*> { &groupList, &groupModel },
                                std::pair<juce::ListBox*, juce::ListBoxModel*> { &presetList, &presetModel } })
    {
        list->setModel (model);
        list->setRowHeight (28);
        list->setOutlineThickness (1);
        addAndMakeVisible (*list);
    }

    struct ButtonSpec { juce::TextButton* button; const char* text; const char* tooltip; std::function<void()> click; };

    for (auto& spec : { ButtonSpec { &addGroupButton, "ADD", "Add group", [this] { addGroup(); } },
                        ButtonSpec { &renameGroupButton, "RENAME", "Rename group", [this] { renameGroup(); } },
                        ButtonSpec { &deleteGroupButton, "DELETE", "Delete group", [this] { deleteGroup(); } },
                        ButtonSpec { &renamePresetButton, "RENAME", "Rename preset", [this] { renamePreset(); } },
                        ButtonSpec { &deletePresetButton, "DELETE", "Delete preset", [this] { deletePreset(); } },
                        ButtonSpec { &doneButton, "DONE", "", [this] { hideWindow(); } } })
    {
        spec.button->setButtonText (spec.text);
        spec.button->setTooltip (spec.tooltip);
        spec.button->setColour (juce::TextButton::buttonColourId, Palette::panel);
        spec.button->setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
        spec.button->onClick = spec.click;
        addAndMakeVisible (*spec.button);
    }

    // refreshGroupChoice fills the box without notification, so this runs for a choice made by the
    // user and not for a refresh.
    groupChoice.onChange = [this] { movePresetToChosenGroup(); };
    groupChoice.getProperties().set (StyleProperty::nameDropdown, true);
    addAndMakeVisible (groupChoice);

    for (int s = 0; s < 4; ++s)
    {
        auto& letter = sceneLetters[s];
        letter.setText (getDefaultSceneName (s), juce::dontSendNotification);
        letter.setJustificationType (juce::Justification::centred);
        letter.setFont (headingFont (13.0f, juce::Font::bold));
        letter.setColour (juce::Label::textColourId, sceneColour (s));
        addAndMakeVisible (letter);

        auto& editor = sceneEditors[s];
        editor.setInputRestrictions (3);
        editor.setFont (semiBoldFont (14.0f));
        editor.setColour (juce::TextEditor::textColourId, sceneColour (s));
        // Return and the later loss of focus both commit. The second finds the name already stored
        // and does nothing.
        editor.onReturnKey = [this, s] { commitScene (s); };
        editor.onFocusLost = [this, s] { commitScene (s); };
        addAndMakeVisible (editor);
    }

    {
        const juce::ScopedValueSetter<bool> busy (updating, true);
        refreshGroupList();
    }

    // With no preset asked for, this opens the first group in the list and, if it has presets,
    // selects the first one.
    selectPreset (-1);
    setSize (720, 580);
}

PresetEditorComponent::~PresetEditorComponent()
{
    // Typing left in a scene editor is not stored by a window going away.
    sceneEditLock = true;
    // The dialog callbacks capture this, so the dialogs are closed while the members they use
    // still exist.
    dialogs.close();
    // A ListBox keeps a plain pointer to its model, so both lists let go of theirs before the
    // members are destroyed.
    groupList.setModel (nullptr);
    presetList.setModel (nullptr);
}

juce::String PresetEditorComponent::groupLabelOf (int id) const
{
    return id > 0 ? library.getGroupName (id - 1) : library.getUngroupedLabel();
}

// Row plus offset is the group id. With the bucket listed the offset is 0 and row 0 is the bucket;
// without it the offset is 1 and row 0 is id 1, the library's first group.
juce::String PresetEditorComponent::getGroupRowText (int row) const
{
    return groupLabelOf (row + groupRowOffset());
}

//==============================================================================
void PresetEditorComponent::refreshGroupList()
{
    // The setter puts back the value it found, so this guard can nest inside a caller's guard
    // without ending it early.
    const juce::ScopedValueSetter<bool> busy (updating, true);
    // The list must know its new row count before selectRow, which ignores rows beyond the count
    // it last read.
    groupList.updateContent();

    // The bucket coming or going shifts the rows: the highlight stays on the selected group.
    const auto row = selectedGroup - groupRowOffset();

    if (selectedGroup >= 0 && juce::isPositiveAndBelow (row, groupModel.getNumRows()))
        groupList.selectRow (row);
    else
        groupList.deselectAllRows();

    // A rename leaves the row count unchanged, so the new text needs a repaint of its own.
    groupList.repaint();
}

// Reloads the presets of the selected group and keeps the selected preset highlighted if it is
// still among them. If it is not, the selection is dropped, and the group choice and scene fields
// are cleared to match.
void PresetEditorComponent::refreshPresetList()
{
    {
        const juce::ScopedValueSetter<bool> busy (updating, true);
        shownPresets = library.getPresetsInGroup (groupNameOf (selectedGroup));
        presetList.updateContent();
        presetList.repaint();

        // Rows and library indexes differ: with shownPresets holding 4, 7 and 9, preset 7 is row
        // 1. This early return leaves the scene editors alone, so unfinished typing survives a
        // refresh that keeps the preset.
        if (const auto row = shownPresets.indexOf (selectedPreset); selectedPreset >= 0 && row >= 0)
        {
            presetList.selectRow (row);
            return;
        }

        presetList.deselectAllRows();
    }

    selectedPreset = -1;
    refreshGroupChoice();
    refreshSceneFields();
}

// Item id 1 is the bucket and k + 2 is library group k, so the first group has id 2; a ComboBox
// reserves 0 for no selection. movePresetToChosenGroup reverses this numbering, and the two must
// change together.
void PresetEditorComponent::refreshGroupChoice()
{
    groupChoice.clear (juce::dontSendNotification);

    if (isBucketListed())
        groupChoice.addItem (library.getUngroupedLabel(), 1);

    for (int k = 0; k < library.getNumGroups(); ++k)
        groupChoice.addItem (library.getGroupName (k), k + 2);

    auto id = 1;
    const auto group = library.getPresetGroup (selectedPreset);

    if (selectedPreset >= 0 && group.isNotEmpty())
        id = library.indexOfGroup (group) + 2;

    groupChoice.setSelectedId (id, juce::dontSendNotification);
    groupChoice.setEnabled (selectedPreset >= 0);
}

void PresetEditorComponent::refreshSceneFields()
{
    // While the lock is held commitScene returns at once, so half-replaced texts cannot be stored
    // under the preset just selected.
    const juce::ScopedValueSetter<bool> lock (sceneEditLock, true);
    const auto selected = selectedPreset >= 0;

    for (int s = 0; s < 4; ++s)
    {
        sceneEditors[s].setEnabled (selected);
        sceneEditors[s].setText (selected ? library.getSceneName (selectedPreset, s) : juce::String(),
                                 juce::dontSendNotification);
    }
}

void PresetEditorComponent::updateGroupButtons()
{
    // The bucket's label can be renamed, but the bucket cannot be deleted, hence the stricter test
    // on the second button.
    renameGroupButton.setEnabled (selectedGroup >= 0);
    deleteGroupButton.setEnabled (selectedGroup > 0);
}

//==============================================================================
void PresetEditorComponent::commitScene (int scene)
{
    if (sceneEditLock || selectedPreset < 0)
        return;

    auto& editor = sceneEditors[scene];
    const auto newName = normaliseSceneName (editor.getText());
    const auto oldName = library.getSceneName (selectedPreset, scene);

    if (newName == oldName)
        return;

    // The lock also covers onSceneRenamed, so a listener that causes another commit cannot
    // re-enter the rename.
    const juce::ScopedValueSetter<bool> lock (sceneEditLock, true);

    if (library.renameScene (selectedPreset, scene, newName))
    {
        // The name is read back from the library, so the field shows what was stored rather than
        // what was typed.
        editor.setText (library.getSceneName (selectedPreset, scene), juce::dontSendNotification);

        if (onSceneRenamed != nullptr)
            onSceneRenamed (selectedPreset);
    }
    else
    {
        // A refused rename puts the old name back, which also keeps a later commit from trying the
        // same text again.
        editor.setText (oldName, juce::dontSendNotification);
    }
}

void PresetEditorComponent::commitAllScenes()
{
    for (int s = 0; s < 4; ++s)
        commitScene (s);
}

//==============================================================================
void PresetEditorComponent::selectGroupRow (int row)
{
    // Moves the highlight only. With updating set, the model does not pass the change on, so the
    // caller has to call selectGroup as well.
    const juce::ScopedValueSetter<bool> busy (updating, true);
    groupList.selectRow (row);
}

void PresetEditorComponent::selectGroup (int id)
{
    // Selecting the shown group again keeps its selected preset. A caller that needs a full reload
    // resets selectedGroup first, as deleteGroup does, or uses selectPreset, which has no such
    // shortcut.
    if (id == selectedGroup)
        return;

    // This has to come before the lock below, which would turn the commits into no-ops and lose
    // the typing.
    commitAllScenes();

    {
        const juce::ScopedValueSetter<bool> lock (sceneEditLock, true);
        selectedGroup = id;
        // A preset of the old group must not stay selected, so refreshPresetList finds none to
        // keep and clears the dependent fields.
        selectedPreset = -1;
        refreshPresetList();
        refreshGroupChoice();
        refreshSceneFields();
        updateGroupButtons();
    }

    if (shownPresets.isEmpty())
        return;

    {
        const juce::ScopedValueSetter<bool> busy (updating, true);
        // The guard keeps the list from reporting this row, so the selection itself is made by the
        // explicit call below.
        presetList.selectRow (0);
    }

    selectPresetRow (0);
}

void PresetEditorComponent::selectPresetRow (int row)
{
    // A row outside the list means no preset: typed names are still stored, then the fields are
    // emptied and disabled.
    if (! juce::isPositiveAndBelow (row, shownPresets.size()))
    {
        commitAllScenes();
        const juce::ScopedValueSetter<bool> lock (sceneEditLock, true);
        selectedPreset = -1;
        refreshGroupChoice();
        refreshSceneFields();
        return;
    }

    const auto index = shownPresets[row];

    if (index == selectedPreset)
        return;

    commitAllScenes();
    const juce::ScopedValueSetter<bool> lock (sceneEditLock, true);
    selectedPreset = index;
    refreshGroupChoice();
    refreshSceneFields();
}

// Shows the group that holds the preset, with the preset selected in it. An index outside the
// library counts as -1 and leads to the first listed group and its first preset. Since nothing is
// skipped when the index is unchanged, this also serves as a full reload after the bucket has left
// the list.
void PresetEditorComponent::selectPreset (int index)
{
    commitAllScenes();

    {
        const juce::ScopedValueSetter<bool> lock (sceneEditLock, true);
        const auto offset = groupRowOffset();
        // The starting id is that of row 0: the bucket when listed, otherwise the first library
        // group.
        auto id = offset == 0 ? 0 : 1;

        if (juce::isPositiveAndBelow (index, library.getNumPresets()))
        {
            const auto group = library.getPresetGroup (index);

            if (const auto k = library.indexOfGroup (group); group.isNotEmpty() && k >= 0)
                id = k + 1;
        }
        else
        {
            index = -1;
        }

        selectedGroup = id;
        selectedPreset = index;
        refreshGroupList();
        groupList.scrollToEnsureRowIsOnscreen (id - offset);

        // selectedPreset is set before this call, so the list finds and highlights it. With -1 it
        // ends with no row selected, and the block further down picks the first.
        refreshPresetList();
        refreshGroupChoice();
        refreshSceneFields();
        updateGroupButtons();
    }

    if (index < 0 && ! shownPresets.isEmpty())
    {
        {
            const juce::ScopedValueSetter<bool> busy (updating, true);
            presetList.selectRow (0);
        }

        selectPresetRow (0);
    }
    else if (const auto row = shownPresets.indexOf (selectedPreset); row >= 0)
    {
        presetList.scrollToEnsureRowIsOnscreen (row);
    }
}

void PresetEditorComponent::focusSceneNameField()
{
    auto& editor = sceneEditors[0];

    // The editor is disabled while no preset is selected, and a component that is not showing
    // cannot take the keyboard focus.
    if (editor.isShowing() && editor.isEnabled())
    {
        editor.grabKeyboardFocus();
        editor.selectAll();
    }
}

//==============================================================================
void PresetEditorComponent::refuse (const juce::String& title, const juce::String& text)
{
    dialogs.showOk (juce::MessageBoxIconType::NoIcon, title, text);
}

void PresetEditorComponent::addGroup()
{
    dialogs.askForName ("Add Group", "Name a genre or custom group for organising presets.", "GROUP NAME", {}, "Add",
                        nameDialogWidth, [this] (const juce::String& name)
    {
        const auto k = library.addGroup (name);

        if (k < 0)
        {
            // The library reports only that the add failed. If the name would have been allowed,
            // the cause is taken to be the save, otherwise the name; the other edits choose their
            // message in the same way.
            refuse ("Could not add group", library.canNameGroup (name, -1) ? notSavedText : uniqueNameText);
            return;
        }

        // The list is refreshed first so that the new row exists when it is highlighted. For k = 2
        // the id is 3, on row 3 with the bucket listed and row 2 without it.
        refreshGroupList();
        selectGroupRow (k + 1 - groupRowOffset());
        selectGroup (k + 1);

        notifyLibraryChanged();
    });
}

void PresetEditorComponent::renameGroup()
{
    // The id is copied now because the dialog answers later, when another group may be selected.
    const auto id = selectedGroup;

    if (id < 0)
        return;

    const auto bucket = id == 0;
    dialogs.askForName (bucket ? "Rename Default Group" : "Rename Group",
                        bucket ? "Rename the bucket for presets that are not in a custom group." : "Enter a new name for this group.",
                        "GROUP NAME", groupLabelOf (id), "Rename", nameDialogWidth, [this, id, bucket] (const juce::String& name)
    {
        // The bucket has no library index, so its label has its own setter. renameGroup reports
        // failure as a negative number and setUngroupedLabel as false.
        const auto renamed = bucket ? library.setUngroupedLabel (name) : library.renameGroup (id - 1, name) >= 0;

        if (! renamed)
        {
            const auto nameFits = library.canNameGroup (name, bucket ? PresetLibrary::ungroupedGroup : id - 1);
            refuse ("Could not rename group", nameFits ? notSavedText : uniqueNameText);
            return;
        }

        refreshGroupList();
        refreshPresetList();
        refreshGroupChoice();

        notifyLibraryChanged();
    });
}

void PresetEditorComponent::deleteGroup()
{
    const auto id = selectedGroup;

    if (id <= 0)
        return;

    const auto name = library.getGroupName (id - 1);
    dialogs.confirm (juce::MessageBoxIconType::WarningIcon, "Delete Group",
                     "Delete " + name.quoted() + "? Presets in it move to " + library.getUngroupedLabel() + ".",
                     [this, id, name] (int result)
    {
        // The index may stand for another group by the time the answer comes, so the deletion goes
        // ahead only if that index still has the name shown in the question.
        if (result != 1 || library.getGroupName (id - 1) != name)
            return;

        // Scene names are stored while selectedPreset is still set, since the selection is dropped
        // after the removal.
        commitAllScenes();

        if (! library.removeGroup (id - 1))
        {
            // The library kept the group; the page stays as it was.
            refuse ("Could not delete group", notSavedText);
            return;
        }

        // Ids above the removed group have shifted, so the old selection is void. Clearing it also
        // leaves the list with no highlighted row, so selecting row 0 counts as a change and
        // reaches selectGroup, which would ignore an id equal to the current one.
        selectedGroup = -1;
        selectedPreset = -1;
        refreshGroupList();
        groupList.selectRow (0);   // selects that group

        notifyLibraryChanged();
    });
}

void PresetEditorComponent::renamePreset()
{
    const auto index = selectedPreset;

    if (index < 0)
        return;

    const auto oldName = library.getPresetName (index);
    dialogs.askForName ("Rename Preset", "Enter a new name for this preset.", "PRESET NAME", oldName, "Rename",
                        nameDialogWidth, [this, index, oldName] (const juce::String& name)
    {
        // The check guards against an index that has come to mean another preset while the dialog
        // was open.
        if (library.getPresetName (index) != oldName)
            return;

        const auto renamed = library.renamePreset (index, name.trim());

        if (renamed < 0)
        {
            refuse ("Could not rename preset", library.canNamePreset (name, index) ? notSavedText : uniqueNameText);
            return;
        }

        // The stored name is read back and may equal the old one, in which case the rename hook is
        // not called.
        const auto newName = library.getPresetName (renamed);

        if (onPresetRenamed != nullptr && newName != oldName)
            onPresetRenamed (oldName, newName);

        // renamePreset returns the preset's index after the rename, which need not be the old one,
        // so the selection follows it before the list is rebuilt.
        selectedPreset = renamed;
        refreshPresetList();

        notifyLibraryChanged();
    });
}

void PresetEditorComponent::deletePreset()
{
    const auto index = selectedPreset;

    if (index < 0)
        return;

    const auto name = library.getPresetName (index);
    dialogs.confirm (juce::MessageBoxIconType::WarningIcon, "Delete Preset", "Delete " + name.quoted() + "?",
                     [this, index, name] (int result)
    {
        if (result != 1 || library.getPresetName (index) != name)
            return;

        if (! library.removePreset (index))
        {
            refuse ("Could not delete preset", notSavedText);
            return;
        }

        // Typed scene names are not committed here. With no preset selected, later commits skip
        // them, so they cannot land on the preset that takes over this index.
        selectedPreset = -1;

        // The last ungrouped preset gone takes the shown bucket with it.
        if (selectedGroup == 0 && ! isBucketListed())
        {
            selectPreset (-1);
        }
        else
        {
            // The group stays open with no preset selected, and the group choice and scene fields
            // end up disabled.
            refreshGroupList();
            refreshPresetList();
        }

        notifyLibraryChanged();
    });
}

void PresetEditorComponent::movePresetToChosenGroup()
{
    const auto preset = selectedPreset;

    if (preset < 0)
        return;

    const auto id = groupChoice.getSelectedId();
    // Choice 2 is library group 0 and choice 1 gives the empty name, which stands for no group.
    const auto target = id > 1 ? library.getGroupName (id - 2) : juce::String();

    if (library.getPresetGroup (preset) == target)
        return;

    // The refreshes below can drop the selection or refill the editors, so typed names are stored
    // first.
    commitAllScenes();

    if (! library.movePresetToGroup (preset, target))
    {
        // The preset stays where it was, and the choice says so.
        refreshGroupChoice();
        refuse ("Could not move preset", notSavedText);
        return;
    }

    // Normally the shown group stays open and the moved preset leaves its list, which ends the
    // selection. If the move emptied the bucket that was on show, there is no row left for it, so
    // the page follows the preset to its new group.
    if (selectedGroup != 0 || isBucketListed())
    {
        refreshGroupList();
        refreshPresetList();
    }
    else
    {
        selectPreset (preset);
    }

    notifyLibraryChanged();
}

// The group and preset edits call this last and only after success, so the listener finds the
// panel already up to date. Scene renames go out through onSceneRenamed instead.
void PresetEditorComponent::notifyLibraryChanged()
{
    if (onLibraryChanged != nullptr)
        onLibraryChanged();
}

void PresetEditorComponent::hideWindow()
{
    // The window is hidden, not destroyed, so typed scene names are stored here; the destructor
    // would drop them.
    commitAllScenes();

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setVisible (false);
}

//==============================================================================
void PresetEditorComponent::resized()
{
    const auto x0 = 0, y0 = 0;
    // At 720 by 580 the content is 688 by 548. The left column takes 220, the gap 12 and the right
    // column 456. Sizes are cut to the room left, so a tiny window gives empty bounds, not
    // negative ones.
    const auto iw = juce::jmax (0, getWidth() - 32);
    const auto ih = juce::jmax (0, getHeight() - 32);

    // Left column: the groups.
    const auto c = juce::jmin (iw, 220);
    groupsLabel.setBounds (x0 + 16, y0 + 16, c, juce::jmin (ih, 18));

    const auto top = y0 + 16 + juce::jmin (ih, 18 + 6);
    const auto r = juce::jmax (0, y0 + 16 + ih - top);
    const auto b = juce::jmin (r, 30);
    const auto buttonY = top + r - b;
    // For that size the lists start at y 40, the buttons sit at y 534, and 486 px remain for the
    // list after the 8 px gap.
    const auto listHeight = (r - b) - juce::jmin (r - b, 8);

    const auto placeRow = [buttonY, b] (juce::Rectangle<int> row, std::initializer_list<std::pair<juce::Component*, int>> items)
    {
        // Right to left, each cut to the room left, 4 px apart.
        auto first = true;

        for (auto [component, width] : items)
        {
            if (! first)
                row.removeFromRight (juce::jmin (row.getWidth(), 4));

            component->setBounds (row.removeFromRight (juce::jmin (row.getWidth(), width)).withY (buttonY).withHeight (b));
            first = false;
        }
    };

    // The items are given from right to left, so DELETE ends at the right edge. The three buttons
    // and two gaps need 218 of the 220 px.
    placeRow ({ x0 + 16, buttonY, c, b }, { { &deleteGroupButton, 70 }, { &renameGroupButton, 80 }, { &addGroupButton, 60 } });
    groupList.setBounds (x0 + 16, top, c, listHeight);

    // Right column: the presets and the selected preset's group and scenes.
    const auto g = juce::jmin (iw - c, 12);
    const auto x1 = x0 + 16 + c + g;
    const auto w1 = iw - c - g;
    presetsLabel.setBounds (x1, y0 + 16, w1, juce::jmin (ih, 18));
    placeRow ({ x1, buttonY, w1, b }, { { &deletePresetButton, 70 }, { &renamePresetButton, 80 }, { &doneButton, 60 } });

    auto area = juce::Rectangle<int> (x1, top, w1, listHeight);
    auto moveRow = area.removeFromBottom (juce::jmin (area.getHeight(), 28));
    moveLabel.setBounds (moveRow.removeFromLeft (juce::jmin (moveRow.getWidth(), 110)));
    groupChoice.setBounds (moveRow);
    area.removeFromBottom (juce::jmin (area.getHeight(), 8));

    // 138 is the heading of 18, a gap of 6, four rows of 24 and three gaps of 6. At the default
    // size the preset list keeps 304 of the 486 px, and it is the part that gives way first as the
    // height shrinks.
    auto scenes = area.removeFromBottom (juce::jmin (area.getHeight(), 138));
    area.removeFromBottom (juce::jmin (area.getHeight(), 8));
    presetList.setBounds (area);

    scenesLabel.setBounds (scenes.removeFromTop (juce::jmin (scenes.getHeight(), 18)));
    scenes.removeFromTop (juce::jmin (scenes.getHeight(), 6));

    for (int s = 0; s < 4; ++s)
    {
        if (s > 0)
            scenes.removeFromTop (juce::jmin (scenes.getHeight(), 6));

        auto row = scenes.removeFromTop (juce::jmin (scenes.getHeight(), 24));
        sceneLetters[s].setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 22)));
        row.removeFromLeft (juce::jmin (row.getWidth(), 8));
        sceneEditors[s].setBounds (row);
    }
}
