// The preset commands of the main component on its real alert windows: the
// [ and ] keys, new, duplicate, rename, delete, revert and start empty, the
// background save, and what the player sees when the library cannot be written.

#include "ui/MainComponent.h"
#include "platform/UserLock.h"
#include "practice/PracticeLibrary.h"
#include "rig/PresetWriteTask.h"
#include "ui/MenuRows.h"
#include "ui/PresetBrowserMenu.h"
#include "ui/PresetOptionsMenu.h"
#include "SceneHarness.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace scenetest;

// Runs the preset commands on a whole main window and checks what follows: the selection, the
// alert texts, the files in the profile folder and the controls. Each test builds a Library, which
// saves the given presets and loads the first, then calls a command or answers its alert. Session
// files are written on a thread, so tests plant a scene file beforehand and wait for it to vanish
// as the sign of a new write. To keep a write pending or make it fail, a test parks a job on the
// session writer or lets a forked process hold the library lock. The class here gives the tests
// access to the controls and write state inside the component.
class PresetCommandsInspector
{
public:
    static juce::Slider& inputGain (MainComponent& m)          { return m.header.inputGainSlider; }
    static juce::TextButton& saveButton (MainComponent& m)     { return m.presetBar.savePresetButton; }
    static juce::TextButton& nameButton (MainComponent& m)     { return m.presetBar.presetNameButton; }
    // Handed out as a bare pointer so that a test can tell by identity whether a second save
    // started another task.
    static PresetWriteTask* writeTask (MainComponent& m)       { return m.getPresets().presetWriteTask.get(); }
    // Dereferenced unchecked, so the rig session must already have its writer.
    static SessionWriter& writer (MainComponent& m)            { return *m.getRigSession().getSessionWriter(); }
    // Holds the name of a preset whose load was asked for during a background write; the load runs
    // when the write has ended.
    static const juce::String& deferredLoad (MainComponent& m) { return m.getPresets().deferredLoadName; }
};

using Inspector = PresetCommandsInspector;

namespace
{
    // The alert with this title, waited for.
    juce::AlertWindow* expectAlert (const juce::String& title, int timeoutMs = 5000)
    {
        // The caller's timeout applies to this wait, as waitForAlert is given none. Comparing the
        // title as well keeps an earlier alert that is still on top from ending the wait too soon.
        pumpUntil ([&] { return topAlert() != nullptr && topAlert()->getName() == title; }, timeoutMs);
        auto* alert = waitForAlert (title);
        EXPECT_NE (alert, nullptr) << "no alert " << title;
        return alert;
    }

    // Opens a new library on the profile folder at each call, so the names come from the file and
    // not from the window's own library in memory.
    juce::StringArray namesOnDisk()
    {
        PresetLibrary lib (profile());
        juce::StringArray names;
        for (int i = 0; i < lib.getNumPresets(); ++i)
            names.add (lib.getPresetName (i));
        return names;
    }

    // A stand-in scene choice that the next session write removes.
    juce::File markSceneFile()
    {
        // Call this before the command under test. If the file were missing from the start,
        // expectSessionWritten would find it gone and accept a write that did not happen.
        auto file = PresetLibrary::getSceneFile (profile());
        file.replaceWithText ("<SCENE_SELECTION scene=\"1\"/>");
        return file;
    }

    // The session writer is a thread: the files are waited for.
    void expectSessionWritten (Rig& rig, const juce::String& selected)
    {
        // Two signs are needed. After a revert, for example, last_session.xml already names the
        // same preset from the earlier load, so only the removed scene file shows that a new write
        // took place.
        const auto scene = PresetLibrary::getSceneFile (profile());
        EXPECT_TRUE (rig.sessionNames (selected)) << "last_session.xml should name " << selected;
        EXPECT_TRUE (pumpUntil ([&] { return ! scene.exists(); }, 5000)) << "last_scene.xml stayed";
    }

    // With the defaults this is a rig without plug-ins. inputDb serves as a mark that later tells
    // which rig was loaded or saved.
    Preset makePreset (const juce::String& name, const juce::String& group = {}, float inputDb = 0.0f, bool withGain = false)
    {
        Preset p;
        p.name = name;
        p.group = group;
        p.inputGainDb = inputDb;

        if (withGain)
        {
            // One guitar slot is enough to tell a filled chain from an empty one. Its state is set
            // here, without asking a plug-in instance, so tests can compare a captured state with
            // exactly this value.
            PresetSlot slot;
            slot.description = kit().get ("TonmarrTestGain");
            slot.state = gainState (1.5f);
            p.guitarSlots.add (slot);
        }

        return p;
    }

    // A window whose library holds these presets, the first one loaded.
    struct Library : Rig
    {
        // Presets are saved one by one and the library keeps that order, so the tests may use the
        // position in the list as the index: the first is 0, the second 1.
        Library (std::initializer_list<Preset> presets)
        {
            for (auto& p : presets)
                EXPECT_GE (addPreset (p), 0) << p.name;

            // A real load, not just a selection: it also fills the chains, sets the controls,
            // writes the session and starts the hold-off during which plug-in states are not read.
            component->getPresets().loadPreset (0);
        }
    };

