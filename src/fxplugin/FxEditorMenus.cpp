/*
 * Builds the editor's popup menus and prompts and turns their answers into calls on the processor.
 * A show function passes a freshly built menu to show(), which returns at once; the chosen item id
 * arrives later and goes to the matching choose function. The enum values tie the two sides
 * together, so an id must keep one meaning in a build function and its choose function. The
 * add-plugin menu instead uses positions in a list kept on the editor. Removals and overwriting
 * another preset pass through a confirm prompt first, whose callback does the work.
 */
#include "fxplugin/FxEditorMenus.h"
#include "fxplugin/FxChainList.h"
#include "fxplugin/FxPaths.h"
#include "platform/Launcher.h"

namespace
{
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice, and show() drops
    // that answer.
    enum PresetItem { reloadPreset = 1, refreshList = 2, saveAsNew = 3 };
    enum SettingsItem { settingsReload = 1, settingsRefresh = 2, revealLibrary = 3, revealLog = 4, settingsSaveAs = 5 };
    enum SceneItem { renameSceneItem = 1, removeSceneItem = 2 };
    enum SlotItem { moveUp = 1, moveDown = 2, removeSlotItem = 3, renameSlotItem = 4 };
}

void FxEditorMenus::show (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> chosen)
{
    menu.setLookAndFeel (&editor.getFxLookAndFeel());
    // The menu is still open when this function returns, so the answer can come after the editor
    // is gone. The callers' lambdas hold a bare this, and this pointer turning null is what keeps
    // them from running then.
    juce::Component::SafePointer<TonmarrFxEditor> safe (&editor);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [safe, chosen] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                chosen (result);
                        });
}

//==============================================================================
juce::PopupMenu FxEditorMenus::buildPresetMenu()
{
    // Comes before the library is asked about the name, so that the lookup below sees the outcome
    // of the refresh.
    editor.refreshPresetList (false);
    auto& fx = editor.getProcessor();
    const auto name = fx.getSourcePresetName();
    // A rig without a source preset name counts as not in the library: the reload item is then
    // greyed and its text names no preset.
    const auto inLibrary = name.isNotEmpty() && fx.getLibrary()->contains (name);

    juce::PopupMenu menu;
    menu.addItem (reloadPreset, inLibrary ? "Reload " + name.quoted() + " from Tonmarr" : juce::String ("Reload from Tonmarr"),
                  inLibrary);
    menu.addItem (refreshList, "Refresh preset list");
    menu.addSeparator();
    menu.addItem (saveAsNew, "Save as new preset...", fx.isRigPresent());
    return menu;
}

void FxEditorMenus::choosePresetItem (int id)
{
    if (id == reloadPreset)     editor.reloadFromLibrary();
    else if (id == refreshList) editor.refreshPresetList (true);
    else if (id == saveAsNew)   showSaveDialog();
}

juce::PopupMenu FxEditorMenus::buildSettingsMenu()
{
    auto& fx = editor.getProcessor();
    // Refreshed before the known plugins are counted for the ABOUT lines further down.
    fx.getInventory()->refresh();
    const auto name = fx.getSourcePresetName();
    auto& library = *fx.getLibrary();

    juce::PopupMenu menu;
    menu.addItem (settingsSaveAs, "Save as new preset...", fx.isRigPresent());
    // Unlike the preset menu, the name stays in the text even when the library lacks it. For a
    // missing preset "Lead" this reads Reload "Lead" from Tonmarr, while the preset menu reads
    // "Reload from Tonmarr"; both are greyed.
    menu.addItem (settingsReload, name.isNotEmpty() ? "Reload " + name.quoted() + " from Tonmarr"
                                                    : juce::String ("Reload preset from Tonmarr"),
                  name.isNotEmpty() && library.contains (name));
    menu.addItem (settingsRefresh, "Refresh preset list");
    menu.addSeparator();
    menu.addItem (revealLibrary, "Show preset library in file manager", library.getLibraryFile().existsAsFile());
    menu.addItem (revealLog, "Show Tonmarr FX log", FxPaths::getLogFile().existsAsFile());
    menu.addSeparator();
    menu.addSectionHeader ("ABOUT");

    const auto presets = library.getPresetList().size();
    // A library error takes the place of the count. Without one, 1 gives "1 preset" and 0 or 12
    // give "0 presets" and "12 presets".
    auto line = library.getErrorText().isNotEmpty() ? library.getErrorText()
                                                    : juce::String (presets) + (presets == 1 ? " preset" : " presets") + " in your Tonmarr library";

    // Added to whichever text was picked above, for example "12 presets in your Tonmarr library (2
    // could not be read)".
    if (library.getSkippedCount() > 0)
        line << " (" << library.getSkippedCount() << " could not be read)";

    // The ABOUT lines are disabled and carry negative ids, which match no SettingsItem, so they
    // only inform.
    menu.addItem (-1, line, false);
    const auto plugins = fx.getInventory()->getKnownPluginCount();
    menu.addItem (-2, juce::String (plugins) + (plugins == 1 ? " plugin" : " plugins") + " found by Tonmarr's scan", false);
    menu.addItem (-3, juce::String ("Tonmarr FX") + " " + TonmarrFxProcessor::versionText, false);
    return menu;
}

