/*
 * Keeps one selected library preset, as an index and a name, and runs the commands that load,
 * store, rename or delete presets. Loading copies a preset out of the library, hands it to the rig
 * session, then moves the selection and marks the rig as saved. Overwriting captures the rig, lets
 * a task write a clone of the library, and merges the result when the task finishes. Loads
 * requested meanwhile are held back by name. Dialog commands come in pairs: one method asks, and
 * its callback checks that the selection is unchanged before a second method acts.
 */
#include "ui/main/PresetController.h"
#include "controls/ShortcutManager.h"
#include "app/Diagnostics.h"
#include "rig/PresetLibrary.h"
#include "rig/PresetWriteTask.h"
#include "rig/RigListener.h"
#include "ui/main/RigSession.h"
#include "rig/SceneEngine.h"
#include "rig/SessionWriter.h"
#include "ui/main/SetlistController.h"
#include "tools/SetlistManager.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogHost.h"
#include "ui/PresetBrowserMenu.h"
#include "ui/PresetOptionsMenu.h"

namespace
{
    // Return presses the confirming button, which gives result 1, and Escape presses Cancel, which
    // gives 0. The handlers act on 1 alone.
    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);
    constexpr int presetDialogWidth = 320;
}

// The three arguments are held as references, so they must outlive this controller.
PresetController::PresetController (RigContext& ctx, RigSession& session, SetlistController& setlistController)
    : context (ctx), rigSession (session), setlists (setlistController)
{
}

// Defined here rather than in the header because the unique_ptr member needs the complete
// PresetWriteTask type to delete it, and the header only declares that class.
PresetController::~PresetController() = default;

//==============================================================================
bool PresetController::hasSelectedPreset() const
{
    // Index and count are compared afresh, so a selection left past the end of a shrunken library
    // counts as none. With index 11, 12 presets give true and 11 presets give false.
    return juce::isPositiveAndBelow (selectedPreset, context.library.getNumPresets());
}

juce::String PresetController::getSelectedLibraryPresetName() const
{
    return hasSelectedPreset() ? selectedPresetName : juce::String();
}

// Moves the selection without touching the rig. Index and name change together: a valid index with
// its name, or -1 with an empty name. The scene engine's flag is set before the listener is told,
// so a listener that reads either one sees the new state.
void PresetController::selectPreset (int index)
{
    // An index outside the library clears the selection, which is why callers may pass the -1 of a
    // failed lookup directly.
    if (juce::isPositiveAndBelow (index, context.library.getNumPresets()))
    {
        selectedPreset = index;
        selectedPresetName = context.library.getPresetName (index);
    }
    else
    {
        selectedPreset = -1;
        selectedPresetName = {};
    }

    context.scenes.presetSelected = selectedPreset >= 0;
    context.listener.presetSelectionChanged();
}

// A reload can move presets to other positions, so the selection is found again by name and the
// old index is not used. The rig itself is not reloaded.
void PresetController::reselectPresetAfterLibraryChange()
{
    if (selectedPresetName.isEmpty())
    {
        selectPreset (-1);
        return;
    }

    const auto index = context.library.indexOfPreset (selectedPresetName);
    // The name at the found index must match exactly, or the selection is cleared, so that it
    // cannot slide to a preset with a different spelling.
    selectPreset (context.library.getPresetName (index) == selectedPresetName ? index : -1);
}

void PresetController::tick (bool libraryShown)
{
    // Tonmarr FX may have changed the library file.
    if (++libraryCheckTicks < 30)
        return;

    // The count restarts even when the check below is skipped, so a check blocked by a write or by
    // the open manager is tried again 30 calls later.
    libraryCheckTicks = 0;

    // The disk is looked at last, after the two cheap tests. Reloading during a write would change
    // the library that the write is about to be merged into.
    if (presetWriteTask == nullptr && ! libraryShown && context.library.hasChangedOnDisk())
    {
        context.library.reload();
        reselectPresetAfterLibraryChange();
        Diagnostics::log ("Preset library changed on disk; reloaded");
    }
}

