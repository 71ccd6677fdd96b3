/*
 * Plays the player's actions in PLAY, the Setlist Manager, PRACTICE and the journal on the running
 * program, and enters in ctx.model what they should leave in the stored files. As a rule a step
 * shows its view, picks a target with action.a, drives the dialog or control, and then updates the
 * model. A false result mostly tells that there was nothing to act on; a dialog that answer()
 * could not complete usually leaves the model as it was, and the step still returns true. Where
 * the program decides the outcome, as with new ids, the model takes it from the program.
 */
#include "SoakSteps.h"

#include "journal/JournalRoutineDialogs.h"
#include "journal/JournalTimerPanel.h"
#include "journal/PracticeJournalComponent.h"
#include "practice/PracticeViewInspector.h"
#include "rig/Preset.h"
#include "support/ModalAlert.h"
#include "support/TestSupport.h"
#include "tools/SetlistEditorComponent.h"

// PLAY, the Setlist Manager, PRACTICE and the journal.
namespace soak::steps
{
    using namespace testsupport;
    using Inspector = MainComponentInspector;

    //==============================================================================
    // PLAY: presets and scenes.

    // Scene names hold three characters: the action's id, twice over, in
    // base 36, so that no two actions name scenes alike (ids below 23,328).
    juce::String sceneNameFor (const Action& action, int which)
    {
        const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // Id 100 gives 200 for which 0 and 201 for which 1, that is "05K" and "05L". The modulo
        // keeps the number within three base 36 digits, so names start over at id 23,328.
        auto n = (action.id * 2 + which) % (36 * 36 * 36);
        juce::String name;

        // The lowest digit comes out first, so each further one goes in front; small numbers get
        // leading zeros and the name has three characters in any case.
        for (int i = 0; i < 3; ++i, n /= 36)
            name = juce::String::charToString ((juce::juce_wchar) digits[n % 36]) + name;

        return name;
    }

    bool presetLoad (Context& ctx, const Action& action)
    {
        showMode (ctx, playMode);
        return selectPreset (ctx, action.a).isNotEmpty();
    }

    bool presetSaveAs (Context& ctx, const Action& action)
    {
        showMode (ctx, playMode);
        auto& m = mainOf (ctx);
        const auto name = nameFor ("P", action);
        // The new preset is expected to keep the scene names that are live now, whichever preset
        // is selected, so they are taken before the dialog can save anything.
        const auto scenes = fourScenes (m.getSceneEngine().liveSceneNames);
        m.getPresets().showNewPresetDialog (false, false);

        if (! answer (ctx, "Save As New Preset", 1, { { "name", name } }))
            return true;

        ctx.model.presets[name] = scenes;
        return true;
    }

    bool presetRename (Context& ctx, const Action& action)
    {
        showMode (ctx, playMode);
        // The model keys presets by name, so the old name is needed after the dialog to find the
        // entry and the links to it.
        const auto oldName = selectPreset (ctx, action.a);

        if (oldName.isEmpty())
            return false;

        const auto name = nameFor ("R", action);
        mainOf (ctx).getPresets().showRenamePresetDialog();

        if (! answer (ctx, "Rename Preset", 1, { { "name", name } }))
            return true;

        auto& model = ctx.model;
        // The scenes are copied to the new name before the old entry goes; erased first, there
        // would be nothing left to copy.
        model.presets[name] = model.presets[oldName];
        model.presets.erase (oldName);

        // The songs linked to it follow.
        for (auto& list : model.setlists)
            for (auto& song : list.songs)
                if (song.preset == oldName)
                    song.preset = name;

        // Covers the practice songs the model already holds. Others are copied from the view by
        // modelSong when first touched, with the link they have by then.
        for (auto& [id, song] : model.songs)
            if (song.preset == oldName)
                song.preset = name;

        return true;
    }

    bool presetDuplicate (Context& ctx, const Action& action)
    {
        showMode (ctx, playMode);

        if (selectPreset (ctx, action.a).isEmpty())
            return false;

        auto& m = mainOf (ctx);
        // Read after selectPreset, so that the live names are those of the preset being
        // duplicated.
        const auto scenes = fourScenes (m.getSceneEngine().liveSceneNames);
        const auto name = nameFor ("C", action);
        m.getPresets().showDuplicatePresetDialog();

        if (answer (ctx, "Duplicate Preset", 1, { { "name", name } }))
            ctx.model.presets[name] = scenes;

        return true;
    }