void FxEditorMenus::chooseSettingsItem (int id)
{
    auto& fx = editor.getProcessor();

    if (id == settingsSaveAs)       showSaveDialog();
    else if (id == settingsReload)  editor.reloadFromLibrary();
    else if (id == settingsRefresh) editor.refreshPresetList (true);
    else if (id == revealLibrary)   Launcher::reveal (fx.getLibrary()->getLibraryFile());
    else if (id == revealLog)       Launcher::reveal (FxPaths::getLogFile());
}

juce::PopupMenu FxEditorMenus::buildAddPluginMenu()
{
    // The list is kept on the editor because the item ids are positions in it. chooseAddPluginItem
    // looks the id up in this same list, so it must not be replaced by a differently ordered one
    // while the menu is open.
    editor.availableEffects = editor.getProcessor().getAvailableEffects();
    const auto& effects = editor.availableEffects;
    juce::PopupMenu menu;

    if (effects.isEmpty())
    {
        menu.addItem (-1, "No effects found. Scan for plugins in Tonmarr (Settings > Plugins).", false);
        return menu;
    }

    // Groups neighbouring effects of one manufacturer into a submenu, so the list has to arrive
    // ordered by manufacturer: makers A, A, B give two submenus, but A, B, A would give A twice.
    // The name starts empty, so leading effects without a manufacturer collect under "Other".
    juce::String manufacturer;
    juce::PopupMenu sub;

    const auto addSub = [&]
    {
        // At the first change of manufacturer nothing may have been collected yet; this check
        // keeps an empty submenu out of the menu.
        if (sub.getNumItems() > 0)
            menu.addSubMenu (manufacturer.isNotEmpty() ? manufacturer : juce::String ("Other"), sub);
    };

    for (int i = 0; i < effects.size(); ++i)
    {
        if (effects[i].manufacturerName != manufacturer)
        {
            addSub();
            sub = {};
            manufacturer = effects[i].manufacturerName;
        }

        // Ids count through all submenus without restarting, and are one above the index because 0
        // means no choice.
        sub.addItem (i + 1, effects[i].name);
    }

    // The loop adds a submenu only when the next manufacturer begins, so the last one is still
    // waiting here.
    addSub();
    return menu;
}

void FxEditorMenus::chooseAddPluginItem (int id)
{
    // Undoes the + 1 of the menu: with 3 effects, ids 1 to 3 give indexes 0 to 2. The greyed "No
    // effects found" item has id -1 and would be rejected here too.
    if (id >= 1 && id - 1 < editor.availableEffects.size())
        editor.getProcessor().addPlugin (editor.availableEffects[id - 1], -1);
}

juce::PopupMenu FxEditorMenus::buildSceneMenu (int scene)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SCENE " + editor.getProcessor().getSceneLabel (scene));
    menu.addItem (renameSceneItem, "Rename...");
    menu.addItem (removeSceneItem, "Remove scene");
    return menu;
}