//==============================================================================
void PresetController::loadPreset (int index)
{
    auto& library = context.library;
    auto& scenes = context.scenes;

    if (presetWriteTask != nullptr)
    {
        // The name is stored because the finished write may leave the presets at other indexes.
        // There is one slot, so a later request replaces an earlier one.
        deferredLoadName = library.getPresetName (index);
        // Remembers how the load was asked for, so that onPresetWriteFinished can repeat it the
        // same way.
        deferredLoadInBackground = rigSession.isBackgroundLoadAsked();
        return;
    }

    const auto* preset = library.getPreset (index);

    if (scenes.loadingPreset || preset == nullptr)
        return;

    // The pointer leads into the library, so the load works on its own copy and does not depend on
    // that entry staying in place.
    const auto copy = *preset;
    Diagnostics::log ("Loading preset " + copy.name);
    // Raised until the selection has moved too. It turns away a nested load, and startPresetWrite
    // and showStartEmptyPrompt also refuse to run while it is set.
    scenes.loadingPreset = true;

    juce::StringArray unavailable;
    rigSession.loadRig (copy, unavailable);

    if (! unavailable.isEmpty())
        Diagnostics::log ("Unavailable plugins: " + unavailable.joinIntoString ("; "));

    selectPreset (index);
    scenes.loadingPreset = false;
    // The rig now equals the stored preset, so it becomes the reference that later edits are
    // compared with. This must follow loadRig, or the previous rig would be the reference.
    scenes.markRigSaved();
    rigSession.queueSessionSave();
    context.listener.contentSizeChanged();
    library.noteUsed (index);

    // Plugins that could not be loaded do not stop the load. The player is told at the end, when
    // selection and saved state are already settled.
    if (! unavailable.isEmpty())
        rigSession.showUnavailable (unavailable);
}

// Runs loadPreset through the session's background loading and then brings the progress display in
// line with what is still loading.
void PresetController::loadPresetTrackingProgress (int index)
{
    // During startup, or for an index without a preset, the plain load is used. It does nothing
    // for a missing preset.
    if (rigSession.isStartupPending() || context.library.getPreset (index) == nullptr)
    {
        loadPreset (index);
        return;
    }

    rigSession.loadInBackground ([this, index] { loadPreset (index); });

    // If a slot is still loading, progress is shown. If none is but the chains are still marked as
    // loading, the mark is taken back, since it would otherwise keep startPresetWrite from
    // running.
    if (rigSession.isAnySlotLoading())
        rigSession.showLoadingProgress();
    else if (rigSession.areChainsLoading())
        rigSession.setChainsLoading (false);
}

// True means the preset exists under exactly this name, not that a load took place.
bool PresetController::loadPresetByName (const juce::String& name)
{
    const auto index = context.library.indexOfPreset (name);

    if (index < 0 || context.library.getPresetName (index) != name)
        return false;

    // A preset that is already selected is not loaded again, so unsaved edits to it survive. Use
    // revertPreset to force a reload.
    if (name != selectedPresetName || selectedPreset < 0)
        loadPresetTrackingProgress (index);

    return true;
}

// Steps by one and wraps around at both ends. Directions other than -1 and 1 are ignored outside
// setlist mode.
void PresetController::stepPreset (int direction)
{
    if (setlists.isSetlistMode())
    {
        setlists.stepSetlistSong (direction);
        return;
    }

    const auto n = context.library.getNumPresets();

    if (n == 0 || (direction != -1 && direction != 1))
        return;

    // Without a valid selection, stepping back starts at the last preset and stepping forward at
    // the first. Otherwise n is added before the remainder because % keeps a negative sign in C++:
    // with 5 presets, back from 0 gives (5 + 0 - 1) % 5 = 4, and forward from 4 gives 10 % 5 = 0.
    if (! juce::isPositiveAndBelow (selectedPreset, n))
        loadPreset (direction < 0 ? n - 1 : 0);
    else
        loadPreset ((n + selectedPreset + direction) % n);
}

// The selection is cleared while the loading flag is still up, and the rig is marked as saved
// afterwards. Names of missing plugins are added to unavailable for the caller to report.
void PresetController::loadUnselectedRig (const Preset& rig, juce::StringArray& unavailable)
{
    auto& scenes = context.scenes;
    scenes.loadingPreset = true;
    rigSession.loadRig (rig, unavailable);
    selectPreset (-1);
    scenes.loadingPreset = false;

    scenes.markRigSaved();
}

//==============================================================================
bool PresetController::isDialogStillValid (const juce::String& nameAtOpening) const
{
    return context.dialogs.isOpen() && selectedPresetName == nameAtOpening;
}