    bool presetDelete (Context& ctx, const Action& action)
    {
        showMode (ctx, playMode);

        // One preset stays, so that the other actions find one.
        if (mainOf (ctx).getPresetLibrary().getNumPresets() < 2)
            return false;

        const auto name = selectPreset (ctx, action.a);

        if (name.isEmpty())
            return false;

        mainOf (ctx).getPresets().showDeletePresetDialog();

        // Just the preset's own entry goes. Setlist entries and practice songs that name it keep
        // the link in the model.
        if (answer (ctx, "Delete Preset", 1))
            ctx.model.presets.erase (name);

        return true;
    }

    bool sceneRename (Context& ctx, const Action& action)
    {
        showMode (ctx, playMode);
        closeLibraryManager (ctx);
        const auto preset = selectPreset (ctx, action.a);

        if (preset.isEmpty())
            return false;

        const auto scene = (int) (action.b % 4);
        const auto name = sceneNameFor (action, 0);
        auto& m = mainOf (ctx);
        // Asked before the dialog opens, because the title to wait for depends on it: an undefined
        // scene 2 is titled "Name Scene C", a defined one "Rename Scene".
        const auto defined = m.getSceneEngine().isSceneDefined (scene);
        m.getSceneCommands().showRenameSceneDialog (scene);
        const auto title = defined ? juce::String ("Rename Scene") : "Name Scene " + juce::String::charToString ((juce::juce_wchar) ('A' + scene));

        if (! answer (ctx, title, 1, { { "name", name } }))
            return true;

        closeStrayAlerts (ctx);

        // What the scene bar shows is what the preset keeps.
        ctx.model.presets[preset] = fourScenes (m.getPresetLibrary().getPreset (m.getPresets().getSelectedPreset())->sceneNames);

        // The model has just taken its scene names from the program, so a wrong name would be
        // accepted as expected; this comparison is what reports it.
        if (ctx.model.presets[preset][scene] != name)
            ctx.fail ("scene " + juce::String (scene) + " of " + preset.quoted() + " is "
                      + ctx.model.presets[preset][scene].quoted() + " after naming it " + name.quoted());

        return true;
    }

    bool sceneAdd (Context& ctx, const Action& action)
    {
        showMode (ctx, playMode);
        closeLibraryManager (ctx);
        const auto preset = selectPreset (ctx, action.a);
        auto& m = mainOf (ctx);
        auto& scenes = m.getSceneEngine();

        // With all four scenes defined there is no slot left to add one to.
        if (preset.isEmpty() || (scenes.isSceneDefined (0) && scenes.isSceneDefined (1) && scenes.isSceneDefined (2)
                                 && scenes.isSceneDefined (3)))
            return false;

        m.getSceneCommands().showAddSceneDialog();
        // The dialog is looked at before it is answered, since its fields vary: when it also has a
        // "first" field, that one gets a name of its own, the which 1 name of the same action.
        auto* alert = waitForAlert ("Add a Scene");
        const auto name = sceneNameFor (action, 0);
        std::vector<std::pair<juce::String, juce::String>> fields { { "name", name } };

        if (alert != nullptr && alert->getTextEditor ("first") != nullptr)
            fields.push_back ({ "first", sceneNameFor (action, 1) });

        if (! answer (ctx, "Add a Scene", 1, fields))
            return true;

        pump (30);
        closeStrayAlerts (ctx);

        if (const auto* stored = m.getPresetLibrary().getPreset (m.getPresets().getSelectedPreset()))
        {
            ctx.model.presets[preset] = fourScenes (stored->sceneNames);

            // The name is looked for in all the slots, as the step does not know which one the
            // dialog fills.
            if (! ctx.model.presets[preset].contains (name))
                ctx.fail ("the new scene " + name.quoted() + " is not among " + preset.quoted() + "'s: "
                          + ctx.model.presets[preset].joinIntoString ("|"));
        }

        return true;
    }

    // SAVE: the rig written over the selected preset, its scenes as they are.
    bool presetSave (Context& ctx, const Action& action)
    {
        showMode (ctx, playMode);

        if (selectPreset (ctx, action.a).isEmpty())
            return false;

        auto& m = mainOf (ctx);
        m.markRigModified();
        m.getPresets().saveCurrentPreset();
        // The write goes on after saveCurrentPreset returns, so the step waits up to 10 s for it
        // to end before a next action can change the rig. The model needs no update, as preset and
        // scene names stay the same.
        pumpUntil ([&] { return ! m.getPresets().isPresetWriteRunning(); }, 10000);
        pump (20);
        closeStrayAlerts (ctx);
        return true;
    }

