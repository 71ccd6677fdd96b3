/*
 * Drives the looper, the Jam Manager and the saved jams list as a player would, and brings
 * ctx.model.jams along by storage id. The steps that work on loops or saved jams turn back with
 * false while a capture runs; once past their checks they act, pump the message loop, note the
 * expected result and wait for the jam save. The looper steps share ctx.barsUndo, a stack of bar
 * counts that recording and clearing push and jamUndo pops, and ctx.clearedAllHeld, which tells
 * settle whether to take the loops held from the looper. A step that went wrong still returns true
 * and reports through ctx.fail, which keeps the first text.
 */
#include "SoakSteps.h"

#include "jam/JamLoopsBrowser.h"
#include "jam/JamManagerAttachment.h"
#include "jam/JamManagerControls.h"
#include "jam/JamSessionsList.h"
#include "jam/RiffEditorComponent.h"
#include "support/ModalAlert.h"
#include "support/TestSupport.h"

// JAM: the looper, the Jam Manager and the sessions list.
namespace soak::steps
{
    using namespace testsupport;
    using Inspector = MainComponentInspector;

    //==============================================================================
    // JAM: the looper and the saved jams.

    // The model's bar count of a part of the jam in the looper.
    int* modelBars (Context& ctx, int part)
    {
        // Null when the looper's jam has no entry in the model, so callers must check. Otherwise
        // the pointer reaches into the model itself: writing through it changes what is expected,
        // and it must not be kept once that jam is erased.
        const auto at = ctx.model.jams.find (currentJamId (ctx));
        return at == ctx.model.jams.end() ? nullptr : (part == 0 ? &at->second.barsA : &at->second.barsB);
    }

    // The count an undo puts back: the model's, or the looper's for a New
    // jam, which is in the model once its first save named it.
    int barsToRestore (Context& ctx, int part)
    {
        // Must be called before the take or the clear it serves, since afterwards the count may no
        // longer be the one an undo returns to.
        const auto* bars = modelBars (ctx, part);
        return bars != nullptr ? *bars : looper (ctx).getPartBars (part);
    }

    // Records a first take on an empty part. Loop presence is not written to the model here;
    // settle copies it from the looper afterwards.
    bool jamRecord (Context& ctx, const Action& action)
    {
        auto& view = jamView (ctx);
        auto& engine = looper (ctx);
        const auto part = (int) (action.a % 2);

        // loopRecordDub serves both recording and overdubbing, so the part must be empty here,
        // just as jamOverdub needs it filled.
        if (engine.partHasLoop (part) || view.isCapturing() || view.isJamManagerOpen())
            return false;

        if (part == 1)
            view.setTwoLoops (true);

        const auto bars = barsToRestore (ctx, part);
        view.getActions().loopRecordDub (part);
        pump (5);
        // Waits for both the loop to exist and the capture to be over, so that the next action
        // does not meet a take still running.
        const auto recorded = waitForLooper (ctx, [&] { return engine.partHasLoop (part) && ! view.isCapturing(); });

        // Only a take that ended gets an undo entry. The true marks it as a take, which jamUndo
        // matches when it sees the part go from filled to empty.
        if (! recorded)
            ctx.fail ("the take on loop " + juce::String (part == 0 ? "A" : "B") + " did not end");
        else
            ctx.barsUndo.push_back ({ part, true, bars });

        // New audio ends the state where the saved files are held as they were, so settle goes
        // back to reading the loops from the looper.
        ctx.clearedAllHeld = false;
        waitForJamSave (ctx);
        return true;
    }