// Returns the preset's index in the library after saving. Callers must use this index, as the
// preset need not sit where it was before.
int PresetController::storePreset (Preset preset, const juce::String& failureTitle, const juce::String& failureText)
{
    const auto index = context.library.savePreset (std::move (preset));

    if (index < 0)
        context.dialogs.warn (failureTitle, failureText);

    return index;
}

bool PresetController::requireSelectedPreset (const juce::String& title, const juce::String& text)
{
    if (hasSelectedPreset())
        return true;

    context.dialogs.showOk (juce::MessageBoxIconType::NoIcon, title, text);
    return false;
}

void PresetController::askForName (const juce::String& title, const juce::String& text, const juce::String& proposal,
                                   const juce::String& confirmText, std::function<void (int, const juce::String&)> callback)
{
    // A name-entry dialog with one "name" field; the callback runs with the
    // result and the field's text while the dialog still exists.
    auto* alert = new juce::AlertWindow (title, text, juce::MessageBoxIconType::QuestionIcon, &context.dialogs.getOwner());
    alert->addTextEditor ("name", proposal, "PRESET NAME");
    alert->addButton (confirmText, 1, returnKey);
    alert->addButton ("Cancel", 0, escapeKey);
    layoutDialogFields (*alert, presetDialogWidth);

    // Returns before the player has answered: the lines below still use the alert to set up its
    // field. A missing dialog is passed on as an empty name.
    context.dialogs.runModal (alert, [callback] (int result, juce::AlertWindow* dialog)
    {
        callback (result, dialog != nullptr ? dialog->getTextEditorContents ("name") : juce::String());
    });

    if (auto* editor = alert->getTextEditor ("name"))
    {
        // Selecting the proposal lets the first key typed replace it.
        editor->selectAll();
        focusDialogField (*alert, *editor);
    }
}

//==============================================================================
void PresetController::saveCurrentPreset()
{
    // Setlist mode saves through its linked-song prompt.
    if (setlists.isSetlistMode())
    {
        setlists.showLinkedPresetSavePrompt();
        return;
    }

    // With a preset selected the save overwrites it without a question. With none, there is no
    // name to write to, so the dialog asks for one.
    if (hasSelectedPreset())
        startPresetWrite();
    else
        showNewPresetDialog (false, false);
}

// Takes a snapshot of the rig on the message thread and leaves the slow file work to the task. It
// returns silently when a write or load is under way, during startup, or without a writer or a
// selection.
void PresetController::startPresetWrite()
{
    auto& scenes = context.scenes;
    auto& library = context.library;
    auto* writer = rigSession.getSessionWriter();

    if (presetWriteTask != nullptr || rigSession.isStartupPending() || rigSession.areChainsLoading()
         || scenes.backgroundLoading || scenes.loadingPreset || writer == nullptr || ! hasSelectedPreset())
        return;

    // Both calls must come before captureRig, so that the current scene's latest parameter values
    // are part of the captured rig.
    scenes.captureActiveSceneParameters (false);
    scenes.refreshSceneMarkers();

    auto rig = rigSession.captureRig();
    // The captured rig takes the selected preset's name and group, so the write replaces that
    // preset and leaves it in its group.
    rig.name = selectedPresetName;
    rig.group = library.getPresetGroup (selectedPreset);

    // Fingerprint and revision describe the rig and the library at the moment of capture. On
    // completion the first shows whether the rig was edited meanwhile, and the second goes to
    // finishInto with the live library.
    const auto fingerprint = scenes.makeRigFingerprint (-1);
    const auto revision = library.getRevision();

    // A write left running at closing outlives this controller: its
    // completion checks the main component first.
    presetWriteTask = std::make_unique<PresetWriteTask> (std::move (rig), library.clone(), *writer,
                                                         [this, open = context.dialogs.openness(), fingerprint, revision]
                                                         (PresetWriteTask& task)
    {
        if (open())
            onPresetWriteFinished (task, fingerprint, revision);
    });

    // The task is already stored here, so a listener that asks isPresetWriteRunning gets true. The
    // write starts after that notification.
    context.listener.rigModifiedChanged();
    presetWriteTask->start();
}