    bool sceneCopy (Context& ctx, const Action& action)
    {
        showMode (ctx, playMode);
        closeLibraryManager (ctx);
        const auto preset = selectPreset (ctx, action.a);

        if (preset.isEmpty())
            return false;

        const auto from = (int) (action.b % 4), to = (int) ((action.b / 4 + 1 + from) % 4);
        auto& m = mainOf (ctx);

        if (! m.getSceneEngine().isSceneDefined (from))
            return false;

        // Has to be known before the copy, which may define the target. The "Copy Scene" question
        // is answered just when the copy replaces a scene; for an empty target none is waited for.
        const auto replaces = m.getSceneEngine().isSceneDefined (to);
        m.getSceneCommands().showCopySceneDialog (from, to);

        if (replaces)
            answer (ctx, "Copy Scene", 1);

        pump (30);
        closeStrayAlerts (ctx);

        // The names are taken as the program stored them, so this step does not judge which name
        // the copy got.
        if (const auto* stored = m.getPresetLibrary().getPreset (m.getPresets().getSelectedPreset()))
            ctx.model.presets[preset] = fourScenes (stored->sceneNames);

        return true;
    }

    //==============================================================================
    // The Setlist Manager.

    Store::Setlist* modelSetlist (Context& ctx, int index)
    {
        // Model and program share setlist positions, so an index from the editor is used here
        // unchanged. An index of -1, which showSetlist gives when it fails, yields null. The
        // pointer holds until setlists are added to or removed from the model.
        return juce::isPositiveAndBelow (index, (int) ctx.model.setlists.size()) ? &ctx.model.setlists[(size_t) index] : nullptr;
    }

    // Shows the setlist at a in the editor; its index, or -1.
    int showSetlist (Context& ctx, SetlistEditorComponent& editor, juce::uint32 a)
    {
        auto& store = Inspector::setlists (mainOf (ctx));

        if (store.getNumSetlists() == 0)
            return -1;

        // Any number picks an existing row: 7 with three setlists gives row 1. The empty store is
        // turned away above, as a modulo by zero is undefined.
        const auto index = (int) (a % (juce::uint32) store.getNumSetlists());
        editor.getSetlistList().selectRow (index);
        pump (5);
        // The editor is asked what it shows, so a selection that did not take effect ends the step
        // instead of changing another setlist.
        return editor.getCurrentSetlist() == index ? index : -1;
    }

    bool setlistAdd (Context& ctx, const Action& action)
    {
        auto* editor = setlistEditor (ctx);

        if (editor == nullptr)
            return true;

        const auto name = nameFor ("L", action);
        editor->getAddButton().triggerClick();

        // Goes to the end of the model's list, where the program's new setlist is expected too;
        // later steps find it by that position.
        if (answer (ctx, "Add Setlist", 1, { { "name", name } }))
            ctx.model.setlists.push_back ({ name, {} });

        return true;
    }

    bool setlistRename (Context& ctx, const Action& action)
    {
        auto* editor = setlistEditor (ctx);
        const auto index = editor != nullptr ? showSetlist (ctx, *editor, action.a) : -1;

        if (index < 0)
            return false;

        const auto name = nameFor ("N", action);
        editor->getRenameButton().triggerClick();

        // The position is kept and just the name changes, so indexes into the model remain right.
        if (answer (ctx, "Rename Setlist", 1, { { "name", name } }))
            if (auto* list = modelSetlist (ctx, index))
                list->name = name;

        return true;
    }

    bool setlistDelete (Context& ctx, const Action& action)
    {
        auto* editor = setlistEditor (ctx);
        const auto index = editor != nullptr ? showSetlist (ctx, *editor, action.a) : -1;

        if (index < 0)
            return false;

        editor->getDeleteButton().triggerClick();

        // Erasing moves the later setlists up by one, which keeps the model's positions in step
        // with the program's.
        if (answer (ctx, "Delete Setlist", 1) && modelSetlist (ctx, index) != nullptr)
            ctx.model.setlists.erase (ctx.model.setlists.begin() + index);

        return true;
    }

