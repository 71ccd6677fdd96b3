/*
 * Carries out the player's scene actions: switching, adding, naming and copying scenes, and the
 * menu, labels and tooltips of the scene buttons. Dialogs and menus answer later, so each request
 * notes the selected preset's index and name, and the answer is dropped if the selection has
 * changed. New names are checked and stored in the preset library first, then taken into the live
 * rig, and the session save follows. Methods that can fail return a message for the player, and an
 * empty string means success.
 */
#include "ui/main/SceneCommands.h"
#include "app/Diagnostics.h"
#include "app/UiSettings.h"
#include "controls/ShortcutManager.h"
#include "rig/Preset.h"
#include "ui/main/PresetController.h"
#include "rig/PresetLibrary.h"
#include "rig/RigListener.h"
#include "ui/main/RigSession.h"
#include "rig/SceneEngine.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogHost.h"

namespace
{
    constexpr int dialogWidth = 320;
    // The dialog texts spell out "3 characters" on their own, so they have to change along with
    // this limit.
    constexpr int maxSceneNameLength = 3;

    // The name is the key under which openSceneDialog looks the field up again, so it has to be
    // "first" or "name" for the text to reach the handler.
    void addNameField (juce::AlertWindow& dialog, const juce::String& name, const juce::String& text, const juce::String& caption)
    {
        dialog.addTextEditor (name, text, caption);

        if (auto* editor = dialog.getTextEditor (name))
            editor->setInputRestrictions (maxSceneNameLength);
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    // Ids start at 1 because a popup menu returns 0 when it is dismissed. The copy targets use
    // copyToSceneId plus the scene index, 10 to 13, so no other item may take those numbers.
    enum SceneMenuId
    {
        learnKeyId = 1, learnMidiId = 2, renameSceneId = 3, setUpScenesId = 4, sceneLettersId = 5, copyToSceneId = 10
    };
}

SceneCommands::SceneCommands (RigContext& ctx, RigSession& session, PresetController& presetController)
    : context (ctx), rigSession (session), presets (presetController)
{
}

juce::StringArray SceneCommands::getLiveSceneNames() const
{
    return normaliseSceneNames (context.scenes.liveSceneNames);
}

//==============================================================================
void SceneCommands::switchScene (int scene)
{
    const auto result = context.scenes.switchScene (scene);

    // Sent whether or not the switch worked, so that the buttons show the scene the engine is
    // really on.
    context.listener.scenesChanged();

    // A log line stands for a failed switch and comes with the title and text of the warning.
    if (result.logLine.isNotEmpty())
    {
        Diagnostics::log (result.logLine);
        context.dialogs.warn (result.alertTitle, result.alertText);
    }
}

juce::String SceneCommands::copyScene (int from, int to)
{
    if (rigSession.isStartupPending())
        return "Wait for the preset to finish loading, then try again.";

    // The scene engine cannot see the selection itself, so it is told just before the copy whether
    // a preset is selected.
    context.scenes.presetSelected = presets.getSelectedPreset() >= 0;
    return copySceneAndStoreNames (from, to);
}

// Takes names just stored in the library into the live rig. Without a selected preset it does
// nothing.
void SceneCommands::applyPresetScenes (int scene)
{
    const auto* preset = context.library.getPreset (presets.getSelectedPreset());

    if (preset == nullptr)
        return;

    context.scenes.setSceneNames (preset->sceneNames);
    context.scenes.ensureLiveSlotScenes();
    context.scenes.refreshSceneMarkers();

    // The given scene is a fallback. If the active scene is still defined under the new names it
    // keeps playing, so adding a scene does not by itself change the sound.
    if (! context.scenes.isSceneDefined (context.scenes.activeScene))
        switchScene (scene);

    context.listener.scenesChanged();
    rigSession.queueSessionSave();

    // Naming a scene of a saved rig does not make it modified.
    if (! context.scenes.rigModified)
        context.scenes.markRigSaved();
}

// Takes a dialog made with new, which deletes itself when it closes. The handler also runs for
// Cancel, with result 0, so it has to check the result before it uses the names.
void SceneCommands::openSceneDialog (juce::AlertWindow* dialog, SceneDialogResult base,
                                     std::function<void (const SceneDialogResult&)> handler)
{
    layoutDialogFields (*dialog, dialogWidth);

    // The fields are read before the dialog deletes itself.
    context.dialogs.runModal (dialog, [base, handler] (int result, juce::AlertWindow* shown)
    {
        // The captured base is const inside the lambda, so the answer is filled into a copy.
        auto r = base;
        r.result = result;

        if (shown != nullptr)
        {
            // A field the dialog does not have leaves its name as it was in base; only the
            // first-scene dialog has this one.
            if (auto* first = shown->getTextEditor ("first"))
                r.firstName = first->getText();

            if (auto* name = shown->getTextEditor ("name"))
                r.name = name->getText();
        }

        handler (r);
    });

    // Typing goes to the name at once, and replaces it.
    if (auto* name = dialog->getTextEditor ("name"))
    {
        // The dialog is used after runModal, which therefore has to return while it is still open.
        name->selectAll();
        focusDialogField (*dialog, *name);
    }
}

void SceneCommands::showAddSceneDialog()
{
    if (! juce::isPositiveAndBelow (presets.getSelectedPreset(), context.library.getNumPresets()))
    {
        context.dialogs.showOk (juce::MessageBoxIconType::NoIcon, "Add a Scene",
                                "Scenes belong to a preset. Save this rig as a preset first, then add scenes to it.");
        return;
    }

    // While the Preset Manager is open, scenes are set up there rather than in a second dialog.
    if (presetManagerShowing())
    {
        context.listener.libraryManagerRequested (false, true);
        return;
    }

    // True when no scene is defined yet. The sound playing now then becomes scene A, and the
    // dialog asks for two names instead of one.
    const auto first = ! context.scenes.isSceneDefined (0) && ! context.scenes.isSceneDefined (1)
                    && ! context.scenes.isSceneDefined (2) && ! context.scenes.isSceneDefined (3);
    int scene = -1;

    // Finds the lowest free scene. With A and B defined it stops at 2, which is C. With none
    // defined it starts at 1, because A is named in the extra field.
    for (int s = first ? 1 : 0; s < 4 && scene < 0; ++s)
        if (! context.scenes.isSceneDefined (s))
            scene = s;

    // All four scenes are defined, so there is nothing to add.
    if (scene < 0)
        return;

    const auto letter = getDefaultSceneName (scene);
    const auto text = first ? juce::String ("Scenes switch between sounds in this preset. Name the sound you have now (scene A) "
                                            "and the new scene B, up to 3 characters each. B starts as a copy of A.")
                            : "Scene " + letter + " starts as a copy of the first scene, then keeps its own settings for "
                              "every plugin. Name it with up to 3 characters.";

    auto* dialog = new juce::AlertWindow ("Add a Scene", text, juce::MessageBoxIconType::NoIcon, &context.dialogs.getOwner());

    if (first)
        addNameField (*dialog, "first", "A", "SCENE A (NOW)");

    addNameField (*dialog, "name", letter, first ? "NEW SCENE " + letter : "SCENE " + letter);
    // The numbers are the results onAddSceneNamed tells apart: 1 adds, 2 opens the Preset Manager,
    // and 0 leaves everything as it is.
    dialog->addButton ("Add", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Preset Manager...", 2);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    SceneDialogResult base;
    // Index and name are noted now, to be compared with the selection when the answer comes.
    base.presetIndex = presets.getSelectedPreset();
    base.presetName = presets.getSelectedPresetName();
    base.scene = scene;
    base.hasFirstField = first;
    openSceneDialog (dialog, base, [this] (const SceneDialogResult& r) { onAddSceneNamed (r); });
}

void SceneCommands::onAddSceneNamed (const SceneDialogResult& r)
{
    // Comes before the buttons are told apart, so after a change of preset even the Preset Manager
    // button does nothing.
    if (! isSamePresetSelected (r.presetIndex, r.presetName))
        return;

    if (r.result == 2)
    {
        context.listener.libraryManagerRequested (false, true);
        return;
    }

    if (r.result != 1)
        return;

    // Both names go into one call, so they are stored together or not at all. For the first scenes
    // the list is scene 0 with its name, then scene 1 with its own.
    SceneNameList names;

    if (r.hasFirstField)
        names.push_back ({ 0, r.firstName });

    names.push_back ({ r.scene, r.name });

    const auto error = validateSceneNames (r.presetIndex, names);

    if (error.isNotEmpty())
    {
        context.dialogs.warn ("Could not add the scene", error);
        return;
    }

    applyPresetScenes (r.scene);
    // Shown after the first scene added this way; later calls return at once.
    showHowScenesWork();
}

void SceneCommands::showRenameSceneDialog (int scene)
{
    if (! juce::isPositiveAndBelow (presets.getSelectedPreset(), context.library.getNumPresets()) || ! juce::isPositiveAndBelow (scene, 4))
        return;

    if (presetManagerShowing())
    {
        context.listener.libraryManagerRequested (false, true);
        return;
    }

    const auto letter = getDefaultSceneName (scene);
    // The same dialog names a scene that does not exist yet. Then the letter is offered as its
    // name, and the title and button change to match.
    const auto defined = context.scenes.isSceneDefined (scene);
    const auto name = getLiveSceneNames()[scene];

    auto* dialog = new juce::AlertWindow (defined ? juce::String ("Rename Scene") : "Name Scene " + letter,
                                          "Up to 3 characters (like VS, CH, SOL).",
                                          juce::MessageBoxIconType::QuestionIcon, &context.dialogs.getOwner());
    addNameField (*dialog, "name", defined ? name : letter, "SCENE " + letter);
    dialog->addButton (defined ? "Rename" : "Name", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    SceneDialogResult base;
    base.presetIndex = presets.getSelectedPreset();
    base.presetName = presets.getSelectedPresetName();
    base.scene = scene;
    openSceneDialog (dialog, base, [this] (const SceneDialogResult& r) { onRenameSceneNamed (r); });
}

void SceneCommands::onRenameSceneNamed (const SceneDialogResult& r)
{
    if (r.result != 1 || ! isSamePresetSelected (r.presetIndex, r.presetName))
        return;

    // A list of one entry; the new name is still checked against the other three scenes.
    const auto error = validateSceneNames (r.presetIndex, { { r.scene, r.name } });

    if (error.isNotEmpty())
        context.dialogs.warn ("Could not rename the scene", error);
    else
        applyPresetScenes (r.scene);
}

void SceneCommands::showCopySceneDialog (int from, int to)
{
    if (presetManagerShowing())
    {
        context.dialogs.showOk (juce::MessageBoxIconType::NoIcon, "Copy Scene", "Close the Preset Manager before copying a scene.");
        return;
    }

    SceneDialogResult base;
    // Set to the confirmed answer in advance, for the path below that asks no question.
    base.result = 1;
    base.presetIndex = presets.getSelectedPreset();
    base.presetName = presets.getSelectedPresetName();
    base.scene = to;
    base.fromScene = from;
    // Notes the state of the scenes the player is asked about. If the counter has moved on by the
    // time of the answer, the copy is dropped.
    base.changeCounter = context.scenes.sceneChangeCounter;

    // An undefined target has no settings to lose, so the copy goes ahead without asking.
    if (! context.scenes.isSceneDefined (to))
    {
        onCopySceneConfirmed (base);
        return;
    }

    const auto names = getLiveSceneNames();
    const auto fromLabel = names[from].isNotEmpty() ? names[from] : getDefaultSceneName (from);
    context.dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, "Copy Scene",
                      "Replace scene " + names[to] + " with the settings from scene " + fromLabel
                          + "? The destination keeps its name. Save the preset to keep this change.",
                             [this, base] (int result)
                             {
                                 auto r = base;
                                 r.result = result;
                                 onCopySceneConfirmed (r);
                             });
}

void SceneCommands::onCopySceneConfirmed (const SceneDialogResult& r)
{
    // A refusal, another preset or changed scenes all end here without a message.
    if (r.result != 1 || ! isSamePresetSelected (r.presetIndex, r.presetName)
        || r.changeCounter != context.scenes.sceneChangeCounter)
        return;

    const auto error = copyScene (r.fromScene, r.scene);

    if (error.isNotEmpty())
        context.dialogs.warn ("Could not copy scene", error);
}

// Runs the copy with a callback that stores the names, so that the library's refusal reaches the
// scene engine while it can still undo the copy.
juce::String SceneCommands::copySceneAndStoreNames (int from, int to)
{
    const auto presetIndex = presets.getSelectedPreset();
    const auto* preset = context.library.getPreset (presetIndex);

    // The names the copy gave unnamed scenes are stored once the plug-ins
    // took it; a library that refuses them undoes the copy.
    auto storeNames = [this, presetIndex, from, to] (const juce::StringArray& names) -> juce::String
    {
        // Looked up again by index, because this runs from within the copy and the preset found
        // above may no longer be there.
        const auto* stored = context.library.getPreset (presetIndex);

        if (stored == nullptr)
            return "The preset is no longer in the library.";

        const auto storedNames = normaliseSceneNames (stored->sceneNames);
        SceneNameList noted;

        // Notes just the names that differ from the library. If a copy from A to an unnamed C
        // gives it the name C, the list holds scene 2 alone.
        for (auto s : { from, to })
            if (names[s] != storedNames[s])
                noted.push_back ({ s, names[s] });

        // With nothing to store the copy succeeds without a write to the library.
        return noted.empty() ? juce::String() : validateSceneNames (presetIndex, noted);
    };

    // Without a preset there is nowhere to keep the names, so the copy gets an empty callback.
    auto error = context.scenes.copyScene (from, to, preset != nullptr ? SceneEngine::NameStore (storeNames)
                                                                       : SceneEngine::NameStore());
    context.listener.scenesChanged();

    // A failed copy leaves nothing new to save.
    if (error.isEmpty())
        rigSession.queueSessionSave();

    return error;
}

// Checks the names and stores them too. The first pass tests the whole set without touching the
// library, and the second writes one name at a time and can take them back. Returns an empty
// string once every name is stored.
juce::String SceneCommands::validateSceneNames (int presetIndex, const SceneNameList& given)
{
    const auto* preset = context.library.getPreset (presetIndex);

    if (preset == nullptr)
        return "The preset is no longer in the library.";

    // Kept unchanged for putBack, while entries becomes the set of names as it would be after the
    // change.
    const auto before = normaliseSceneNames (preset->sceneNames);
    auto entries = before;

    for (const auto& [index, name] : given)
    {
        if (! juce::isPositiveAndBelow (index, 4))
            return "The preset is no longer in the library.";

        const auto normalised = normaliseSceneName (name);

        if (normalised.isEmpty())
            return "Enter a name for scene " + getDefaultSceneName (index) + ".";

        entries.set (index, normalised);
    }

    // Compares each pair once, ignoring case and outer spaces, so VS and vs clash. Scenes without
    // a name are left out, as several may be empty.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (entries[i].trim().isNotEmpty() && entries[i].trim().equalsIgnoreCase (entries[j].trim()))
                return "Two scenes can't share the name " + quoted (entries[i]) + ".";

    // Every name has passed; now they are stored, and a store that fails puts
    // back the ones stored before it, so the preset never holds half a change.
    std::vector<int> storedScenes;

    auto putBack = [&]
    {
        // Undoes the renames in reverse order, so the names go back through the same steps they
        // came by.
        for (auto it = storedScenes.rbegin(); it != storedScenes.rend(); ++it)
            context.library.renameScene (presetIndex, *it, before[*it]);
    };

    for (const auto& [index, name] : given)
    {
        const auto normalised = normaliseSceneName (name);
        // Read afresh for each entry, because the rename of the round before has already changed
        // the stored names.
        const auto current = normaliseSceneNames (context.library.getPreset (presetIndex)->sceneNames);
        bool taken = false;

        for (int s = 0; s < 4; ++s)
            taken = taken || (s != index && current[s] == normalised);

        if (taken)
        {
            putBack();
            return "Another scene already has that name.";
        }

        if (! context.library.renameScene (presetIndex, index, normalised))
        {
            // Fetched before putBack, whose own renames could replace the error that explains this
            // failure.
            const auto why = context.library.getLastSaveError();
            putBack();
            return "The scene names could not be stored in the preset library, so the preset was left unchanged."
                   + (why.isNotEmpty() ? "\n\n" + why : juce::String());
        }

        // Noted after the rename has succeeded, so putBack never touches a scene that was not
        // changed.
        storedScenes.push_back (index);
    }

    return {};
}

juce::PopupMenu SceneCommands::buildSceneMenu (int scene)
{
    const auto selected = juce::isPositiveAndBelow (presets.getSelectedPreset(), context.library.getNumPresets());
    const auto names = getLiveSceneNames();
    juce::PopupMenu menu;

    menu.addSectionHeader ("Scene " + getDefaultSceneName (scene));
    menu.addItem (renameSceneId, context.scenes.isSceneDefined (scene) ? "Rename scene..." : "Name scene...", selected);
    menu.addItem (setUpScenesId, "Set up scenes in Preset Manager...", selected);

    juce::PopupMenu copyMenu;

    // The scene itself is not offered as a target. For scene B the ids are 10, 12 and 13.
    for (int i = 0; i < 4; ++i)
        if (i != scene)
            copyMenu.addItem (copyToSceneId + i, names[i].isNotEmpty() ? "Scene " + names[i]
                                                                       : "Scene " + getDefaultSceneName (i) + " (new)");

    // Copying needs a selected preset, a finished start-up and plug-ins past the pause that
    // follows a load. The rest of the menu stays usable meanwhile.
    menu.addSubMenu ("Copy to scene", copyMenu, selected && ! rigSession.isStartupPending() && context.scenes.pauseTicks == 0);
    menu.addItem (sceneLettersId, "Show scene letters on plugins", true, (areSceneLettersShown != nullptr && areSceneLettersShown()));
    menu.addSeparator();
    menu.addItem (learnKeyId, "Learn keyboard shortcut...");
    menu.addItem (learnMidiId, "Learn MIDI control...");
    return menu;
}

void SceneCommands::showSceneMenu (int scene, juce::Component& button)
{
    if (! juce::isPositiveAndBelow (scene, 4))
        return;

    // Noted before the menu opens, as the selection can change while it is showing.
    const auto presetIndex = presets.getSelectedPreset();
    const auto presetName = presets.getSelectedPresetName();
    auto open = context.dialogs.openness();

    buildSceneMenu (scene).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                                          [this, open, scene, presetIndex, presetName] (int id)
                                          {
                                              // The menu answers later, so this is asked before
                                              // the object is touched.
                                              if (open())
                                                  onSceneMenuChosen (scene, id, presetIndex, presetName);
                                          });
}

void SceneCommands::onSceneMenuChosen (int scene, int id, int presetIndex, const juce::String& presetName)
{
    const auto action = ShortcutManager::sceneAction (scene);

    // These three choices do not depend on the preset, so they are handled before the selection is
    // checked. The others leave the switch and go on below.
    switch (id)
    {
        case learnKeyId:
            if (learnKey != nullptr)
                learnKey (action);
            return;
        case learnMidiId:
            if (learnMidi != nullptr)
                learnMidi (action);
            return;
        case sceneLettersId:
        {
            // Inverts what is shown now. Without the hook the letters count as hidden, so the
            // choice turns them on.
            const auto show = ! (areSceneLettersShown != nullptr && areSceneLettersShown());

            if (showSceneLetters != nullptr)
                showSceneLetters (show);

            // Stored even when no hook is set to show the change at once.
            UiSettings::setShowPluginSceneLetters (show);
            return;
        }
        default:
            break;
    }

    if (! isSamePresetSelected (presetIndex, presetName))
        return;

    // A copy id gives its target by subtraction: 12 - 10 is 2, scene C. A dismissed menu returns 0
    // and matches none of these.
    if (id == renameSceneId)
        showRenameSceneDialog (scene);
    else if (id == setUpScenesId)
        context.listener.libraryManagerRequested (false, true);
    else if (id >= copyToSceneId && id < copyToSceneId + 4 && id - copyToSceneId != scene)
        showCopySceneDialog (scene, id - copyToSceneId);
}

// Returns true when the guide was put up by this call and false when it had been shown before. The
// setting is stored before the dialog opens, so a second call cannot show it again.
bool SceneCommands::showHowScenesWork()
{
    if (UiSettings::getSceneGuideShown())
        return false;

    UiSettings::setSceneGuideShown (true);
    context.dialogs.showOk (juce::MessageBoxIconType::NoIcon, "How scenes work",
                            "Each scene is its own version of every plugin's settings in this preset. Switch scenes with the scene "
                            "buttons, the keys 1 to 4, or a MIDI footswitch.\n\n"
                            "- A new scene starts as a copy of scene A. After that it is independent: changing A doesn't change it.\n"
                            "- Change a plugin while on a scene and the change stays on that scene. Press SAVE to keep it.\n"
                            "- A letter on a plugin's row shows the scenes whose settings for it differ from A's.\n"
                            "- To start a scene again from A, right-click A and choose Copy to scene.");
    return true;
}

juce::StringArray SceneCommands::getSceneLabels() const
{
    auto labels = getLiveSceneNames();
    const auto* preset = context.library.getPreset (presets.getSelectedPreset());

    for (int s = 0; s < 4; ++s)
    {
        // A scene without a name gets no label, unless it is the active one and modified. A
        // modified VS becomes "VS*", and an unnamed active first scene becomes "Scene A*".
        if ((s != context.scenes.activeScene && labels[s].isEmpty()) || ! context.scenes.isSceneModified (s, preset))
            continue;

        labels.set (s, (labels[s].isNotEmpty() ? labels[s] : "Scene " + getDefaultSceneName (s)) + "*");
    }

    return labels;
}

juce::String SceneCommands::getSceneButtonTooltip (int scene) const
{
    if (! juce::isPositiveAndBelow (scene, 4))
        return {};

    const auto names = getLiveSceneNames();
    const auto letter = getDefaultSceneName (scene);
    auto text = letter;

    // The name is added when it says more than the letter: scene B named CH starts with "B  CH",
    // and one named B with just "B".
    if (names[scene].isNotEmpty() && names[scene] != letter)
        text << "  " << names[scene];

    text = ShortcutManager::withKeyHint (text, ShortcutManager::sceneAction (scene));

    // An unnamed scene has no settings to explain, so the letter and the key hint are enough.
    if (names[scene].isEmpty())
        return text;

    // The hints name the first defined scene, which need not be A; its letter stands in if it has
    // no name.
    const auto first = context.scenes.firstDefinedScene();
    const auto label = names[first].isNotEmpty() ? names[first] : getDefaultSceneName (first);

    return text + "\n" + (scene == first ? juce::String ("New scenes start as a copy of this one.")
                                         : "Keeps its own settings. To start it again from " + label
                                               + ", right-click " + label + " > Copy to scene.");
}

// Compares the name as well as the index, since another preset can come to stand at the same index
// while a dialog is open. An index below 0 or past the end of the library never matches.
bool SceneCommands::isSamePresetSelected (int presetIndex, const juce::String& presetName) const
{
    return presetIndex >= 0 && presetIndex == presets.getSelectedPreset() && presetName == presets.getSelectedPresetName()
        && juce::isPositiveAndBelow (presets.getSelectedPreset(), context.library.getNumPresets());
}

