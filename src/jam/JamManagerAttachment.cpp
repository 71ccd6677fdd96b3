/*
 * Connects a recorder view and its jam panel through callbacks, so that neither calls the other's
 * class for jam actions directly. Panel events such as delete, move or new group run the helpers
 * here, which change the library, have the panel read it again, report in the view's status line
 * and then call the panel's onChanged. Questions from the panel about scenes and presets go the
 * other way, to the view's hooks. The library and looper are held by reference in these callbacks,
 * so both must outlive the view, the panel and open dialogs.
 */
#include "jam/JamManagerAttachment.h"

#include "app/AlertLayout.h"
#include "jam/RiffEditorComponent.h"
#include "jam/RiffRecorderComponent.h"
#include "sources/JamRecorderExchange.h"
#include "sources/RiffRecorder.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"

namespace
{
    // Returns as soon as the dialog is up; the deletion itself runs in the callback once the user
    // answers.
    void confirmDelete (RiffRecorderComponent& view, RiffManager& library, RiffEditorComponent& panel, int index)
    {
        const auto name = library.getJamName (index);

        if (name.isEmpty())
            return;

        // The view or panel may be destroyed while the question is open. These pointers then turn
        // null and the answer is dropped.
        juce::Component::SafePointer<RiffEditorComponent> safePanel (&panel);
        juce::Component::SafePointer<RiffRecorderComponent> safeView (&view);

        showConfirmation ("Delete Jam", "Delete \"" + name + "\" and its audio? This cannot be undone.", &view,
                          [safePanel, safeView, &library, name] (int result)
        {
            if (result != 1 || safePanel == nullptr || safeView == nullptr)
                return;

            // The index is looked up again by name, because the list can change while the dialog
            // is open. If jam 3 was asked about and jam 1 has gone since, it is now jam 2, and the
            // old index would delete its neighbour.
            const int now = library.findJam (name);

            if (now < 0)
                return;

            if (! library.deleteJam (now))
            {
                safeView->showStatus ("Could not delete " + name, Palette::recordRed);
                return;
            }

            // The panel is read again before onChanged, so whatever that hook triggers meets a
            // list without the deleted jam.
            safePanel->reloadFromLibrary();
            safeView->showStatus ("Deleted " + name);

            if (safePanel->onChanged != nullptr)
                safePanel->onChanged();

            if (library.getNumJams() == 0)
                safeView->setJamManagerVisible (false);
        });
    }

    // Takes the jam by name and an empty group for Ungrouped. A name the library no longer has
    // gives a negative index, which is passed on to setJamGroup, and a false result is reported as
    // a failed move.
    void moveToGroup (RiffRecorderComponent& view, RiffManager& library, RiffEditorComponent& panel,
                      const juce::String& jam, const juce::String& group)
    {
        if (! library.setJamGroup (library.findJam (jam), group))
        {
            view.showStatus ("Could not move " + jam + " to " + (group.isEmpty() ? juce::String ("Ungrouped") : group),
                             Palette::recordRed);
            // A refused move refreshes just the group choices; the jam list is not reloaded and
            // onChanged stays silent.
            panel.refreshGroupChoices();
            return;
        }

        panel.reloadFromLibrary();
        view.showStatus ("Moved " + jam + " to " + (group.isEmpty() ? juce::String ("Ungrouped") : group));

        if (panel.onChanged != nullptr)
            panel.onChanged();
    }

    void askNewGroup (RiffRecorderComponent& view, RiffManager& library, RiffEditorComponent& panel, const juce::String& jam)
    {
        auto* alert = new juce::AlertWindow ("New Jam Group", "Group name:", juce::MessageBoxIconType::NoIcon, &view);
        alert->addTextEditor ("group", {});
        alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        layoutDialogFields (*alert, 320);
        keepAlertAbovePinnedWindows (*alert);

        // The dialog deletes itself when dismissed (the last argument of enterModalState), so it
        // is watched and not owned here.
        juce::Component::SafePointer<juce::AlertWindow> dialog (alert);
        juce::Component::SafePointer<RiffEditorComponent> safePanel (&panel);
        juce::Component::SafePointer<RiffRecorderComponent> safeView (&view);

        alert->enterModalState (true, juce::ModalCallbackFunction::create ([=, &library] (int result)
        {
            if (result != 1 || dialog == nullptr || safePanel == nullptr || safeView == nullptr)
                return;

            const auto group = dialog->getTextEditorContents ("group").trim();

            // The two reserved names are compared after trimming and without case, so " ungrouped
            // " is refused too. A refusal ends this dialog, and the user has to start again.
            if (group.isEmpty() || group.equalsIgnoreCase ("All sessions") || group.equalsIgnoreCase ("Ungrouped"))
            {
                showOkAlert (juce::MessageBoxIconType::NoIcon, "Choose a group name",
                             "Enter a name for the group. All sessions and Ungrouped are reserved.", safeView, nullptr);
                return;
            }

            moveToGroup (*safeView, library, *safePanel, jam, group);
        }), true);

        if (auto* editor = alert->getTextEditor ("group"))
            focusDialogField (*alert, *editor);
    }
}