    // Another process holds the library lock until the object goes.
    struct LockHolder
    {
        // The lock is taken in a forked child because the tests need a holder outside their own
        // process. The constructor returns only when the child has reported, so a test can check
        // held at once and need not guess a delay.
        LockHolder()
        {
            int ready[2];
            // Leaves child at -1 and held at false, so the test stops at its check of held and the
            // destructor has nothing to end.
            if (::pipe (ready) != 0)
                return;

            child = ::fork();
            if (child == 0)
            {
                // This local lock, not the member of the same name, keeps the library blocked. The
                // child stays in this scope until it is killed; the sleep of 120 seconds limits
                // how long it can outlive a test run that died. It leaves by _exit so that it does
                // not run the exit handlers copied from the parent.
                UserLock held (UserLock::presetLibrary);
                // enter returns an error text, so an empty string means that the lock was obtained
                // within the 1000 ms.
                const bool entered = held.enter (1000).isEmpty();
                [[maybe_unused]] auto n = ::write (ready[1], entered ? "1" : "0", 1);
                ::sleep (120);
                ::_exit (0);
            }

            char answer = 0;
            // The order of the conditions matters: if fork failed, child is -1 and the read is
            // skipped. The parent still has its own write end open, so a read without a child
            // would block forever.
            held = child > 0 && ::read (ready[0], &answer, 1) == 1 && answer == '1';
            ::close (ready[0]);
            ::close (ready[1]);
        }

        ~LockHolder()
        {
            // The check is essential, because kill with a pid of -1 signals every process the user
            // may signal. Waiting for the child afterwards makes sure that it has really ended,
            // and leaves no zombie behind.
            if (child > 0)
            {
                ::kill (child, SIGKILL);
                ::waitpid (child, nullptr, 0);
            }
        }

        pid_t child = -1;
        bool held = false;
    };

    using PresetCommandsGui = Gui;
}

//==============================================================================
TEST_F (PresetCommandsGui, BracketKeysStepThroughTheLibrary)
{
    Library w ({ makePreset ("One"), makePreset ("Two"), makePreset ("Three") });
    auto& m = *w;
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "One");

    struct Case { int selected; juce::juce_wchar key; const char* loaded; };
    // From no selection, [ goes to the last preset and ] to the first. At the ends the step wraps:
    // from index 2, ] gives index 0, \"One\"; from index 0, [ gives index 2, \"Three\".
    const Case three[] {
        { -1, '[', "Three" }, { -1, ']', "One" }, { 0, '[', "Three" }, { 2, ']', "One" }, { 1, ']', "Three" }, { 1, '[', "One" },
    };

    auto run = [&] (const Case& c)
    {
        // Sets only the starting point of the step; -1 stands for no selection.
        m.getPresets().selectPreset (c.selected);
        markSceneFile();
        // The key press must be reported as taken, and the new selection is checked with no
        // pumping in between, so the load has to happen inside this call.
        EXPECT_TRUE (m.keyPressed (juce::KeyPress (c.key, juce::ModifierKeys(), c.key)));
        EXPECT_EQ (m.getPresets().getSelectedPresetName(), c.loaded) << "from " << c.selected << " with " << (char) c.key;
        expectSessionWritten (w, c.loaded);
    };

    for (auto& c : three)
        run (c);

    // One preset: both keys load it again.
    auto& lib = m.getPresetLibrary();
    // Removed by name, since each removal may shift the indices of the presets behind it.
    ASSERT_TRUE (lib.removePreset (lib.indexOfPreset ("Two")));
    ASSERT_TRUE (lib.removePreset (lib.indexOfPreset ("Three")));
    // With a single preset, each step from 0 wraps back to 0. It still counts as a load, so run
    // expects a new session write here as well.
    for (const Case& c : { Case { 0, '[', "One" }, Case { 0, ']', "One" }, Case { -1, '[', "One" }, Case { -1, ']', "One" } })
        run (c);

    // An empty library: nothing happens; other keys are not taken.
    ASSERT_TRUE (lib.removePreset (0));
    // The selection is cleared by hand so that the key press starts from a known state with
    // nothing to select.
    m.getPresets().selectPreset (-1);
    // The key is still taken although there is nothing to load; \"nothing happens\" refers to the
    // selection, not to the return value.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress (']', juce::ModifierKeys(), ']')));
    EXPECT_EQ (m.getPresets().getSelectedPreset(), -1);
    EXPECT_FALSE (m.keyPressed (juce::KeyPress ('x', juce::ModifierKeys(), 'x')));
}

