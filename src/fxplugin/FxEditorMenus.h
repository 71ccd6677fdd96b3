#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TonmarrFxEditor;

// The Tonmarr FX editor's five menus (preset, settings, add-plugin, scene,
// slot), its save dialog and its name prompts: what each item offers and what
// choosing it calls on the processor, the library view and the plug-in's
// files. Each menu is built by its build function and shown asynchronously
// with the editor's look-and-feel; its answer goes to the matching choose
// function, and only while the editor still exists. Part of the editor,
// message thread only.
class FxEditorMenus
{
public:
    explicit FxEditorMenus (TonmarrFxEditor& owner) : editor (owner) {}

    juce::PopupMenu buildPresetMenu();
    juce::PopupMenu buildSettingsMenu();
    juce::PopupMenu buildAddPluginMenu();
    juce::PopupMenu buildSceneMenu (int scene);
    juce::PopupMenu buildSlotMenu (int slot);

    void choosePresetItem (int id);
    void chooseSettingsItem (int id);
    void chooseAddPluginItem (int id);
    void chooseSceneItem (int scene, int id);
    void chooseSlotItem (int slot, int id);

    void showPresetMenu();
    void showSettingsMenu();
    void showAddPluginMenu();
    void showSceneMenu (int scene);
    void showSlotMenu (int slot);

    void showSaveDialog();
    void saveRigAs (const juce::String& name, const juce::String& group);
    void showAddScenePrompt();
    void showSceneNamePrompt (int scene, const juce::String& title, const juce::String& confirmText,
                              const juce::String& initialName, const juce::String& message);
    void showRenameSlotPrompt (int slot);

private:
    void show (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> chosen);

    TonmarrFxEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (FxEditorMenus)
};