// Merges the clone's result into the live library, settles the saved state, reports a failure, and
// finally runs a load that was held back.
void PresetController::onPresetWriteFinished (PresetWriteTask& task, const juce::MemoryBlock& fingerprint,
                                              juce::uint64 revision)
{
    // A completion from a task that is no longer the current one is ignored.
    if (presetWriteTask.get() != &task)
        return;

    auto& scenes = context.scenes;
    auto& library = context.library;

    // Deleted once its timer callback, which runs this, has returned.
    std::shared_ptr<PresetWriteTask> finished (std::move (presetWriteTask));

    const auto index = task.finishInto (library, revision);
    const bool saved = index >= 0;

    if (saved)
    {
        selectPreset (index);

        // Equal fingerprints mean nothing was edited during the write, so the rig counts as saved.
        if (scenes.makeRigFingerprint (-1) == fingerprint)
        {
            scenes.markRigSaved();
        }
        else
        {
            // Edited during the write: the preset holds the rig as it was then.
            scenes.savedFingerprint = fingerprint;
            // The fingerprint taken at capture becomes the saved reference, so the edits made
            // since then still show as modifications.
            scenes.rigModified = true;
            scenes.settleTicks = scenes.postEditTicks = 0;
        }
    }

    // The empty function holds a reference to the task until a later message, which runs after
    // this method and the timer callback have returned. The local pointer keeps the task valid for
    // the error text below.
    juce::MessageManager::callAsync ([finished] {});
    context.listener.rigModifiedChanged();

    if (saved)
        rigSession.queueSessionSave();
    else
    {
        // What failed and where: a lock, a folder or a file that cannot be written.
        auto why = task.getClone().getLastSaveError();
        // The clone did the writing, so its error is asked for first. The live library's error is
        // used when the clone has none.
        if (why.isEmpty())
            why = library.getLastSaveError();

        context.dialogs.warn ("Save incomplete",
                              "The preset could not be written. Your changes are still unsaved; please try again."
                                  + (why.isNotEmpty() ? "\n\n" + why + "." : juce::String()));
    }

    // Both values are cleared before the load starts, so the request runs once, and a request made
    // during that load is not wiped out. A name no longer found in the library is dropped.
    const auto name = std::exchange (deferredLoadName, {});
    const auto inBackground = std::exchange (deferredLoadInBackground, false);
    const auto deferred = name.isNotEmpty() ? library.indexOfPreset (name) : -1;

    if (deferred >= 0)
    {
        if (inBackground)
            loadPresetTrackingProgress (deferred);
        else
            loadPreset (deferred);
    }
}

// Returns false when no write is left and the caller may go on freeing things, and true when the
// task had to be abandoned.
bool PresetController::finishWriteBeforeClosing()
{
    if (presetWriteTask == nullptr)
        return false;

    // Elapsed time is an unsigned difference, so it stays right when the 32-bit counter wraps:
    // from 4294967290 to 10 gives 16 ms.
    const auto start = juce::Time::getMillisecondCounter();

    while (presetWriteTask->isRunning()
           && juce::Time::getMillisecondCounter() - start < (juce::uint32) presetWriteWaitMs)
    {
        // On the message thread the wait keeps dispatching messages in slices of 20 ms, because
        // timer callbacks and asynchronous messages would otherwise stand still. Another thread
        // simply sleeps.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        else
            juce::Thread::sleep (20);
    }

    if (! presetWriteTask->isRunning())
    {
        presetWriteTask.reset();
        return false;
    }

    // Its write still uses the task's library and the writer thread: both are
    // left to the end of the process rather than freed under it.
    Diagnostics::log ("Quit: the preset save did not finish in " + juce::String (presetWriteWaitMs / 1000)
                      + " s; not waiting for it");
    presetWriteTask.release();
    return true;
}

// Stores the rig as it is now on the message thread and selects the result. On failure the
// selection and the unsaved state stay as they were, so the player can try again.
bool PresetController::savePresetAs (const juce::String& name, const juce::String& group)
{
    const auto trimmed = name.trim();
    auto& scenes = context.scenes;

    if (trimmed.isEmpty())
    {
        context.dialogs.warn ("Could not save preset", "Enter a name for this preset.");
        return false;
    }

    // As in startPresetWrite, the active scene is brought up to date before the rig is captured.
    scenes.captureActiveSceneParameters (false);
    scenes.refreshSceneMarkers();

    auto rig = rigSession.captureRig();
    rig.name = trimmed;
    rig.group = group.trim();
    const auto index = storePreset (std::move (rig), "Could not save preset",
                                    "The preset could not be written. Your changes are still unsaved; please retry.");

    if (index < 0)
        return false;

    selectPreset (index);
    scenes.markRigSaved();
    rigSession.queueSessionSave();
    return true;
}