    // Dubs over a filled part. Nothing is pushed on barsUndo: undoing a dub leaves the part
    // filled, and jamUndo only looks for an entry when a part changes between filled and empty.
    bool jamOverdub (Context& ctx, const Action& action)
    {
        auto& view = jamView (ctx);
        auto& engine = looper (ctx);
        const auto part = (int) (action.a % 2);

        if (! engine.partHasLoop (part) || view.isCapturing() || view.isJamManagerOpen())
            return false;

        // Loop B's button shows with the second loop.
        if (part == 1)
            view.setTwoLoops (true);

        view.getActions().loopRecordDub (part);

        // A dub starts at the loop's start. One that never starts leaves the
        // loops as they were (noted: the stored files are what this test checks).
        if (! waitForLooper (ctx, [&] { return engine.isOverdubbing(); }, 30000))
        {
            // A note rather than a failure, so the sequence goes on.
            ctx.notes.add ("the overdub did not start (the looper's state is " + juce::String (engine.getState())
                           + (engine.isDrumsOnlyPlaying() ? ", drums only" : "") + ")");
            // The dub is still pending, so it is stopped and the capture waited out; otherwise
            // later looper steps would find the view capturing and be skipped.
            view.stop();
            waitForLooper (ctx, [&] { return ! view.isCapturing(); });
            waitForJamSave (ctx);
            return true;
        }

        // The length is counted in frames the program has played, not in wall time, so a slow
        // machine still dubs over the same stretch of audio. The second loopRecordDub call then
        // ends the dub.
        const auto until = ctx.program.framesPlayed() + 48000;
        waitForLooper (ctx, [&] { return ctx.program.framesPlayed() > until; });
        view.getActions().loopRecordDub (part);
        if (! waitForLooper (ctx, [&] { return ! view.isCapturing(); }))
            ctx.fail ("the overdub did not end");

        ctx.clearedAllHeld = false;
        waitForJamSave (ctx);
        return true;
    }

    // Undoes one step and works out what it was by comparing each part before and after, since the
    // view does not say. For example, with loop A at 4 bars in the model, a take pushes { 0, true,
    // 4 }; undoing it turns A from filled to empty, the entry matches, and barsA goes back to 4.
    bool jamUndo (Context& ctx, const Action&)
    {
        auto& view = jamView (ctx);

        if (view.isCapturing() || ! view.getActions().canUndo())
            return false;

        const bool had[] = { looper (ctx).partHasLoop (0), looper (ctx).partHasLoop (1) };
        view.undo();
        pump (20);

        // An undone take empties its part and puts its bar count back; an
        // undone clear brings the audio back with the count it had then.
        for (int part = 0; part < 2; ++part)
        {
            const bool has = looper (ctx).partHasLoop (part);

            // No change in presence means the undo did not touch this part's take or clear, so its
            // entries stay for a later undo.
            if (has == had[part])
                continue;

            // Searched from the newest entry back, because the latest take or clear of a part is
            // the first to be undone.
            for (auto e = ctx.barsUndo.rbegin(); e != ctx.barsUndo.rend(); ++e)
            {
                // A part that was filled and is now empty had a take undone, and one that was
                // empty and is now filled had a clear undone, so had[part] equals the take flag
                // wanted.
                if (e->part == part && e->take == had[part])
                {
                    // A jam not in the model yet has no count to correct, but its entry is still
                    // used up below.
                    if (auto* bars = modelBars (ctx, part))
                        *bars = e->bars;

                    // A reverse iterator's base() points one past its element, so the next one's
                    // base() is the element itself. The erase invalidates e, which is why the loop
                    // must break straight after.
                    ctx.barsUndo.erase (std::next (e).base());
                    break;
                }
            }
        }

        // An undo can end the held state but never start it: the flag stays set only if it was set
        // and the view still reports a clear since the save.
        ctx.clearedAllHeld = ctx.clearedAllHeld && view.getActions().clearedSinceSave();
        waitForJamSave (ctx);
        return true;
    }

    // Clears one part. clearedAllHeld is left alone, as it belongs to clearing all loops.
    bool jamClearPart (Context& ctx, const Action& action)
    {
        auto& view = jamView (ctx);
        const auto part = (int) (action.a % 2);

        if (view.isCapturing() || ! looper (ctx).partHasLoop (part))
            return false;

        const auto bars = barsToRestore (ctx, part);
        view.getActions().confirmClearPart (part);
        pump (10);
        closeStrayAlerts (ctx);

        // Checked on the looper, because a confirmation may have been closed without clearing; an
        // entry for a clear that never happened would mislead a later undo.
        if (! looper (ctx).partHasLoop (part))
            ctx.barsUndo.push_back ({ part, false, bars });
        waitForJamSave (ctx);
        return true;
    }