    bool setlistAddSong (Context& ctx, const Action& action)
    {
        auto* editor = setlistEditor (ctx);
        const auto index = editor != nullptr ? showSetlist (ctx, *editor, action.a) : -1;

        if (index < 0)
            return false;

        // The number of songs before the click is the index of the song it appends: with three
        // songs there, the new one is songs[3]. Its id is read from there, as the program chooses
        // it.
        const auto before = Inspector::setlists (mainOf (ctx)).getSetlist (index)->songs.size();
        editor->getAddSongButton().triggerClick();
        pump (5);

        // The new song gets its title as the player types it.
        const auto title = nameFor ("Song ", action);
        auto& field = editor->getFields().getSongEditor();
        // The second argument sends the change message, so the editor hears of the text as it
        // would of typing.
        field.setText (title, true);

        // Return commits it.
        if (field.onReturnKey != nullptr)
            field.onReturnKey();

        pump (5);

        if (auto* list = modelSetlist (ctx, index))
            list->songs.push_back ({ Inspector::setlists (mainOf (ctx)).getSetlist (index)->songs[before].id, title, {}, {} });

        return true;
    }

    bool setlistMoveSong (Context& ctx, const Action& action)
    {
        auto* editor = setlistEditor (ctx);
        // A missing editor or setlist gives index -1 and so a null list, which the one test below
        // catches together with a list too short to reorder.
        const auto index = editor != nullptr ? showSetlist (ctx, *editor, action.a) : -1;
        auto* list = modelSetlist (ctx, index);

        if (list == nullptr || list->songs.size() < 2)
            return false;

        const auto song = (int) (action.b % (juce::uint32) list->songs.size());
        // The first song moves down and the others move up, so there is a neighbour to swap with.
        // With three songs and b = 4, song 1 moves up and changes places with song 0.
        const auto delta = song == 0 ? 1 : -1;
        editor->getSongList().selectRow (song);
        pump (5);
        (delta < 0 ? editor->getMoveUpButton() : editor->getMoveDownButton()).triggerClick();
        pump (5);
        std::swap (list->songs[(size_t) song], list->songs[(size_t) (song + delta)]);
        return true;
    }

    bool setlistRemoveSong (Context& ctx, const Action& action)
    {
        auto* editor = setlistEditor (ctx);
        const auto index = editor != nullptr ? showSetlist (ctx, *editor, action.a) : -1;
        auto* list = modelSetlist (ctx, index);

        if (list == nullptr || list->songs.empty())
            return false;

        const auto song = (int) (action.b % (juce::uint32) list->songs.size());
        editor->getSongList().selectRow (song);
        pump (5);
        editor->getRemoveSongButton().triggerClick();
        pump (5);
        closeStrayAlerts (ctx);
        // The model drops the same row that was selected in the editor, so both lists must have
        // had the same order up to here.
        list->songs.erase (list->songs.begin() + song);
        return true;
    }

    //==============================================================================
    // PRACTICE: the songs, their presets and setlists.

    // A song's linked preset loads a moment after the song is chosen, on
    // the view's timer, when the transport takes the song: the player waits
    // until it plays.
    void waitForLinkedPreset (Context& ctx)
    {
        // The load begins on the view's timer, so waitForRig alone could look before there is
        // anything to wait for.
        pump (150);
        waitForRig (ctx);
    }

    // The practice song at a, selected in the view; its id, or empty.
    juce::String selectSong (Context& ctx, PracticeComponent& view, juce::uint32 a)
    {
        auto& songs = view.getLibrary().songs;

        if (songs.empty())
            return {};

        const auto index = (int) (a % (juce::uint32) songs.size());
        view.selectSong (index);
        // Takes the song the view has selected, not the one at the index, so that the id belongs
        // to what the following edits really act on.
        const auto* song = PracticeViewInspector (view).selected();
        waitForLinkedPreset (ctx);
        return song != nullptr ? song->id : juce::String();
    }

    // The model's copy of a practice song, taken from the view the first
    // time the player touches it.
    Store::Song& modelSong (Context& ctx, PracticeComponent& view, const juce::String& id)
    {
        auto at = ctx.model.songs.find (id);

        // An untouched song has no entry, and Store::difference then ignores it. The id must exist
        // in the view's library, since the song found is used without a test. The reference
        // returned stays valid while other songs are inserted, as std::map does not move its
        // entries.
        if (at == ctx.model.songs.end())
        {
            const auto* song = view.getLibrary().findSong (id);
            at = ctx.model.songs.insert ({ id, { song->title, song->artist, song->preset } }).first;
        }

        return at->second;
    }