// Looks up the group the library holds for this name, so overwriting a preset does not move it to
// another group.
bool PresetController::saveRigToPreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    return savePresetAs (trimmed, context.library.getPresetGroup (context.library.indexOfPreset (trimmed)));
}

void PresetController::onSavePresetAsChosen (int result, const NewPresetChoice& choice)
{
    if (result != 1 || ! context.dialogs.isOpen())
        return;

    const auto name = choice.name.trim();
    const juce::String title ("Could not save preset");

    if (name.isEmpty())
    {
        context.dialogs.warn (title, "Enter a name for this preset.");
        return;
    }

    // The choice lists the ungrouped entry (when offered), the groups, then "New group...".
    const auto position = choice.groupIndex - (choice.ungroupedOffered ? 1 : 0);
    // With an ungrouped entry and groups A and B, choices 0 to 3 give positions -1, 0, 1 and 2: no
    // group, A, B, and a new group, since 2 equals the group count. Without the ungrouped entry,
    // choice 0 is already A. No choice at all (-1) also means no group.
    juce::String group;

    if (position >= choice.groupsShown.size())
    {
        group = choice.newGroup.trim();

        if (group.isEmpty())
        {
            context.dialogs.warn (title, "Enter a name for the new group.");
            return;
        }

        // Adding fails for a group that already exists, so a failure counts only if the group
        // cannot be found either. Typing an existing group's name therefore just uses it.
        if (context.library.addGroup (group) < 0 && context.library.indexOfGroup (group) < 0)
        {
            context.dialogs.warn (title, "Could not create that group.");
            return;
        }
    }
    else if (position >= 0)
    {
        group = choice.groupsShown[position];
    }

    // The song is linked only after the preset has been stored, so a failed save leaves the song's
    // link alone.
    const auto done = choice.newEmpty ? createPreset (name, group) : savePresetAs (name, group);

    if (done && choice.linkToSong)
        setlists.linkPresetToCurrentSong (name);
}

//==============================================================================
bool PresetController::presetNameExists (const juce::String& name) const
{
    return context.library.indexOfPreset (name) >= 0;
}

// Unlike savePresetAs, this refuses a name that is already taken. True means the preset was
// stored; its load can still be waiting for a running write.
bool PresetController::createPreset (const juce::String& name, const juce::String& group)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return false;

    if (presetNameExists (trimmed))
    {
        context.dialogs.warn ("Could not create preset",
                              "A preset called " + trimmed.quoted() + " already exists. Choose another name.");
        return false;
    }

    Preset preset;
    preset.name = trimmed;
    preset.group = group.trim();
    // The new preset takes over the current gains, so switching to it does not change the levels.
    // The rest keeps the defaults of Preset.
    preset.inputGainDb = (float) rigSession.getInputGainDb();
    preset.outputGainDb = (float) rigSession.getOutputGainDb();
    const auto index = storePreset (std::move (preset), "Could not create preset", "The preset could not be written. Please retry.");

    if (index < 0)
        return false;

    loadPreset (index);
    return true;
}