    bool jamClearAll (Context& ctx, const Action&)
    {
        auto& view = jamView (ctx);

        if (view.isCapturing() || ! (looper (ctx).partHasLoop (0) || looper (ctx).partHasLoop (1)))
            return false;

        // Both presence and counts are taken before the clear, since afterwards the looper can no
        // longer tell which parts it emptied.
        const bool had[] = { looper (ctx).partHasLoop (0), looper (ctx).partHasLoop (1) };
        const int barsBefore[] = { barsToRestore (ctx, 0), barsToRestore (ctx, 1) };

        view.confirmClearAllLoops();
        pump (10);

        // Answered only if an alert is up; the clear may go through without one.
        if (auto* alert = modalAlert())
            answer (ctx, alert->getName(), 1);

        // Undoable here: both parts come back with their bars.
        for (int part = 0; part < 2; ++part)
            if (had[part] && ! looper (ctx).partHasLoop (part))
                ctx.barsUndo.push_back ({ part, false, barsBefore[part] });

        // Asked of the view rather than set to true, so a declined clear does not stop settle from
        // updating the jam's loops.
        ctx.clearedAllHeld = view.getActions().clearedSinceSave();
        waitForJamSave (ctx);
        return true;
    }

    // Starts a New jam through the autosave object. No model entry is made here, as the jam has no
    // stored id to file it under until it is saved; settle adds it then.
    bool jamNew (Context& ctx, const Action&)
    {
        auto& view = jamView (ctx);

        if (view.isCapturing())
            return false;

        auto* sessions = Inspector::jamSessions (mainOf (ctx));
        sessions->getAutosave().newJam (juce::Time::getMillisecondCounter());
        ctx.barsUndo.clear();   // a New jam or a load empties the undo history
        pump (20);
        closeStrayAlerts (ctx);
        ctx.clearedAllHeld = view.getActions().clearedSinceSave();
        waitForJamSave (ctx);
        return true;
    }

    // Loads a saved jam into the looper. barsUndo is emptied only when loadJam returns true, so a
    // refused load keeps the entries that still match the looper's history.
    bool jamLoad (Context& ctx, const Action& action)
    {
        auto& view = jamView (ctx);
        int index = -1;

        if (view.isCapturing() || ! pickJam (ctx, action.a, index))
            return false;

        // A click on its row in the sessions list.
        if (Inspector::jamSessions (mainOf (ctx))->loadJam (index))
            ctx.barsUndo.clear();

        pump (20);
        closeStrayAlerts (ctx);
        ctx.clearedAllHeld = view.getActions().clearedSinceSave();
        waitForJamSave (ctx);
        return true;
    }

    // Returns null when the view has no manager attached. The pointer is borrowed from the view,
    // and the manager is opened only if it is closed, so calling this twice is harmless.
    RiffEditorComponent* openJamManager (Context& ctx)
    {
        auto& view = jamView (ctx);
        auto* manager = JamManagerAttachment::find (view);

        if (manager != nullptr && ! view.isJamManagerOpen() && view.openJamManager != nullptr)
            view.openJamManager();

        pump (10);
        return manager;
    }

    void closeJamManager (Context& ctx)
    {
        auto& view = mainOf (ctx).getJamView();

        if (view.isJamManagerOpen())
            view.setJamManagerVisible (false);

        pump (10);
    }

    // The jam in the looper most of the time, else any.
    std::optional<RiffManager::Jam> pickManagedJam (Context& ctx, juce::uint32 a, int& index)
    {
        jamView (ctx);
        const auto current = currentJamId (ctx);
        auto& library = jamLibrary (ctx);

        // Two values of a in three choose the looper's jam: a = 4 does, a = 3 goes to pickJam. So
        // does a current jam that has no id or is not in the library.
        if (a % 3 != 0 && current.isNotEmpty())
            for (int i = 0; i < library.getNumJams(); ++i)
                if (library.getJam (i)->storageId == current)
                    return library.getJam (index = i);

        return pickJam (ctx, a, index);
    }

    // A Jam Manager edit of one combo box: the jam chosen and shown there,
    // the box of the action's part; edit picks the item and notes it in the
    // model's jam (false when the box offers nothing). Then the manager
    // closes and the player plays on (LOOP toggled), so the automatic save follows.
    using JamBoxEdit = std::function<bool (juce::ComboBox& box, int part, Store::Jam& expected, int index)>;