namespace JamManagerAttachment
{
    RiffEditorComponent* find (RiffRecorderComponent& view)
    {
        // Null both for an empty slot and for a slot holding some other kind of component.
        return dynamic_cast<RiffEditorComponent*> (view.getJamManager());
    }

    RiffEditorComponent& attach (RiffRecorderComponent& view, RiffManager& library, RiffRecorder& looper)
    {
        // A second call returns the panel already in place and ignores the library and looper it
        // was given.
        if (auto* existing = find (view))
            return *existing;

        auto owned = std::make_unique<RiffEditorComponent> (library, looper);
        auto& panel = *owned;
        // Plain pointers suffice while the view owns the panel, but onAddJam and currentJamName
        // keep p, so the panel must stay in the slot as long as they can be called.
        auto* v = &view;
        auto* p = &panel;

        panel.showStatus = [v] (const juce::String& text) { v->showStatus (text); };
        // The view's hooks are tested at each call, not here, so they may be set after attach. An
        // unset one answers with an empty list or name, or false for loading a preset.
        panel.getSceneNames = [v] { return v->getSceneLabels != nullptr ? v->getSceneLabels() : juce::StringArray(); };
        panel.getPresetSceneNames = [v] (const juce::String& preset)
        {
            return v->sceneNamesOfPreset != nullptr ? v->sceneNamesOfPreset (preset) : juce::StringArray();
        };
        panel.getPresetNames = [v] { return v->getPresetNames != nullptr ? v->getPresetNames() : juce::StringArray(); };
        panel.loadPreset = [v] (const juce::String& preset) { return v->loadPresetByName != nullptr && v->loadPresetByName (preset); };
        panel.getCurrentPresetName = [v] { return v->currentPresetName != nullptr ? v->currentPresetName() : juce::String(); };
        panel.onJamApplied = [v] (const RiffManager::Jam& jam) { v->applySetup (jam); };
        panel.onLoaded = [v] { v->setJamManagerVisible (false); };
        panel.onDeleteJam = [v, p, &library] (int index) { confirmDelete (*v, library, *p, index); };
        panel.onMoveJamToGroup = [v, p, &library] (const juce::String& jam, const juce::String& group)
        {
            moveToGroup (*v, library, *p, jam, group);
        };
        panel.onNewGroup = [v, p, &library] (const juce::String& jam) { askNewGroup (*v, library, *p, jam); };

        // The take is kept before a load replaces it: a forced save of the
        // looper's state with the view's setup, when there is a take to keep.
        panel.saveCurrentTake = [v, p, &looper]
        {
            // Nothing to keep counts as success: with no loaded jam and both parts empty, the load
            // may go ahead.
            if (p->findLoadedJam() < 0 && ! looper.partHasLoop (0) && ! looper.partHasLoop (1))
                return true;

            auto jam = captureJamFromRecorder (looper);
            v->captureSetup (jam);

            if (p->saveJam (jam, looper.hasUnsavedAudio()))
                return true;

            // The panel's status text is repeated in the view in red; the false below tells the
            // caller that the take was not kept.
            if (p->getStatusText().isNotEmpty())
                v->showStatus (p->getStatusText(), Palette::recordRed);

            return false;
        };

        view.onAddJam = [p] (const juce::String& group) { p->showAddJamDialog (group); };
        // The panel's loaded jam names the view's, unless the sessions side does already.
        if (view.currentJamName == nullptr)
            view.currentJamName = [p, &library] { return library.getJamName (p->findLoadedJam()); };

        // Ownership moves last, when the hooks are in place. The panel object itself does not
        // move, so the reference returned stays valid.
        view.setJamManager (std::move (owned));
        return panel;
    }
}