void PresetController::showNewPresetDialog (bool linkToSong, bool newEmpty)
{
    auto& library = context.library;
    const auto title = newEmpty ? juce::String ("New Preset") : juce::String ("Save As New Preset");
    const auto text = newEmpty ? "Name the new preset and choose a group. It starts with no plugins."
                    : linkToSong ? "Name the new preset and choose a group. It will be linked to this song."
                                 : "Name this preset and choose a group.";

    NewPresetChoice choice;
    choice.linkToSong = linkToSong;
    choice.newEmpty = newEmpty;
    // The groups are kept as listed, because the answer is a position in this list and the
    // library's groups may have changed by the time it arrives.
    choice.groupsShown = library.getGroups();
    // The ungrouped entry is offered when there are no groups yet or when some presets have none.
    // If every preset is in a group, the list starts with the first group.
    choice.ungroupedOffered = choice.groupsShown.isEmpty() || ! library.getPresetsInGroup ({}).isEmpty();

    juce::StringArray items;

    if (choice.ungroupedOffered)
        items.add (library.getUngroupedLabel());

    items.addArray (choice.groupsShown);
    items.add ("New group...");

    auto* alert = new juce::AlertWindow (title, text, juce::MessageBoxIconType::QuestionIcon, &context.dialogs.getOwner());
    alert->addTextEditor ("name", {}, "PRESET NAME");
    alert->addComboBox ("group", items, "GROUP");
    alert->addTextEditor ("newGroup", {}, "NEW GROUP NAME (IF CREATING)");
    alert->addButton (newEmpty ? "Create" : "Save", 1, returnKey);
    alert->addButton ("Cancel", 0, escapeKey);
    layoutDialogFields (*alert, presetDialogWidth);

    const auto nameAtOpening = selectedPresetName;

    context.dialogs.runModal (alert, [this, choice, nameAtOpening] (int result, juce::AlertWindow* dialog) mutable
    {
        // The fields are read only while the dialog exists and the same preset is selected, or
        // still none. Otherwise the answer is dropped.
        if (dialog == nullptr || ! isDialogStillValid (nameAtOpening))
            return;

        choice.name = dialog->getTextEditorContents ("name");
        choice.newGroup = dialog->getTextEditorContents ("newGroup");

        if (auto* box = dialog->getComboBoxComponent ("group"))
            choice.groupIndex = box->getSelectedItemIndex();

        onSavePresetAsChosen (result, choice);
    });

    if (auto* editor = alert->getTextEditor ("name"))
        focusDialogField (*alert, *editor);
}

void PresetController::showDuplicatePresetDialog()
{
    if (! requireSelectedPreset ("Duplicate Preset", "Load a preset before duplicating."))
        return;

    const auto source = selectedPresetName;
    auto proposal = source + " copy";

    // Counts up until the name is free: for Lead it tries "Lead copy", then "Lead copy 2", then
    // "Lead copy 3".
    for (int n = 2; presetNameExists (proposal); ++n)
        proposal = source + " copy " + juce::String (n);

    // Read now, while the selection is known to be valid, and carried to the callback so the copy
    // lands in the source's group.
    const auto group = context.library.getPresetGroup (selectedPreset);

    askForName ("Duplicate Preset", "Name the copy. It must not match another preset.", proposal, "Duplicate",
                [this, source, group] (int result, const juce::String& name)
    {
        if (isDialogStillValid (source))
            onDuplicatePresetNamed (result, name, group);
    });
}

void PresetController::onDuplicatePresetNamed (int result, const juce::String& name, const juce::String& group)
{
    if (result != 1)
        return;

    const auto trimmed = name.trim();

    if (trimmed.isEmpty() || presetNameExists (trimmed))
    {
        context.dialogs.warn ("Could not duplicate preset", "Enter a unique non-empty name.");
        return;
    }

    // The copy is captured from the current rig, not from the stored preset, so unsaved edits go
    // into it. The copy then becomes the selected preset.
    savePresetAs (trimmed, group);
}

void PresetController::showRenamePresetDialog()
{
    if (! requireSelectedPreset ("Rename Preset", "Load a preset before renaming."))
        return;

    const auto index = selectedPreset;
    const auto oldName = selectedPresetName;

    askForName ("Rename Preset", "Enter a new name. It must not match another preset.", oldName, "Rename",
                [this, index, oldName] (int result, const juce::String& name)
    {
        if (isDialogStillValid (oldName))
            onRenamePresetNamed (result, index, oldName, name);
    });
}

void PresetController::onRenamePresetNamed (int result, int index, const juce::String& oldName, const juce::String& newName)
{
    auto& library = context.library;

    // The library may have changed while the dialog was open, so the index must still hold the old
    // name, or another preset would be renamed.
    if (result != 1 || library.getPresetName (index) != oldName)
        return;

    const auto name = newName.trim();

    // The preset's own index is passed along so the library can tell it apart from the others when
    // it checks the name.
    if (! library.canNamePreset (name, index))
    {
        context.dialogs.warn ("Could not rename preset", "Enter a unique non-empty name.");
        return;
    }

    const auto renamed = library.renamePreset (index, name);

    if (renamed < 0)
    {
        // The library took the rename back; the rig and the selection stay.
        context.dialogs.warn ("Could not rename preset",
                              "The preset library could not be written. The preset keeps its name " + oldName.quoted()
                                  + "; please retry.");
        return;
    }

    // The new name is read back from the library at the returned index, so the links use the name
    // as it was stored.
    followPresetRename (oldName, library.getPresetName (renamed));
}