    bool editInJamManager (Context& ctx, const Action& action, juce::ComboBox& (JamManagerControls::* boxOf) (int),
                           const JamBoxEdit& edit)
    {
        int index = -1;
        const auto jam = pickManagedJam (ctx, action.a, index);
        auto* manager = jam ? openJamManager (ctx) : nullptr;
        // Found by storage id, so the edit lands on the right model entry whatever its row or
        // name. A jam the model lacks makes the action a skipped one.
        const auto expected = jam ? ctx.model.jams.find (jam->storageId) : ctx.model.jams.end();

        if (manager == nullptr || jamView (ctx).isCapturing() || expected == ctx.model.jams.end())
            return false;

        // The jam must be selected before its boxes are read or changed, as the controls show the
        // selected jam.
        manager->selectJam (index);
        pump (5);

        const auto part = (int) (action.b % 2);
        const auto edited = edit ((manager->getControls().*boxOf) (part), part, expected->second, index);
        closeStrayAlerts (ctx);
        // Closed whether or not the edit took place, because recording and overdubbing are skipped
        // while the manager is open.
        closeJamManager (ctx);

        if (! edited)
            return false;

        jamView (ctx).toggleLoop();
        waitForJamSave (ctx);
        return true;
    }

    bool jamManagerBars (Context& ctx, const Action& action)
    {
        // The lowest bit of b already chose the part, so the count comes from b / 2 and the two
        // vary independently. With b = 13 the part is 1 and the count is 1 + 6 % 8 = 7; the range
        // is 1 to 8.
        const auto bars = 1 + (int) ((action.b / 2) % 8);

        return editInJamManager (ctx, action, &JamManagerControls::barsBox,
                                 [bars] (juce::ComboBox& box, int part, Store::Jam& expected, int)
        {
            // The box's item ids are bar counts, so a count it does not offer has no index and the
            // action is skipped.
            if (! box.isEnabled() || box.indexOfItemId (bars) < 0)
                return false;

            // The synchronous notification runs the box's listeners before the call returns, so
            // the manager has the change before it is noted in the model.
            box.setSelectedId (bars, juce::sendNotificationSync);
            pump (10);
            (part == 0 ? expected.barsA : expected.barsB) = bars;
            return true;
        });
    }

    // Picks a scene for one part by position in the box. With b = 9 and three items, 9 / 2 = 4 and
    // 4 % 3 = 1, the second item.
    bool jamManagerScene (Context& ctx, const Action& action)
    {
        return editInJamManager (ctx, action, &JamManagerControls::sceneBox,
                                 [&ctx, &action] (juce::ComboBox& box, int part, Store::Jam& expected, int index)
        {
            // With fewer than two items there is no other scene to choose.
            if (! box.isShowing() || box.getNumItems() < 2)
                return false;

            box.setSelectedItemIndex ((int) ((action.b / 2) % (juce::uint32) box.getNumItems()), juce::sendNotificationSync);
            pump (10);

            // What the file keeps of that choice is read back once: the
            // model then holds it against every later save.
            if (const auto stored = jamLibrary (ctx).getJam (index))
                (part == 0 ? expected.sceneA : expected.sceneB) = part == 0 ? stored->sceneA : stored->sceneB;

            return true;
        });
    }

    JamSessionsList* sessionsList (Context& ctx)
    {
        jamView (ctx);
        auto* sessions = Inspector::jamSessions (mainOf (ctx));
        return sessions != nullptr ? &sessions->getSessionsList() : nullptr;
    }

    // The sessions list with the jam an action picks; null when there is
    // none or the looper is busy.
    JamSessionsList* sessionsListOn (Context& ctx, const Action& action, int& index, std::optional<RiffManager::Jam>& jam)
    {
        // The jam is handed back even when the list is not, so callers test the list first; a list
        // that is not null guarantees a jam.
        jam = pickJam (ctx, action.a, index);
        auto* list = jam ? sessionsList (ctx) : nullptr;
        return list != nullptr && ! jamView (ctx).isCapturing() ? list : nullptr;
    }

    bool jamRename (Context& ctx, const Action& action)
    {
        int index = -1;
        std::optional<RiffManager::Jam> jam;
        auto* list = sessionsListOn (ctx, action, index, jam);

        if (list == nullptr)
            return false;

        const auto name = nameFor ("J", action);
        list->askRename (index);

        // The model takes the new name only if the dialog was answered. The entry keeps its key,
        // since the storage id does not follow the name.
        if (answer (ctx, "Rename Jam", 1, { { "name", name } }))
            if (auto at = ctx.model.jams.find (jam->storageId); at != ctx.model.jams.end())
                at->second.name = name;

        closeStrayAlerts (ctx);
        waitForJamSave (ctx);
        return true;
    }