TEST_F (PresetCommandsGui, NewDuplicateRenameAndDeleteThroughTheirDialogs)
{
    // Two copy names are already taken, which makes the duplicate dialog count on. Only \"Clean\"
    // has a gain of 3 dB, so that value shows later whether its rig was carried along.
    Library w ({ makePreset ("Clean", "Amps", 3.0f), makePreset ("Clean copy", "Amps"), makePreset ("Clean copy 2", "Amps") });
    auto& m = *w;
    auto& lib = m.getPresetLibrary();

    // New empty preset in a new group.
    markSceneFile();
    // The second flag chooses the empty preset. With false in both places the same function opens
    // \"Save As New Preset\" for the playing rig.
    m.getPresets().showNewPresetDialog (false, true);
    auto* alert = expectAlert ("New Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Name the new preset and choose a group. It starts with no plugins.");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Create", "Cancel" }));
    auto* group = alert->getComboBoxComponent ("group");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->getNumItems(), 2);   // every preset has a group: no ungrouped entry
    EXPECT_EQ (group->getItemText (0), "Amps");
    EXPECT_EQ (group->getItemText (1), "New group...");
    // The spaces around the name must be gone afterwards: the checks below look for exactly
    // \"Fresh\".
    alert->getTextEditor ("name")->setText ("  Fresh ");
    group->setSelectedItemIndex (1);
    alert->getTextEditor ("newGroup")->setText ("Mine");
    answer (alert, juce::KeyPress::returnKey);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Fresh");
    EXPECT_EQ (lib.getPresetGroup (lib.indexOfPreset ("Fresh")), "Mine");
    EXPECT_EQ (w.engine.getGuitarChain().getNumSlots(), 0);
    EXPECT_TRUE (namesOnDisk().contains ("Fresh"));
    expectSessionWritten (w, "Fresh");

    // A taken name is refused with its own words.
    m.getPresets().showNewPresetDialog (false, true);
    alert = expectAlert ("New Preset");
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Clean");
    answer (alert, juce::KeyPress::returnKey);
    alert = expectAlert ("Could not create preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "A preset called \"Clean\" already exists. Choose another name.");
    answer (alert, juce::KeyPress::escapeKey);

    // Duplicate proposes the first free copy name and keeps the group.
    m.getPresets().loadPreset (lib.indexOfPreset ("Clean"));
    markSceneFile();
    m.getPresets().showDuplicatePresetDialog();
    alert = expectAlert ("Duplicate Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Name the copy. It must not match another preset.");
    // \"Clean copy\" and \"Clean copy 2\" exist, so the first free name is the one with 3.
    EXPECT_EQ (alert->getTextEditorContents ("name"), "Clean copy 3");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Duplicate", "Cancel" }));
    answer (alert, juce::KeyPress::returnKey);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Clean copy 3");
    EXPECT_EQ (lib.getPresetGroup (m.getPresets().getSelectedPreset()), "Amps");
    // The gain of 3 dB comes from \"Clean\" and proves that the copy holds its rig, not just a new
    // name and group.
    EXPECT_FLOAT_EQ (lib.getPreset (m.getPresets().getSelectedPreset())->inputGainDb, 3.0f);
    EXPECT_TRUE (namesOnDisk().contains ("Clean copy 3"));
    expectSessionWritten (w, "Clean copy 3");

    // Rename: a taken name is refused; Escape cancels; a result for another
    // preset than the selected one is dropped.
    m.getPresets().showRenamePresetDialog();
    alert = expectAlert ("Rename Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTextEditorContents ("name"), "Clean copy 3");
    alert->getTextEditor ("name")->setText ("Clean");
    answer (alert, juce::KeyPress::returnKey);
    alert = expectAlert ("Could not rename preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Enter a unique non-empty name.");
    answer (alert, juce::KeyPress::escapeKey);

    m.getPresets().showRenamePresetDialog();
    alert = expectAlert ("Rename Preset");
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Gone astray");
    // Switches the selection behind the open dialog. The answer then belongs to \"Clean copy 3\"
    // while \"Clean\" is selected, and neither of them may be renamed.
    m.getPresets().selectPreset (lib.indexOfPreset ("Clean"));
    answer (alert, juce::KeyPress::returnKey);
    EXPECT_FALSE (lib.indexOfPreset ("Gone astray") >= 0);
    // Selects the copy again, as the next rename works on the current selection.
    m.getPresets().selectPreset (lib.indexOfPreset ("Clean copy 3"));

    // Practice songs linked to the renamed preset follow it in practice.xml,
    // without a Practice view: the application's library takes the rename.
    {
        auto& practice = m.getPracticeLibrary();
        // The first song is linked to the preset about to be renamed. The second is the control:
        // its link to \"Clean\" must stay as it is.
        practice.songs.resize (2);
        practice.songs[0].preset = "Clean copy 3";
        practice.songs[1].preset = "Clean";
        ASSERT_TRUE (practice.save());
    }

    markSceneFile();
    m.getPresets().showRenamePresetDialog();
    alert = expectAlert ("Rename Preset");
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Crunch");
    answer (alert, juce::KeyPress::returnKey);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Crunch");
    EXPECT_TRUE (namesOnDisk().contains ("Crunch"));
    EXPECT_FALSE (namesOnDisk().contains ("Clean copy 3"));
    expectSessionWritten (w, "Crunch");

    {
        // Read anew from the file, so the check covers what was saved and not only the
        // application's songs in memory.
        PracticeLibrary practice (PracticeLibrary::getActiveFile());
        ASSERT_EQ (practice.songs.size(), 2u);
        EXPECT_EQ (practice.songs[0].preset, "Crunch");
        EXPECT_EQ (practice.songs[1].preset, "Clean");
        ASSERT_TRUE (practice.file.deleteFile());
    }

    // Delete asks; Escape keeps it, Return deletes and the rig plays on unselected.
    m.getPresets().showDeletePresetDialog();
    alert = expectAlert ("Delete Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Delete \"Crunch\"? This cannot be undone.");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Delete", "Cancel" }));
    answer (alert, juce::KeyPress::escapeKey);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Crunch");

    markSceneFile();
    m.getPresets().showDeletePresetDialog();
    answer (expectAlert ("Delete Preset"), juce::KeyPress::returnKey);
    EXPECT_EQ (m.getPresets().getSelectedPreset(), -1);
    EXPECT_FALSE (m.isRigModified());
    // Deleting removes the library entry only. The 3 dB loaded from \"Clean\" stay on the control
    // through duplicate, rename and delete.
    EXPECT_DOUBLE_EQ (Inspector::inputGain (m).getValue(), 3.0);
    EXPECT_FALSE (namesOnDisk().contains ("Crunch"));
    expectSessionWritten (w, "");

    // Without a selected preset the commands say what to do first.
    const std::pair<std::function<void()>, const char*> needSelection[] {
        { [&] { m.getPresets().showDuplicatePresetDialog(); }, "Duplicate Preset" },
        { [&] { m.getPresets().showRenamePresetDialog(); }, "Rename Preset" },
        { [&] { m.getPresets().showDeletePresetDialog(); }, "Delete Preset" },
        { [&] { m.getPresets().revertPreset(); }, "Revert Preset" },
    };
    // Each command has its own title and its own ending of the message, so the loop compares the
    // title in full and the message only by its common start.
    for (auto& [command, title] : needSelection)
    {
        command();
        alert = expectAlert (title);
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "OK" }));
        EXPECT_TRUE (messageOf (*alert).startsWith ("Load a preset before ")) << messageOf (*alert);
        answer (alert, juce::KeyPress::returnKey);
    }
}