// Setlists and practice songs refer to presets by name, so they are updated whether or not the
// renamed preset is selected.
void PresetController::followPresetRename (const juce::String& oldName, const juce::String& newName)
{
    context.setlists.renamePreset (oldName, newName);
    renamePresetInSongLinks (oldName, newName);

    if (selectedPresetName == oldName)
    {
        // The index is looked up again because the rename may have moved the preset. The session
        // is saved only when the selection changed its name.
        selectPreset (context.library.indexOfPreset (newName));
        rigSession.queueSessionSave();
    }
}

void PresetController::renamePresetInSongLinks (const juce::String& oldName, const juce::String& newName)
{
    if (renameInPracticeSongs != nullptr)
        renameInPracticeSongs (oldName, newName);
}

void PresetController::showDeletePresetDialog()
{
    if (! requireSelectedPreset ("Delete Preset", "Load a preset before deleting."))
        return;

    const auto index = selectedPreset;
    const auto name = selectedPresetName;

    context.dialogs.confirm (juce::MessageBoxIconType::WarningIcon, "Delete Preset",
                             "Delete " + name.quoted() + "? This cannot be undone.", [this, index, name] (int result)
    {
        if (isDialogStillValid (name))
            onDeletePresetConfirmed (result, index, name);
    });
}

void PresetController::onDeletePresetConfirmed (int result, int index, const juce::String& name)
{
    // Checked again for the same reason as in a rename: the index must still belong to the preset
    // the player agreed to delete.
    if (result != 1 || context.library.getPresetName (index) != name)
        return;

    if (! context.library.removePreset (index))
    {
        // The library kept the preset; so does the selection.
        context.dialogs.warn ("Could not delete preset",
                              "The preset library could not be written. The preset " + name.quoted()
                                  + " was kept; please retry.");
        return;
    }

    // Only the library entry goes; the rig keeps playing with nothing selected. With the saved
    // fingerprint emptied, showStartEmptyPrompt sees this rig as differing from it and asks before
    // discarding it.
    selectPreset (-1);
    context.scenes.rigModified = false;
    context.scenes.savedFingerprint.reset();
    context.listener.rigModifiedChanged();
    rigSession.queueSessionSave();
}

// Loads the stored version again over the current edits, without asking.
void PresetController::revertPreset()
{
    // In setlist mode, after a switch to another preset, the song's own comes back.
    if (setlists.getCurrentSongPresetName().isNotEmpty())
        setlists.reloadCurrentSong();
    else if (requireSelectedPreset ("Revert Preset", "Load a preset before reverting changes."))
        loadPreset (selectedPreset);
}

void PresetController::showStartEmptyPrompt()
{
    auto& scenes = context.scenes;

    if (rigSession.isStartupPending() || presetWriteTask != nullptr || scenes.loadingPreset)
        return;

    // A modified rig is unsaved in either case. With no preset selected the fingerprints are
    // compared as well, which finds changes that the flag does not show.
    const auto unsaved = scenes.rigModified
                      || (selectedPreset < 0 && scenes.makeRigFingerprint (-1) != scenes.savedFingerprint);

    if (! unsaved)
    {
        startEmptyRig();
        return;
    }

    const auto nameAtOpening = selectedPresetName;

    context.dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, "Discard unsaved rig changes?",
                             "Start with empty guitar and keys chains? You will lose your unsaved rig changes.",
                             [this, nameAtOpening] (int result)
    {
        if (result == 1 && isDialogStillValid (nameAtOpening))
            startEmptyRig();
    });
}

// Loads a preset without plugins but with the current gains, so the levels stay. It asks nothing;
// showStartEmptyPrompt does that first.
void PresetController::startEmptyRig()
{
    Preset empty;
    empty.inputGainDb = (float) rigSession.getInputGainDb();
    empty.outputGainDb = (float) rigSession.getOutputGainDb();

    juce::StringArray unavailable;
    loadUnselectedRig (empty, unavailable);

    setlists.endSetlistMode (false);

    // The timed save is dropped because the one queued right after it covers the new state.
    rigSession.cancelTimedSessionSave();
    rigSession.queueSessionSave();
}