    bool jamCopy (Context& ctx, const Action& action)
    {
        int index = -1;
        std::optional<RiffManager::Jam> jam;
        auto* list = sessionsListOn (ctx, action, index, jam);

        if (list == nullptr)
            return false;

        const auto source = ctx.model.jams.find (jam->storageId);
        const auto before = jamLibrary (ctx).getNumJams();

        // A copy that was refused still counts as an action that ran, and leaves the model as it
        // was.
        if (! list->copyJam (jam->name) || source == ctx.model.jams.end())
        {
            closeStrayAlerts (ctx);
            return true;
        }

        // The copy is named by the program; it has the source's fields and loops.
        for (int i = 0; i < jamLibrary (ctx).getNumJams(); ++i)
        {
            const auto copy = jamLibrary (ctx).getJam (i);

            // The copy is recognised as the library jam whose id the model does not know and whose
            // name differs from the source's.
            if (copy && ctx.model.jams.find (copy->storageId) == ctx.model.jams.end() && copy->name != jam->name)
            {
                auto expected = source->second;
                expected.name = copy->name;

                if (! copy->name.startsWith (jam->name + " copy"))
                    ctx.fail ("the copy of " + jam->name.quoted() + " is called " + copy->name.quoted());

                ctx.model.jams[copy->storageId] = expected;
            }
        }

        // Exactly one jam must have been added, which also catches a copy reported as made but not
        // stored.
        if (jamLibrary (ctx).getNumJams() != before + 1)
            ctx.fail ("copying " + jam->name.quoted() + " left " + juce::String (jamLibrary (ctx).getNumJams()) + " jams");

        waitForJamSave (ctx);
        return true;
    }

    // Moves a jam to a group through the dialog, or out of its group directly. b = 7 gives G2 (7 %
    // 3 is 1, 7 % 5 is 2), while b = 9 is a multiple of 3 and gives no group, which the model
    // holds as an empty string.
    bool jamGroup (Context& ctx, const Action& action)
    {
        int index = -1;
        std::optional<RiffManager::Jam> jam;
        auto* list = sessionsListOn (ctx, action, index, jam);

        if (list == nullptr)
            return false;

        // A new group, or back to no group.
        const auto group = action.b % 3 == 0 ? juce::String() : "G" + juce::String (action.b % 5);

        if (group.isEmpty())
        {
            list->moveJamToGroup (jam->name, {});
        }
        else
        {
            list->askNewGroup (jam->name);
            answer (ctx, "New Jam Group", 1, { { "group", group } });
        }

        closeStrayAlerts (ctx);

        if (auto at = ctx.model.jams.find (jam->storageId); at != ctx.model.jams.end())
            at->second.group = group;

        waitForJamSave (ctx);
        return true;
    }

    bool jamDelete (Context& ctx, const Action& action)
    {
        int index = -1;
        std::optional<RiffManager::Jam> jam;
        auto* list = sessionsListOn (ctx, action, index, jam);

        if (list == nullptr)
            return false;

        list->confirmDeleteJam (index);

        if (auto* alert = waitForAlert ("Delete Jam", 1000))
            answer (ctx, alert->getName(), 1);
        else
            closeStrayAlerts (ctx);

        // Erased whether or not an alert came up, so a jam the program failed to delete differs
        // from the model. Erasing an id that is not there does nothing.
        ctx.model.jams.erase (jam->storageId);
        waitForJamSave (ctx);
        return true;
    }

    // Types in the LOOPS search and clears it again. It changes no stored data, so the model is
    // untouched and no save is awaited.
    bool loopsSearch (Context& ctx, const Action& action)
    {
        auto& view = jamView (ctx);
        auto& sidebar = view.getSidebar();
        auto* browser = dynamic_cast<JamLoopsBrowser*> (&sidebar.getLoopsBrowser());

        if (browser == nullptr)
            return false;

        sidebar.setTab (true);
        pump (5);
        auto* rootBefore = browser->getTree().getRootItem();
        sidebar.search.setText (nameFor ("loop", action), true);
        pump (5);

        // Filtering is expected to give the tree a new root item, so an unchanged pointer means
        // the text had no effect.
        if (browser->getTree().getRootItem() == rootBefore)
            ctx.fail ("typing in the LOOPS search did not filter the loops");

        // The search is emptied before the tab is switched back, so later actions find the browser
        // unfiltered.
        sidebar.search.setText ({}, true);
        sidebar.setTab (false);
        pump (5);
        return true;
    }
}