TEST_F (PresetCommandsGui, RevertAndStartEmpty)
{
    Library w ({ makePreset ("Lead", {}, -2.0f, true) });
    auto& m = *w;
    auto& chain = w.engine.getGuitarChain();
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    ASSERT_EQ (chain.getNumSlots(), 1);

    // Revert brings the preset back over an edited rig.
    Inspector::inputGain (m).setValue (5.0, juce::dontSendNotification);
    // The slider was moved without notifying its listeners, so the flag that an edit would raise
    // is set by hand.
    m.getSceneEngine().rigModified = true;
    markSceneFile();
    m.getPresets().revertPreset();
    EXPECT_DOUBLE_EQ (Inspector::inputGain (m).getValue(), -2.0);
    EXPECT_FALSE (m.isRigModified());
    expectSessionWritten (w, "Lead");

    // An unchanged saved rig empties at once.
    markSceneFile();
    m.getPresets().showStartEmptyPrompt();
    // There is no pumping between the call and these checks: without unsaved changes the chains
    // must be emptied inside the call, not in a later callback.
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_EQ (chain.getNumSlots(), 0);
    EXPECT_EQ (m.getPresets().getSelectedPreset(), -1);
    EXPECT_DOUBLE_EQ (Inspector::inputGain (m).getValue(), -2.0);   // the gains stay
    expectSessionWritten (w, "");

    // A modified rig asks first: Escape keeps it, Discard empties it.
    m.getPresets().loadPreset (0);
    // The previous step emptied the chain. Without a slot in it, the check after Escape could not
    // tell a kept rig from a discarded one.
    ASSERT_EQ (chain.getNumSlots(), 1);
    m.getSceneEngine().rigModified = true;
    m.getPresets().showStartEmptyPrompt();
    auto* alert = expectAlert ("Discard unsaved rig changes?");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Start with empty guitar and keys chains? You will lose your unsaved rig changes.");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Discard", "Cancel" }));
    answer (alert, juce::KeyPress::escapeKey);
    EXPECT_EQ (chain.getNumSlots(), 1);

    markSceneFile();
    m.getPresets().showStartEmptyPrompt();
    answer (expectAlert ("Discard unsaved rig changes?"), juce::KeyPress::returnKey);
    EXPECT_EQ (chain.getNumSlots(), 0);
    EXPECT_FALSE (m.isRigModified());
    expectSessionWritten (w, "");

    // An unsaved rig that differs from the last one asks too.
    juce::StringArray unavailable;
    // Loads past the preset controller: no preset is selected, and the test does not set the
    // modified flag. The prompt has to notice for itself that this rig, with one plug-in, differs
    // from the empty one before it.
    m.getRigSession().loadRig (makePreset ("Loose", {}, 0.0f, true), unavailable);
    ASSERT_EQ (chain.getNumSlots(), 1);
    m.getPresets().showStartEmptyPrompt();
    EXPECT_NE (expectAlert ("Discard unsaved rig changes?"), nullptr);
    closeAlerts();
}