void FxEditorMenus::chooseSceneItem (int scene, int id)
{
    auto& fx = editor.getProcessor();
    const auto label = fx.getSceneLabel (scene);

    // Renaming needs no extra confirmation, as its prompt can be cancelled; removing a scene drops
    // settings of every plugin and is asked about first.
    if (id == renameSceneItem)
    {
        showSceneNamePrompt (scene, "Rename scene " + label, "RENAME", label, "Up to 3 characters (like VS, CH, SOL).");
    }
    else if (id == removeSceneItem)
    {
        // The confirm prompt answers later, so its callback reaches the processor through a safe
        // pointer to the editor and keeps only the scene's index.
        juce::Component::SafePointer<TonmarrFxEditor> safe (&editor);
        editor.showConfirmPrompt ("Remove scene " + label + "?",
                                  "Every plugin's settings for " + label + " will be removed from this rig.", "REMOVE",
                                  [safe, scene] { if (safe != nullptr) safe->getProcessor().removeScene (scene); });
    }
}

juce::PopupMenu FxEditorMenus::buildSlotMenu (int slot)
{
    auto& fx = editor.getProcessor();
    const auto count = fx.getChain().getNumSlots();

    juce::PopupMenu menu;
    menu.addSectionHeader (fx.getSlotStatusText (slot).title.toUpperCase());
    // With 4 slots, slot 0 cannot move up and slot 3 cannot move down. This keeps the slot - 1 and
    // slot + 1 of chooseSlotItem inside the chain as it stood when the menu was built.
    menu.addItem (moveUp, "Move up", slot > 0);
    menu.addItem (moveDown, "Move down", slot < count - 1);
    menu.addSeparator();
    menu.addItem (renameSlotItem, "Rename...");
    menu.addItem (removeSlotItem, "Remove");
    return menu;
}

void FxEditorMenus::chooseSlotItem (int slot, int id)
{
    auto& fx = editor.getProcessor();

    if (id == moveUp)
    {
        fx.moveSlot (slot, slot - 1);
    }
    else if (id == moveDown)
    {
        fx.moveSlot (slot, slot + 1);
    }
    else if (id == renameSlotItem)
    {
        showRenameSlotPrompt (slot);
    }
    else if (id == removeSlotItem)
    {
        // Copied now, since both texts of the prompt use it; the callback itself works with the
        // slot index.
        const auto title = fx.getSlotStatusText (slot).title;
        juce::Component::SafePointer<TonmarrFxEditor> safe (&editor);
        editor.showConfirmPrompt ("Remove " + title + "?", title + " and its scene settings will be removed from this rig.",
                                  "REMOVE", [safe, slot] { if (safe != nullptr) safe->getProcessor().removePlugin (slot); });
    }
}

//==============================================================================
void FxEditorMenus::showPresetMenu()
{
    show (buildPresetMenu(), editor.presetBox, [this] (int id) { choosePresetItem (id); });
}

void FxEditorMenus::showSettingsMenu()
{
    show (buildSettingsMenu(), editor.settingsButton, [this] (int id) { chooseSettingsItem (id); });
}

void FxEditorMenus::showAddPluginMenu()
{
    show (buildAddPluginMenu(), editor.addPluginButton, [this] (int id) { chooseAddPluginItem (id); });
}

void FxEditorMenus::showSceneMenu (int scene)
{
    // A scene without a name has nothing to rename or remove, so it gets no menu.
    if (! editor.getProcessor().isSceneNamed (scene))
        return;

    show (buildSceneMenu (scene), editor.sceneButtons[scene], [this, scene] (int id) { chooseSceneItem (scene, id); });
}

void FxEditorMenus::showSlotMenu (int slot)
{
    // The row is what the menu is attached to; without one for this slot there is nothing to show
    // it at.
    auto* row = editor.chainList->getRow (slot);

    if (row == nullptr)
        return;

    show (buildSlotMenu (slot), *row, [this, slot] (int id) { chooseSlotItem (slot, id); });
}