//==============================================================================
void PresetController::showPresetBrowserMenu (juce::Component* target)
{
    if (target == nullptr)
        target = anchor();

    if (target == nullptr)
        return;

    // The component can be deleted while the menu is open; the safe pointer then turns null and
    // the reopening is skipped.
    juce::Component::SafePointer<juce::Component> safeTarget (target);

    // A star press re-sorts the rows: the menu opens again at the same place.
    auto reopen = [this, safeTarget]
    {
        context.dialogs.post ([this, safeTarget]
        {
            if (safeTarget == nullptr)
                return;

            // The old menu is closed before the new one opens, or both would be on screen.
            juce::PopupMenu::dismissAllActiveMenus();
            showPresetBrowserMenu (safeTarget.getComponent());
        });
    };

    auto& library = context.library;
    // Shared with the menu's callback, because the chosen item can only be turned into a preset by
    // the browser object that built the menu.
    auto browser = std::make_shared<PresetBrowserMenu> (library);
    // Tested in the callback before this controller is touched, since the answer may come after
    // the main component began closing.
    auto open = context.dialogs.openness();

    browser->buildPopupMenu (library, selectedPreset, reopen)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target)
                                                  .withMinimumWidth (target->getWidth())
                                                  .withStandardItemHeight (30),
                        [this, open, browser] (int itemId)
                        {
                            if (open())
                                onPresetBrowserChosen (itemId, *browser);
                        });
}

void PresetController::onPresetBrowserChosen (int itemId, const PresetBrowserMenu& menu)
{
    if (itemId == PresetBrowserMenu::presetManagerId)
    {
        context.listener.libraryManagerRequested (false, false);
        return;
    }

    if (itemId == PresetBrowserMenu::startEmptyId)
    {
        showStartEmptyPrompt();
        return;
    }

    // JUCE reports 0 when a menu is dismissed without a choice.
    if (itemId <= 0 || itemId == PresetBrowserMenu::noPresetsId)
        return;

    // The item is matched against the library as it is now, and a negative index means there is
    // nothing to load.
    const auto index = menu.findPresetToLoad (context.library, itemId);

    if (index >= 0)
        loadPreset (index);
}

void PresetController::showPresetOptionsMenu()
{
    PresetOptionsMenu::State state;

    if (hasSelectedPreset())
        state.selectedName = selectedPresetName;

    if (const auto* song = setlists.getCurrentSetlistSong())
    {
        state.songLabel = SetlistController::songLabel (*song);
        // The second test matters when the song has no preset and none is selected: two empty
        // names are equal but are not a link.
        state.linked = song->preset.trim() == state.selectedName && state.selectedName.isNotEmpty();
    }

    const auto nameAtOpening = selectedPresetName;
    auto open = context.dialogs.openness();

    PresetOptionsMenu::build (state).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor()),
                                                    [this, open, nameAtOpening] (int itemId)
                                                    {
                                                        if (open())
                                                            onPresetOptionsChosen (itemId, nameAtOpening);
                                                    });
}

void PresetController::onPresetOptionsChosen (int itemId, const juce::String& nameAtOpening)
{
    // The selection may have changed while the menu was open, so the item is checked against the
    // name from the opening before it acts.
    if (! PresetOptionsMenu::isStillValid (itemId, nameAtOpening, selectedPresetName))
        return;

    switch (itemId)
    {
        case PresetOptionsMenu::linkToSongId:     setlists.linkPresetToCurrentSong (selectedPresetName); break;
        case PresetOptionsMenu::setUpScenesId:    context.listener.libraryManagerRequested (false, true); break;
        case PresetOptionsMenu::saveAsNewId:      showNewPresetDialog (false, false); break;
        case PresetOptionsMenu::newPresetId:      showNewPresetDialog (false, true); break;
        case PresetOptionsMenu::startEmptyId:     showStartEmptyPrompt(); break;
        case PresetOptionsMenu::renameId:         showRenamePresetDialog(); break;
        case PresetOptionsMenu::duplicateId:      showDuplicatePresetDialog(); break;
        case PresetOptionsMenu::deleteId:         showDeletePresetDialog(); break;
        // The learn hooks are optional: until the main component sets them, these two items do
        // nothing.
        case PresetOptionsMenu::learnShortcutId:  if (learnKey != nullptr) learnKey (ShortcutManager::presetBrowser); break;
        case PresetOptionsMenu::learnMidiId:      if (learnMidi != nullptr) learnMidi (ShortcutManager::presetBrowser); break;
        default: break;
    }
}