    // The setlist entries of a practice song take its title and preset.
    void followInSetlists (Context& ctx, const juce::String& id, const Store::Song& song)
    {
        // Matches by id and in all setlists, since a song may stand in several. Call it after the
        // song has changed, as title, band and preset are copied as they are now.
        for (auto& list : ctx.model.setlists)
            for (auto& entry : list.songs)
                if (entry.id == id)
                {
                    entry.title = song.title;
                    entry.band = song.artist;
                    entry.preset = song.preset;
                }
    }

    bool practiceEditTitle (Context& ctx, const Action& action)
    {
        auto* view = practiceView (ctx);
        const auto id = view != nullptr ? selectSong (ctx, *view, action.a) : juce::String();

        if (id.isEmpty())
            return false;

        PracticeViewInspector inspect (*view);

        // The editor may be hidden, so the manager is shown first; the player could not type into
        // a field that is not there.
        if (! inspect.titleEditor().isShowing())
        {
            view->setManagerVisible (true);
            pump (5);
        }

        // The song enters the model before the text is set, so its artist and preset are those
        // from before the edit.
        auto& song = modelSong (ctx, *view, id);
        song.title = nameFor ("Tune ", action);
        inspect.titleEditor().setText (song.title, true);
        pump (5);
        followInSetlists (ctx, id, song);
        return true;
    }

    bool practiceLinkPreset (Context& ctx, const Action& action)
    {
        auto* view = practiceView (ctx);
        const auto id = view != nullptr ? selectSong (ctx, *view, action.a) : juce::String();

        if (id.isEmpty())
            return false;

        PracticeViewInspector inspect (*view);
        view->setManagerVisible (true);
        pump (5);
        auto& box = inspect.linkedPresetBox();

        // Item 1 is no preset; the player picks one of the others, or unlinks.
        const auto unlink = action.b % 4 == 0;
        const auto items = box.getNumItems();

        // With a single item there is just "no preset", so there is nothing to link; this also
        // keeps the modulo below from dividing by zero.
        if (! unlink && items < 2)
            return false;

        // Index 0 is the item for no preset, and the others start at 1. With five items and b = 6
        // this gives 1 + 6 % 4 = 3.
        const auto item = unlink ? 0 : 1 + (int) (action.b % (juce::uint32) (items - 1));
        box.setSelectedItemIndex (item, juce::sendNotificationSync);
        waitForLinkedPreset (ctx);

        auto& song = modelSong (ctx, *view, id);
        // The item's text is taken as the preset's name, which is what the model links songs by.
        song.preset = unlink ? juce::String() : box.getItemText (item);
        followInSetlists (ctx, id, song);
        return true;
    }

    bool practiceAddToSetlist (Context& ctx, const Action& action)
    {
        auto* view = practiceView (ctx);
        const auto id = view != nullptr ? selectSong (ctx, *view, action.a) : juce::String();
        // Without setlists the modulo would divide by zero; jmax makes it 1, and index 0 then
        // gives a null list that ends the step.
        auto* list = modelSetlist (ctx, (int) (action.b % juce::jmax ((size_t) 1, ctx.model.setlists.size())));

        if (id.isEmpty() || list == nullptr)
            return false;

        // A song already in the setlist is not added again, so the model has at most one entry for
        // it to expect from this step.
        for (const auto& entry : list->songs)
            if (entry.id == id)
                return false;

        auto& song = modelSong (ctx, *view, id);
        PracticeViewInspector (*view).songMenus().addSongToSetlist (id, list->name, {});
        pump (10);
        closeStrayAlerts (ctx);
        // The entry keeps the practice song's id, which lets followInSetlists find it when the
        // song is edited later.
        list->songs.push_back ({ id, song.title, song.artist, song.preset });
        return true;
    }

    //==============================================================================
    // The journal, in the Practice view.

    PracticeJournalComponent* journalPage (Context& ctx)
    {
        auto* view = practiceView (ctx);

        if (view == nullptr)
            return nullptr;

        // The journal page belongs to the Practice view and is shown before a step uses it, as the
        // player would have it open.
        view->setJournalVisible (true);
        pump (5);
        return &PracticeViewInspector (*view).journalPage();
    }