//==============================================================================
void FxEditorMenus::showSaveDialog()
{
    auto& fx = editor.getProcessor();

    // The menus grey their save item without a rig, but the rig is checked again here because the
    // menu's answer comes later.
    if (! fx.isRigPresent())
        return;

    auto& library = *fx.getLibrary();
    // Done before the groups are read, so the dialog offers the groups the library has after this
    // check.
    library.reloadIfChanged (false);

    auto groups = library.getGroups();
    // Worked out before the label goes in at the front, hence the 1. With groups Clean and Lead
    // and a rig in Lead, indexOf gives 1 and selected is 2, where Lead stands after the insert. A
    // group the library lacks gives -1 and so 0, the ungrouped label.
    const auto selected = 1 + groups.indexOf (fx.getRigGroup());
    groups.insert (0, library.getUngroupedLabel());

    auto prompt = std::make_unique<TonmarrFxPrompt> ("Save to Tonmarr", "Save this rig as a preset in your Tonmarr library.",
                                                     "SAVE", "CANCEL");
    prompt->addNameField (fx.getRigName().isNotEmpty() ? fx.getRigName() : juce::String ("New rig"), groups,
                          selected, 0);

    editor.showPrompt (std::move (prompt), [this] (const juce::String& name, const juce::String& group) { saveRigAs (name, group); });
}

void FxEditorMenus::saveRigAs (const juce::String& name, const juce::String& group)
{
    auto& fx = editor.getProcessor();

    // An empty name is dropped without a message and nothing is saved.
    if (name.isEmpty())
        return;

    // Saving over the preset the rig came from goes ahead without a question. A rig loaded from
    // "Lead" is saved to "Lead" at once, but saving it as an existing "Clean" asks first.
    if (fx.getLibrary()->contains (name) && name != fx.getSourcePresetName())
    {
        juce::Component::SafePointer<TonmarrFxEditor> safe (&editor);
        editor.showConfirmPrompt ("Replace " + name.quoted() + "?",
                                  "Your Tonmarr library already has a preset called " + name.quoted() + ". Replace it with this rig?",
                                  "REPLACE", [safe, name, group] { if (safe != nullptr) safe->getProcessor().saveToLibrary (name, group); });
        // From here the save happens only in the confirm callback; falling through would replace
        // the preset before the answer.
        return;
    }

    fx.saveToLibrary (name, group);
}

void FxEditorMenus::showAddScenePrompt()
{
    auto& fx = editor.getProcessor();
    const auto scene = fx.firstUnnamedScene();

    // A negative index means that no unnamed scene is left, so there is none to add.
    if (scene < 0)
        return;

    showSceneNamePrompt (scene, "Add a scene", "ADD", getDefaultSceneName (scene),
                         fx.hasScenes() ? "The new scene starts from what you hear now; change plugins on it and they keep "
                                          "those settings there. Name it with up to 3 characters."
                                        : "Each scene keeps its own settings for every plugin. This first scene keeps what you "
                                          "hear now. Name it with up to 3 characters (like VS, CH, SOL).");
}

// Serves both adding and renaming, since giving an unnamed scene a name is what adds it. A
// rejected name opens the prompt again, until one is accepted or the user cancels.
void FxEditorMenus::showSceneNamePrompt (int scene, const juce::String& title, const juce::String& confirmText,
                                         const juce::String& initialName, const juce::String& message)
{
    auto prompt = std::make_unique<TonmarrFxPrompt> (title, message, confirmText, "CANCEL");
    prompt->addNameField (initialName, {}, 0, 3);

    editor.showPrompt (std::move (prompt), [this, scene, title, confirmText] (const juce::String& name, const juce::String&)
    {
        // An empty text means the name was accepted; otherwise it is the reason, which becomes the
        // next prompt's message.
        const auto error = editor.getProcessor().renameScene (scene, name);

        // The same prompt again, with the reason and what was typed.
        if (error.isNotEmpty())
            showSceneNamePrompt (scene, title, confirmText, name, error);
    });
}

void FxEditorMenus::showRenameSlotPrompt (int slot)
{
    auto prompt = std::make_unique<TonmarrFxPrompt> ("Rename plugin",
                                                     "Choose a name for this plugin in the chain. Leave it blank to use "
                                                     "the plugin's original name.",
                                                     "RENAME", "CANCEL");
    prompt->addNameField (editor.getProcessor().getSlotStatusText (slot).title, {}, 0, 0);
    editor.showPrompt (std::move (prompt), [this, slot] (const juce::String& name, const juce::String&)
    {
        // A blank name is passed on as it is, because the prompt offers it as the way back to the
        // plugin's original name.
        editor.getProcessor().renameSlot (slot, name);
    });
}