TEST_F (PresetCommandsGui, ASaveRightAfterAPluginLoadKeepsItsKnownState)
{
    Library w ({ makePreset ("Lead", {}, 0.0f, true) });
    auto& m = *w;
    const auto state = gainState (1.5f);

    // Loading set the hold-off: the plug-ins are not asked, their given state stands.
    ASSERT_GT (m.getSceneEngine().pauseTicks, 0);
    auto rig = m.getRigSession().captureRig();
    ASSERT_EQ (rig.guitarSlots.size(), 1);
    EXPECT_EQ (rig.guitarSlots[0].state, state);

    // Saving under the name of an existing preset overwrites it without a question here, so the
    // library still has its single preset at index 0.
    ASSERT_TRUE (m.getPresets().savePresetAs ("Lead", {}));
    PresetLibrary back (profile());
    ASSERT_NE (back.getPreset (0), nullptr);
    EXPECT_EQ (back.getPreset (0)->guitarSlots[0].state, state);

    // After the hold-off the plug-in's own state is read.
    m.getSceneEngine().pauseTicks = 0;
    // The normalised value 0.25 corresponds to a gain of 0.5, while the preset gave 1.5. The two
    // differ on purpose: a capture that still returned the given state would fail the next check.
    w.engine.getGuitarChain().getInstance (0)->getParameters()[0]->setValueNotifyingHost (0.25f);
    EXPECT_EQ (m.getRigSession().captureRig().guitarSlots[0].state, gainState (0.5f));
}

TEST_F (PresetCommandsGui, BackgroundSaveRunsOnceAndKeepsWhatChangedMeanwhile)
{
    Library w ({ makePreset ("Lead", {}, 1.0f), makePreset ("Rhythm") });
    auto& m = *w;
    auto& lib = m.getPresetLibrary();
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    // Lets the load settle first, so that the edit below is not mixed up with changes that the
    // load itself brings.
    ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks == 0; }, 5000));

    // The session writer is held, so the write waits behind it.
    juce::WaitableEvent release;
    // Blocks the writer's thread with no time limit until release is signalled, which keeps the
    // save pending for as long as the test needs. The job refers to the local event, so the event
    // must live until the job has finished.
    Inspector::writer (m).postPresetWrite ([&release] { release.wait (-1); });

    // The synchronous notification makes the listeners run within this call, so the 4 dB are in
    // the rig before the save captures it.
    Inspector::inputGain (m).setValue (4.0, juce::sendNotificationSync);
    m.markRigModified();
    ASSERT_TRUE (m.isRigModified());
    markSceneFile();

    m.getPresets().saveCurrentPreset();
    auto* task = Inspector::writeTask (m);
    ASSERT_NE (task, nullptr);
    m.getPresets().saveCurrentPreset();
    // The same pointer means that the second save was ignored and did not replace or queue behind
    // the running one.
    EXPECT_EQ (Inspector::writeTask (m), task);
    // The controls show a saved rig as soon as the write starts: no glow and no asterisk after the
    // name. The disabled button is what shows that the write is still running.
    EXPECT_FALSE (Inspector::saveButton (m).isEnabled());
    EXPECT_FALSE ((bool) Inspector::saveButton (m).getProperties()["glow"]);
    EXPECT_EQ (Inspector::nameButton (m).getButtonText(), "Lead");

    // Meanwhile: a favourite, a knob edit and a preset load.
    ASSERT_TRUE (lib.toggleFavourite (lib.indexOfPreset ("Rhythm")));
    Inspector::inputGain (m).setValue (6.0, juce::sendNotificationSync);
    m.getPresets().loadPreset (lib.indexOfPreset ("Rhythm"));
    // The load is only noted, by name and not by index, and the selection stays on \"Lead\" until
    // the write is done.
    EXPECT_EQ (Inspector::deferredLoad (m), "Rhythm");
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead");

    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return ! m.getPresets().isPresetWriteRunning(); }, 20000));
    EXPECT_TRUE (Inspector::saveButton (m).isEnabled());

    // The preset holds the rig as it was at the start, the favourite
    // survived, and the deferred load ran.
    PresetLibrary back (profile());
    ASSERT_GE (back.indexOfPreset ("Lead"), 0);
    // 4 dB is the value at the time of the save. 1 dB would mean that nothing was written, and 6
    // dB that the later knob edit had slipped in.
    EXPECT_FLOAT_EQ (back.getPreset (back.indexOfPreset ("Lead"))->inputGainDb, 4.0f);
    // The star was set after the save had begun. It is checked in the file and in memory, as a
    // write of an older picture of the library could lose it in either place.
    EXPECT_TRUE (back.isFavourite (back.indexOfPreset ("Rhythm")));
    EXPECT_TRUE (lib.isFavourite (lib.indexOfPreset ("Rhythm")));
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Rhythm");
    expectSessionWritten (w, "Rhythm");
}

