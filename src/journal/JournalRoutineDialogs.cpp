/*
 * Builds the dialogs for routines and their exercises and passes the answers to the timer panel.
 * Each function returns while its dialog is still open, so the answer arrives later, when the
 * panel, the routine or the exercise may be gone. The callbacks therefore keep a SafePointer and
 * the routine's id, never a pointer to the routine. A result of 1 means go ahead, and other
 * results change nothing.
 */
#include "journal/JournalRoutineDialogs.h"
#include "journal/JournalTimerPanel.h"
#include "journal/NotesAlertWindow.h"
#include "journal/StepSongFields.h"
#include "app/AlertLayout.h"
#include "practice/PracticeLibrary.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"

#include <cmath>

namespace
{
    constexpr int dialogWidth = 420;

    // The last argument of enterModalState has the window deleted once it is dismissed, after the
    // callback has run. That lets callbacks read the fields through a plain pointer, and means no
    // caller may delete the alert. Focus is set last, when the window is already modal.
    void runModal (juce::AlertWindow* alert, std::function<void (int)> onAnswer)
    {
        keepAlertAbovePinnedWindows (*alert);
        alert->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onAnswer)), true);
        focusFirstDialogField (*alert);
    }

    // Whole minutes have no decimals: 300 gives "5" and 90 gives "1.5".
    juce::String minutesText (int seconds)
    {
        return seconds % 60 == 0 ? juce::String (seconds / 60) : juce::String (seconds / 60.0, 1);
    }
}

void JournalRoutineDialogs::showRoutineDialog (JournalTimerPanel& panel, const juce::String& routineId)
{
    const auto* routine = panel.getJournal().findRoutine (routineId);
    const bool renaming = routine != nullptr;

    // An empty id asks for a new routine. An id that is not found belongs to a routine that is
    // gone, and must not turn into a new one.
    if (routineId.isNotEmpty() && ! renaming)
        return;

    auto* dialog = new juce::AlertWindow (renaming ? "Rename routine" : "New routine",
                                          renaming ? juce::String() : "Then add its exercises: a name and a time each.",
                                          juce::MessageBoxIconType::NoIcon, &panel);
    dialog->addTextEditor ("name", renaming ? routine->name : juce::String(), "Routine");
    dialog->getTextEditor ("name")->setInputRestrictions (120);
    dialog->addButton (renaming ? "Save" : "Add", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutDialogFields (*dialog, dialogWidth);

    juce::Component::SafePointer<JournalTimerPanel> safe (&panel);

    runModal (dialog, [safe, dialog, renaming, routineId] (int result)
    {
        if (result != 1 || safe == nullptr)
            return;

        const auto name = dialog->getTextEditorContents ("name");

        if (renaming)
            safe->renameRoutine (routineId, name);
        else
            safe->createRoutine (name);
    });

    focusDialogField (*dialog, *dialog->getTextEditor ("name"));
}

// An index outside the routine's steps, such as -1, means adding an exercise. The new one starts
// with the length set on the panel.
void JournalRoutineDialogs::showExerciseDialog (JournalTimerPanel& panel, const juce::String& routineId, int index)
{
    const auto* routine = panel.getJournal().findRoutine (routineId);

    if (routine == nullptr)
        return;

    const bool editing = juce::isPositiveAndBelow (index, (int) routine->steps.size());
    JournalRoutine::Step step;

    if (editing)
        step = routine->steps[(size_t) index];
    else
        step.seconds = panel.getLengthSeconds();

    auto* dialog = new NotesAlertWindow (editing ? "Edit exercise" : "Add exercise to " + routine->name, {}, &panel);
    dialog->addTextEditor ("name", editing ? step.name : juce::String(), "Exercise");
    dialog->getTextEditor ("name")->setInputRestrictions (120);
    dialog->addTextEditor ("minutes", minutesText (step.seconds), "Minutes");
    dialog->getTextEditor ("minutes")->setInputRestrictions (5, "0123456789.");

    auto fields = std::make_unique<StepSongFields> (step, panel.getPracticeLibrary());
    // The dialog takes over the fields on the next line; this pointer stays usable for as long as
    // the dialog lives, which includes the callback.
    auto* songFields = fields.get();
    dialog->addExtraComponent (std::move (fields));
    dialog->showNotes (step.notes);
    dialog->addButton (editing ? "Save" : "Add", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->layout (dialogWidth);

    juce::Component::SafePointer<JournalTimerPanel> safe (&panel);

    runModal (dialog, [safe, dialog, songFields, editing, routineId, index] (int result)
    {
        if (result != 1 || safe == nullptr)
            return;

        // Looked up again by id, since the routine may have been deleted or moved in memory while
        // the dialog was open.
        auto* current = safe->getJournal().findRoutine (routineId);

        if (current == nullptr)
            return;

        auto name = dialog->getTextEditorContents ("name").trim();
        const auto songPart = songFields->getSongPart();

        // A blank name falls back to the title of the chosen song, or to "Song" when the title is
        // blank too.
        if (name.isEmpty() && songPart.songId.isNotEmpty() && songFields->song.getSelectedId() != StepSongFields::missingSongId)
            if (const auto* library = safe->getPracticeLibrary())
                if (const auto* s = library->findSong (songPart.songId))
                    name = s->title.trim().isNotEmpty() ? s->title.trim() : juce::String ("Song");

        // "1.5" gives 90. An empty field gives 0, and then nothing is saved, not even a changed
        // name.
        const int seconds = (int) std::lround (dialog->getTextEditorContents ("minutes").getDoubleValue() * 60.0);

        if (seconds <= 0)
            return;

        int i = index;

        if (editing)
        {
            // The list of steps may have become shorter in the meantime.
            if (! juce::isPositiveAndBelow (i, (int) current->steps.size()))
                return;

            auto& edited = current->steps[(size_t) i];

            // A name left blank keeps the old one.
            if (name.isNotEmpty())
                edited.name = name.substring (0, 120);

            // Between 10 seconds and 6 hours: "0.1" comes to 6 seconds and is raised to 10.
            edited.seconds = juce::jlimit (10, 21600, seconds);
            edited.notes = dialog->notes.getText().trim().substring (0, 2000);
        }
        else
        {
            // From here on i is the new step's index, so the lines after the branch serve both
            // cases. A negative value means no step was added.
            i = safe->addStep (routineId, name, seconds, dialog->notes.getText());

            if (i < 0)
                return;
        }

        // The click settings, like the edited fields above, are written straight into the step, so
        // the panel is told afterwards. The song goes through the panel's own operation.
        songFields->click.applyTo (current->steps[(size_t) i], songFields->hasSong());
        safe->stepEdited (routineId, i);
        safe->setStepSong (routineId, i, songPart);
    });

    focusDialogField (*dialog, *dialog->getTextEditor ("name"));
}

// The message uses the name as it is now, while the deletion goes by id, so nothing depends on the
// routine staying in place until the answer.
void JournalRoutineDialogs::confirmDeleteRoutine (JournalTimerPanel& panel, const juce::String& routineId)
{
    const auto* routine = panel.getJournal().findRoutine (routineId);

    if (routine == nullptr)
        return;

    juce::Component::SafePointer<JournalTimerPanel> safe (&panel);

    showConfirmation ("Delete Routine",
                      "Delete the routine " + routine->name + " and its exercises? Its time in the practice log is kept.",
                      &panel, [safe, routineId] (int result)
    {
        if (result == 1 && safe != nullptr)
            safe->deleteRoutine (routineId);
    });
}