    // A line entered by hand, as its dialog enters it.
    bool journalLog (Context& ctx, const Action& action)
    {
        auto* page = journalPage (ctx);

        if (page == nullptr)
            return false;

        const auto label = nameFor ("Scales ", action);
        // Gives 5 to 54 minutes: b = 7 makes 12, and the model expects "720 s". The day lies 0 to
        // 19 days back, but is not part of the log line that gets compared.
        const auto minutes = 5 + (int) (action.b % 50);
        const auto day = juce::Time::getCurrentTime() - juce::RelativeTime::days ((double) (action.b % 20));

        if (page->addManualLine (JournalSession::other, {}, label, day, minutes) < 0)
            ctx.fail ("the journal refused the line " + label.quoted());
        else
            ctx.model.logLines.add (label + " " + juce::String (minutes * 60) + " s");

        return true;
    }

    bool journalAddGoal (Context& ctx, const Action& action)
    {
        auto* page = journalPage (ctx);

        if (page == nullptr)
            return false;

        const auto title = nameFor ("Goal ", action);
        const auto id = page->addGoal (JournalGoal::Kind::text, title, 1 + (int) (action.b % 5), {}, {}, {});

        // The journal makes the id and an empty one means refusal, so the model stores the goal
        // only when there is a key for it.
        if (id.isEmpty())
            ctx.fail ("the journal refused the goal " + title.quoted());
        else
            ctx.model.goals[id] = title;

        return true;
    }

    bool journalDeleteGoal (Context& ctx, const Action& action)
    {
        auto* page = journalPage (ctx);

        if (page == nullptr || ctx.model.goals.empty())
            return false;

        auto at = ctx.model.goals.begin();
        // The map is never empty here, so the modulo is defined; a = 7 with three goals takes the
        // second in id order.
        std::advance (at, (long) (action.a % (juce::uint32) ctx.model.goals.size()));
        // The goal goes from the journal first, because its id is read from the model's entry,
        // which the erase destroys.
        page->deleteGoal (at->first);
        ctx.model.goals.erase (at);
        return true;
    }

    // Routines, through the timer panel's dialogs.
    JournalTimerPanel* timerPanel (Context& ctx)
    {
        auto* view = practiceView (ctx);
        return view != nullptr ? &PracticeViewInspector (*view).timerPanel() : nullptr;
    }

    bool journalAddRoutine (Context& ctx, const Action& action)
    {
        auto* panel = timerPanel (ctx);

        if (panel == nullptr)
            return false;

        const auto name = nameFor ("Routine ", action);
        // The empty id asks for a new routine; journalRenameRoutine passes an existing id to the
        // same dialog.
        JournalRoutineDialogs::showRoutineDialog (*panel, {});

        if (answer (ctx, "New routine", 1, { { "name", name } }))
        {
            // The journal gives it its id.
            bool added = false;

            // The dialog hands back no id, so the routine is found by its name, which has to be
            // unique to this action. The assignment yields the name just stored, and as that is
            // not empty, added becomes true.
            for (const auto& routine : panel->getJournal().routines)
                if (routine.name == name)
                    added = (ctx.model.routines[routine.id] = name).isNotEmpty();

            if (! added)
                ctx.fail ("the routine " + name.quoted() + " was not added");
        }

        return true;
    }

    bool journalRenameRoutine (Context& ctx, const Action& action)
    {
        auto* panel = timerPanel (ctx);

        if (panel == nullptr || ctx.model.routines.empty())
            return false;

        auto at = ctx.model.routines.begin();
        std::advance (at, (long) (action.a % (juce::uint32) ctx.model.routines.size()));
        const auto name = nameFor ("Drill ", action);
        JournalRoutineDialogs::showRoutineDialog (*panel, at->first);

        // The id stays the key and just the name under it changes, so the entry is edited in
        // place.
        if (answer (ctx, "Rename routine", 1, { { "name", name } }))
            at->second = name;

        return true;
    }

    bool journalDeleteRoutine (Context& ctx, const Action& action)
    {
        auto* panel = timerPanel (ctx);

        if (panel == nullptr || ctx.model.routines.empty())
            return false;

        auto at = ctx.model.routines.begin();
        std::advance (at, (long) (action.a % (juce::uint32) ctx.model.routines.size()));
        JournalRoutineDialogs::confirmDeleteRoutine (*panel, at->first);

        // The entry is erased after the confirmation and not before; if the dialog is not
        // answered, the routine is still expected in the file.
        if (answer (ctx, "Delete Routine", 1))
            ctx.model.routines.erase (at);

        return true;
    }
}