TEST_F (PresetCommandsGui, AnEditDuringABackgroundSaveLeavesTheRigModified)
{
    Library w ({ makePreset ("Lead", {}, 1.0f) });
    auto& m = *w;
    ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks == 0; }, 5000));

    juce::WaitableEvent release;
    Inspector::writer (m).postPresetWrite ([&release] { release.wait (-1); });
    Inspector::inputGain (m).setValue (4.0, juce::sendNotificationSync);
    m.markRigModified();
    m.getPresets().saveCurrentPreset();
    ASSERT_TRUE (m.getPresets().isPresetWriteRunning());
    // Comes after the save has captured 4 dB, so the file and the rig now differ and the end of
    // the write must not count the rig as saved.
    Inspector::inputGain (m).setValue (-3.0, juce::sendNotificationSync);
    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return ! m.getPresets().isPresetWriteRunning(); }, 20000));

    EXPECT_TRUE (m.isRigModified());
    // The asterisk and the glow are the two visible signs of a modified rig, and both must be back
    // when the write ends.
    EXPECT_EQ (Inspector::nameButton (m).getButtonText(), "Lead*");
    EXPECT_TRUE ((bool) Inspector::saveButton (m).getProperties()["glow"]);
    pump (300);   // the timer compares against the rig as saved
    EXPECT_TRUE (m.isRigModified());
    PresetLibrary back (profile());
    EXPECT_FLOAT_EQ (back.getPreset (0)->inputGainDb, 4.0f);
}

TEST_F (PresetCommandsGui, WithThePracticeViewOpenTheViewTakesARenameAndKeepsIt)
{
    const auto practiceFile = PracticeLibrary::getActiveFile();
    {
        // The songs have to be in the file before the window and its Practice view are built,
        // since the view is expected to show them when it opens.
        PracticeLibrary practice (practiceFile);
        practice.songs.resize (2);
        practice.songs[0].preset = "Lead";
        practice.songs[1].preset = "Other";
        ASSERT_TRUE (practice.save());
    }

    Library w ({ makePreset ("Lead"), makePreset ("Other") });
    auto& m = *w;
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    m.showPracticeWindow (false);
    auto* view = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->getLibrary().songs.size(), 2u);

    // Calls the dialog's handler directly. 1 is the result of the confirming button, followed by
    // the preset's index, its old name and the new one.
    m.getPresets().onRenamePresetNamed (1, m.getPresets().getSelectedPreset(), "Lead", "Solo");
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Solo");
    // The view has its own songs in memory. If the rename changed only the file, the next save of
    // the view would put \"Lead\" back.
    EXPECT_EQ (view->getLibrary().songs[0].preset, "Solo");
    EXPECT_EQ (view->getLibrary().songs[1].preset, "Other");

    // The view's own save (it saves at every close) keeps the new name.
    view->saveChanges();
    {
        PracticeLibrary practice (practiceFile);
        ASSERT_EQ (practice.songs.size(), 2u);
        EXPECT_EQ (practice.songs[0].preset, "Solo");
        EXPECT_EQ (practice.songs[1].preset, "Other");
    }

    m.getPracticeHost().dockPracticeComponent();
    // Deleted last, because a save by the view would create the file again.
    practiceFile.deleteFile();
}

TEST_F (PresetCommandsGui, EditsOfALockedLibraryFailVisiblyAndChangeNothing)
{
    Library w ({ makePreset ("Lead", "Amps", 2.0f), makePreset ("Other", "Amps") });
    auto& m = *w;
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    // Waits for the session write of the first load. If it landed after the texts below were
    // recorded, it would look like a change made by one of the failed edits.
    expectSessionWritten (w, "Lead");
    pump (300);   // the hold-off after the load ends
    const auto file = profile().getChildFile ("presets.xml");
    const auto before = file.loadFileAsString();
    const auto sessionBefore = PresetLibrary::getSessionFile (profile()).loadFileAsString();
    // Used the other way round in this test: the file must survive every failed edit, as its
    // removal would mean that a session save had followed.
    const auto scene = markSceneFile();

    // Taken only after the setup, which has to write the library itself.
    LockHolder lock;
    // Without the lock the edits would succeed, and the failures reported below would say nothing
    // about the real cause.
    ASSERT_TRUE (lock.held);

    // Run after each failed edit to compare the library file, the selection, the control and both
    // session files with the state before. The argument names the edit in a failure report.
    auto expectUnchanged = [&] (const char* what)
    {
        EXPECT_EQ (file.loadFileAsString(), before) << what;
        EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead") << what;
        EXPECT_DOUBLE_EQ (Inspector::inputGain (m).getValue(), 2.0) << what;
        // A session write would come from another thread, so it gets some time to show itself
        // before the files are compared.
        pump (100);
        EXPECT_TRUE (scene.exists()) << what;   // no session save followed
        EXPECT_EQ (PresetLibrary::getSessionFile (profile()).loadFileAsString(), sessionBefore) << what;
    };

    // Create, through its dialog.
    m.getPresets().showNewPresetDialog (false, true);
    auto* alert = expectAlert ("New Preset");
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Fresh");
    answer (alert, juce::KeyPress::returnKey);
    // Allows more time than usual, since the command may first wait for the lock before it reports
    // the failure.
    alert = expectAlert ("Could not create preset", 15000);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "The preset could not be written. Please retry.");
    answer (alert, juce::KeyPress::returnKey);
    // The preset must be missing from memory too; otherwise the window would list a preset that
    // the file does not have.
    EXPECT_LT (m.getPresetLibrary().indexOfPreset ("Fresh"), 0);
    expectUnchanged ("create");

    // Rename.
    m.getPresets().onRenamePresetNamed (1, m.getPresets().getSelectedPreset(), "Lead", "Solo");
    alert = expectAlert ("Could not rename preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "The preset library could not be written. The preset keeps its name \"Lead\"; please retry.");
    answer (alert, juce::KeyPress::returnKey);
    // The new name must not stay in memory when the file could not take it.
    EXPECT_LT (m.getPresetLibrary().indexOfPreset ("Solo"), 0);
    expectUnchanged ("rename");

    // Delete.
    m.getPresets().onDeletePresetConfirmed (1, m.getPresets().getSelectedPreset(), "Lead");
    alert = expectAlert ("Could not delete preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "The preset library could not be written. The preset \"Lead\" was kept; please retry.");
    answer (alert, juce::KeyPress::returnKey);
    EXPECT_GE (m.getPresetLibrary().indexOfPreset ("Lead"), 0);
    expectUnchanged ("delete");

    // Duplicate.
    m.getPresets().onDuplicatePresetNamed (1, "Lead copy", "Amps");
    alert = expectAlert ("Could not save preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "The preset could not be written. Your changes are still unsaved; please retry.");
    answer (alert, juce::KeyPress::returnKey);
    expectUnchanged ("duplicate");

    // A background save gives up after the lock wait; the rig stays modified.
    ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks == 0; }, 5000));
    Inspector::inputGain (m).setValue (4.0, juce::sendNotificationSync);
    m.markRigModified();
    ASSERT_TRUE (m.isRigModified());
    const auto started = juce::Time::getMillisecondCounterHiRes();
    m.getPresets().saveCurrentPreset();
    ASSERT_TRUE (m.getPresets().isPresetWriteRunning());
    alert = expectAlert ("Save incomplete", 20000);
    ASSERT_NE (alert, nullptr);
    // At least 4.9 seconds must pass, which shows that the save kept waiting for the lock and did
    // not give up at the first refusal.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 4900.0);
    // It says what failed: the lock another part holds.
    EXPECT_EQ (messageOf (*alert), "The preset could not be written. Your changes are still unsaved; please try again.\n\n"
                                   "The lock TonmarrPresetLibrary is held by another program.");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "OK" }));
    answer (alert, juce::KeyPress::escapeKey);
    EXPECT_FALSE (m.getPresets().isPresetWriteRunning());
    EXPECT_TRUE (m.isRigModified());
    EXPECT_EQ (Inspector::nameButton (m).getButtonText(), "Lead*");
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (PresetCommandsGui, MenuChoicesResolveByNameAndDropStaleCommands)
{
    Library w ({ makePreset ("Lead"), makePreset ("Rhythm") });
    auto& m = *w;
    auto& lib = m.getPresetLibrary();

    // The browser and the options menu open at the preset name.
    m.getPresets().showPresetBrowserMenu (nullptr);
    // dismissAllActiveMenus returns true only if a menu was open, so this one condition waits for
    // the menu to appear and closes it again.
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 5000));
    m.getPresets().showPresetOptionsMenu();
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 5000));
    pump (50);

    // A row is loaded by the name it showed; a renamed one is not loaded.
    const PresetBrowserMenu menu (lib);
    // Item ids start at 1, so 0 means that no row was found.
    int rhythmRow = 0;
    // A preset can have several rows, such as one under the recents and one under its group. Any
    // of them will do, as each carries the same name.
    for (auto& row : menu.getRows())
        if (! row.isHeader && row.text == "Rhythm")
            rhythmRow = row.itemId;
    ASSERT_GT (rhythmRow, 0);
    // The menu was built before this rename and still shows \"Rhythm\", a name the library no
    // longer has. Choosing the row must leave the selection alone.
    ASSERT_GE (lib.renamePreset (lib.indexOfPreset ("Rhythm"), "Rhythm 2"), 0);
    m.getPresets().onPresetBrowserChosen (rhythmRow, menu);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    // With the old name back, the same row of the same menu works again, which shows that a row is
    // matched by its name at the moment of choosing.
    ASSERT_GE (lib.renamePreset (lib.indexOfPreset ("Rhythm 2"), "Rhythm"), 0);
    m.getPresets().onPresetBrowserChosen (rhythmRow, menu);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Rhythm");

    // Start empty from the browser, with an unchanged rig: at once.
    m.getPresets().onPresetBrowserChosen (PresetBrowserMenu::startEmptyId, menu);
    EXPECT_EQ (m.getPresets().getSelectedPreset(), -1);

    // Options: commands on the preset selected at opening are dropped after a switch.
    m.getPresets().loadPreset (lib.indexOfPreset ("Lead"));
    // The text is the name that was selected when the menu opened. \"Lead\" is selected now, so a
    // rename meant for \"Rhythm\" must not open on it.
    m.getPresets().onPresetOptionsChosen (PresetOptionsMenu::renameId, "Rhythm");
    // Gives a dialog that opens late the time to appear; checking straight away could miss it.
    pump (100);
    EXPECT_EQ (topAlert(), nullptr);
    m.getPresets().onPresetOptionsChosen (PresetOptionsMenu::renameId, "Lead");
    EXPECT_NE (expectAlert ("Rename Preset"), nullptr);
    closeAlerts();
    // Saving as new works on the playing rig and not on the preset that was selected, so an
    // outdated name does not stop it.
    m.getPresets().onPresetOptionsChosen (PresetOptionsMenu::saveAsNewId, "Rhythm");
    EXPECT_NE (expectAlert ("Save As New Preset"), nullptr);
    closeAlerts();

    // A star press makes a favourite without loading it, and the browser
    // comes back with it on top.
    m.getPresets().showPresetBrowserMenu (nullptr);
    ASSERT_TRUE (pumpUntil ([] { return ! findStarRows().isEmpty(); }, 5000));
    // There are no favourites yet, so the recents come first, headed by \"Lead\" as the preset
    // loaded last.
    ASSERT_EQ (findStarRows().getFirst()->getPresetName(), "Lead");
    PresetStarMenuItem* rhythm = nullptr;
    for (auto* row : findStarRows())
        if (row->getPresetName() == "Rhythm")
            rhythm = row;
    ASSERT_NE (rhythm, nullptr);
    // An x of 10 lies on the star, whose area ends before 32; a press further right would be an
    // ordinary choice of the row.
    rhythm->mouseDown (mouseAt (*rhythm, 10.0f));
    EXPECT_TRUE (lib.isFavourite (lib.indexOfPreset ("Rhythm")));
    // The rows are looked up anew on every try, because the browser opens again after the press
    // and the rows found earlier belong to the previous menu.
    EXPECT_TRUE (pumpUntil ([] { auto rows = findStarRows(); return ! rows.isEmpty() && rows.getFirst()->getPresetName() == "Rhythm"; }, 5000));
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Lead");
    juce::PopupMenu::dismissAllActiveMenus();
    pump (100);
}

TEST_F (PresetCommandsGui, SaveAsRefusesMissingNamesAndAQuitFinishesARunningWrite)
{
    Library w ({ makePreset ("Lead", "Amps", 1.0f) });
    auto& m = *w;

    // Names of spaces, for the preset or a new group, are refused.
    EXPECT_FALSE (m.getPresets().savePresetAs ("   ", "Amps"));
    auto* alert = expectAlert ("Could not save preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Enter a name for this preset.");
    answer (alert, juce::KeyPress::returnKey);

    PresetController::NewPresetChoice choice;
    choice.name = "Solo";
    choice.groupsShown = { "Amps" };
    // Index 0 is \"Amps\", the only group shown, so index 1, one past the list, is the entry for a
    // new group. Its name of two spaces is what gets refused.
    choice.groupIndex = 1;   // "New group..."
    choice.newGroup = "  ";
    m.getPresets().onSavePresetAsChosen (1, choice);
    alert = expectAlert ("Could not save preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Enter a name for the new group.");
    answer (alert, juce::KeyPress::returnKey);
    EXPECT_LT (m.getPresetLibrary().indexOfPreset ("Solo"), 0);

    // Through the dialog into the existing group: the playing rig under the new name.
    m.getPresets().showNewPresetDialog (false, false);
    // The group is left as the dialog proposes it, which the check of \"Amps\" below relies on.
    alert = expectAlert ("Save As New Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Name this preset and choose a group.");
    EXPECT_EQ (buttonsOf (*alert), juce::StringArray ({ "Save", "Cancel" }));
    alert->getTextEditor ("name")->setText ("Solo");
    answer (alert, juce::KeyPress::returnKey);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Solo");
    EXPECT_EQ (m.getPresetLibrary().getPresetGroup (m.getPresets().getSelectedPreset()), "Amps");
    // 1 dB is the gain of the playing \"Lead\" rig, so the new preset holds that rig and not an
    // empty one.
    EXPECT_FLOAT_EQ (m.getPresetLibrary().getPreset (m.getPresets().getSelectedPreset())->inputGainDb, 1.0f);

    // Quitting while a write runs waits for it.
    ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks == 0; }, 5000));
    Inspector::inputGain (m).setValue (-6.0, juce::sendNotificationSync);
    m.getPresets().saveCurrentPreset();
    // The write must still be running here, or the next step would not test a quit during a write.
    ASSERT_TRUE (m.getPresets().isPresetWriteRunning());
    // Destroying the component stands for quitting, and it must not return before the write is
    // complete. The reference m is invalid from here on, so the checks use only the files in the
    // profile.
    w.component.reset();
    PresetLibrary back (profile());
    ASSERT_GE (back.indexOfPreset ("Solo"), 0);
    // -6 dB is the last edit. The value 1 dB from the earlier save would mean that the running
    // write was dropped at the quit.
    EXPECT_FLOAT_EQ (back.getPreset (back.indexOfPreset ("Solo"))->inputGainDb, -6.0f);
}
