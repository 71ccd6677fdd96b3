// The preset commands of the main component on its real alert windows: the
// [ and ] keys, new, duplicate, rename, delete, revert and start empty, the
// background save, and what the player sees when the library cannot be written.

#include "ui/MainComponent.h"
#include "app/AlertLayout.h"
#include "app/ProfileStore.h"
#include "platform/UserLock.h"
#include "rig/Preset.h"
#include "ui/PresetOptionsMenu.h"
#include "ui/StrumhallLookAndFeel.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"
#include "ui/PresetStarMenuItem.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

class PresetCommandsInspector
{
public:
    static juce::Slider& inputGain (MainComponent& m)          { return m.inputGainSlider; }
    static juce::TextButton& saveButton (MainComponent& m)     { return m.savePresetButton; }
    static juce::TextButton& nameButton (MainComponent& m)     { return m.presetNameButton; }
    static PresetWriteTask* writeTask (MainComponent& m)       { return m.presetWriteTask.get(); }
    static SessionWriter& writer (MainComponent& m)            { return *m.sessionWriter; }
    static const juce::String& deferredLoad (MainComponent& m) { return m.deferredLoadName; }
};

using Inspector = PresetCommandsInspector;

namespace
{
    PluginKit& kit()
    {
        static PluginKit k { "TonmarrTestGain" };
        return k;
    }

    juce::File profile()   { return ProfileStore::getActiveProfileFolder(); }

    juce::AlertWindow* modalAlert()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0))
                                                    : nullptr;
    }

    juce::String messageOf (const juce::AlertWindow& alert)
    {
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    juce::StringArray buttonNames (const juce::AlertWindow& alert)
    {
        juce::StringArray names;
        for (auto* b : getAlertButtons (alert))
            names.add (b->getButtonText());
        return names;
    }

    // Presses a key in the alert and lets its callback and deletion run.
    void press (juce::AlertWindow* alert, int key)
    {
        ASSERT_NE (alert, nullptr);
        static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (key));
        EXPECT_TRUE (pumpUntil ([alert] { return modalAlert() != alert; }, 5000));
        pump (30);
    }

    // The alert that shows now, waited for.
    juce::AlertWindow* waitForAlert (const juce::String& title, int timeoutMs = 5000)
    {
        pumpUntil ([&] { return modalAlert() != nullptr && modalAlert()->getName() == title; }, timeoutMs);
        auto* alert = modalAlert();
        EXPECT_NE (alert, nullptr) << "no alert " << title;
        if (alert != nullptr)
            EXPECT_EQ (alert->getName(), title);
        return alert != nullptr && alert->getName() == title ? alert : nullptr;
    }

    // The star rows of the popup windows on screen.
    juce::Array<PresetStarMenuItem*> findStarRows()
    {
        juce::Array<PresetStarMenuItem*> rows;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            if (auto* row = dynamic_cast<PresetStarMenuItem*> (&c))
                rows.add (row);
            for (auto* child : c.getChildren())
                visit (*child);
        };

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            visit (*juce::Desktop::getInstance().getComponent (i));
        return rows;
    }

    void closeAlerts()
    {
        while (auto* alert = modalAlert())
            alert->exitModalState (0);
        pump (50);
    }

    juce::StringArray namesOnDisk()
    {
        PresetLibrary lib (profile());
        juce::StringArray names;
        for (int i = 0; i < lib.getNumPresets(); ++i)
            names.add (lib.getPresetName (i));
        return names;
    }

    // The preset named in last_session.xml; "?" while there is none.
    juce::String sessionPreset()
    {
        Preset rig;
        bool muted = false;
        juce::String name;
        return PresetLibrary::readLastSession (profile(), rig, muted, name) ? name : juce::String ("?");
    }

    // A stand-in scene choice that the next session write removes.
    juce::File markSceneFile()
    {
        auto file = PresetLibrary::getSceneFile (profile());
        file.replaceWithText ("<SCENE_SELECTION scene=\"1\"/>");
        return file;
    }

    // The session writer is a thread: the files are waited for.
    void expectSessionWritten (const juce::String& selected)
    {
        const auto scene = PresetLibrary::getSceneFile (profile());
        EXPECT_TRUE (pumpUntil ([&] { return sessionPreset() == selected && ! scene.exists(); }, 10000))
            << "last_session.xml names " << sessionPreset() << ", wanted " << selected;
    }

    juce::MemoryBlock gainState (float gain)   { return gainFixtureState (kit(), gain); }

    Preset makePreset (const juce::String& name, const juce::String& group = {}, float inputDb = 0.0f, bool withGain = false)
    {
        Preset p;
        p.name = name;
        p.group = group;
        p.inputGainDb = inputDb;

        if (withGain)
        {
            PresetSlot slot;
            slot.description = kit().get ("TonmarrTestGain");
            slot.state = gainState (1.5f);
            p.guitarSlots.add (slot);
        }

        return p;
    }

    // A profile with exactly these presets and no session files.
    void seedLibrary (std::initializer_list<Preset> presets)
    {
        for (auto* name : { "presets.xml", "recent_presets.xml", "last_session.xml", "last_scene.xml" })
            profile().getChildFile (name).deleteRecursively();

        PresetLibrary lib (profile());
        for (auto& p : presets)
            ASSERT_GE (lib.savePreset (p), 0) << p.name;
    }

    // Another process holds the library lock until the object goes.
    struct LockHolder
    {
        LockHolder()
        {
            int ready[2];
            if (::pipe (ready) != 0)
                return;

            child = ::fork();
            if (child == 0)
            {
                UserLock held (UserLock::presetLibrary);
                const bool entered = held.enter (1000).isEmpty();
                [[maybe_unused]] auto n = ::write (ready[1], entered ? "1" : "0", 1);
                ::sleep (120);
                ::_exit (0);
            }

            char answer = 0;
            held = child > 0 && ::read (ready[0], &answer, 1) == 1 && answer == '1';
            ::close (ready[0]);
            ::close (ready[1]);
        }

        ~LockHolder()
        {
            if (child > 0)
            {
                ::kill (child, SIGKILL);
                ::waitpid (child, nullptr, 0);
            }
        }

        pid_t child = -1;
        bool held = false;
    };

    struct MainView
    {
        MainView()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            for (const auto& d : kit().known.getTypes())
                plugins.getKnownPluginList().addType (d);
            component = std::make_unique<MainComponent> (engine, plugins, false);
            component->setVisible (true);
            component->addToDesktop (0);
        }

        ~MainView()
        {
            closeAlerts();
            component.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        MainComponent& operator*() { return *component; }

        StrumhallLookAndFeel lookAndFeel;
        AudioEngine engine { profile() };
        PluginManager plugins { profile(), ProfileStore::getDataRoot() };
        std::unique_ptr<MainComponent> component;
    };

    class PresetCommandsGui : public testing::Test
    {
    protected:
        static void SetUpTestSuite()   { prepareBareDisplay(); }
        void TearDown() override   { closeAlerts(); }
    };
}

//==============================================================================
TEST_F (PresetCommandsGui, BracketKeysStepThroughTheLibrary)
{
    seedLibrary ({ makePreset ("One"), makePreset ("Two"), makePreset ("Three") });
    MainView w;
    auto& m = *w;
    ASSERT_EQ (m.getSelectedPresetName(), "One");   // the first preset at a start without a session

    struct Case { int selected; juce::juce_wchar key; const char* loaded; };
    const Case three[] {
        { -1, '[', "Three" }, { -1, ']', "One" }, { 0, '[', "Three" }, { 2, ']', "One" }, { 1, ']', "Three" }, { 1, '[', "One" },
    };

    auto run = [&] (const Case& c)
    {
        m.selectPreset (c.selected);
        markSceneFile();
        EXPECT_TRUE (m.keyPressed (juce::KeyPress (c.key, juce::ModifierKeys(), c.key)));
        EXPECT_EQ (m.getSelectedPresetName(), c.loaded) << "from " << c.selected << " with " << (char) c.key;
        expectSessionWritten (c.loaded);
    };

    for (auto& c : three)
        run (c);

    // One preset: both keys load it again.
    auto& lib = m.getPresetLibrary();
    ASSERT_TRUE (lib.removePreset (lib.indexOfPreset ("Two")));
    ASSERT_TRUE (lib.removePreset (lib.indexOfPreset ("Three")));
    for (const Case& c : { Case { 0, '[', "One" }, Case { 0, ']', "One" }, Case { -1, '[', "One" }, Case { -1, ']', "One" } })
        run (c);

    // An empty library: nothing happens; other keys are not taken.
    ASSERT_TRUE (lib.removePreset (0));
    m.selectPreset (-1);
    EXPECT_TRUE (m.keyPressed (juce::KeyPress (']', juce::ModifierKeys(), ']')));
    EXPECT_EQ (m.getSelectedPreset(), -1);
    EXPECT_FALSE (m.keyPressed (juce::KeyPress ('x', juce::ModifierKeys(), 'x')));
}

TEST_F (PresetCommandsGui, NewDuplicateRenameAndDeleteThroughTheirDialogs)
{
    seedLibrary ({ makePreset ("Clean", "Amps", 3.0f), makePreset ("Clean copy", "Amps"), makePreset ("Clean copy 2", "Amps") });
    MainView w;
    auto& m = *w;
    auto& lib = m.getPresetLibrary();

    // New empty preset in a new group.
    markSceneFile();
    m.showNewPresetDialog (false, true);
    auto* alert = waitForAlert ("New Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Name the new preset and choose a group. It starts with no plugins.");
    EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "Create", "Cancel" }));
    auto* group = alert->getComboBoxComponent ("group");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->getNumItems(), 2);   // every preset has a group: no ungrouped entry
    EXPECT_EQ (group->getItemText (0), "Amps");
    EXPECT_EQ (group->getItemText (1), "New group...");
    alert->getTextEditor ("name")->setText ("  Fresh ");
    group->setSelectedItemIndex (1);
    alert->getTextEditor ("newGroup")->setText ("Mine");
    press (alert, juce::KeyPress::returnKey);
    EXPECT_EQ (m.getSelectedPresetName(), "Fresh");
    EXPECT_EQ (lib.getPresetGroup (lib.indexOfPreset ("Fresh")), "Mine");
    EXPECT_EQ (w.engine.getGuitarChain().getNumSlots(), 0);
    EXPECT_TRUE (namesOnDisk().contains ("Fresh"));
    expectSessionWritten ("Fresh");

    // A taken name is refused with its own words.
    m.showNewPresetDialog (false, true);
    alert = waitForAlert ("New Preset");
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Clean");
    press (alert, juce::KeyPress::returnKey);
    alert = waitForAlert ("Could not create preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "A preset called \"Clean\" already exists. Choose another name.");
    press (alert, juce::KeyPress::escapeKey);

    // Duplicate proposes the first free copy name and keeps the group.
    m.loadPreset (lib.indexOfPreset ("Clean"));
    markSceneFile();
    m.showDuplicatePresetDialog();
    alert = waitForAlert ("Duplicate Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Name the copy. It must not match another preset.");
    EXPECT_EQ (alert->getTextEditorContents ("name"), "Clean copy 3");
    EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "Duplicate", "Cancel" }));
    press (alert, juce::KeyPress::returnKey);
    EXPECT_EQ (m.getSelectedPresetName(), "Clean copy 3");
    EXPECT_EQ (lib.getPresetGroup (m.getSelectedPreset()), "Amps");
    EXPECT_FLOAT_EQ (lib.getPreset (m.getSelectedPreset())->inputGainDb, 3.0f);
    EXPECT_TRUE (namesOnDisk().contains ("Clean copy 3"));
    expectSessionWritten ("Clean copy 3");

    // Rename: a taken name is refused; Escape cancels; a result for another
    // preset than the selected one is dropped.
    m.showRenamePresetDialog();
    alert = waitForAlert ("Rename Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTextEditorContents ("name"), "Clean copy 3");
    alert->getTextEditor ("name")->setText ("Clean");
    press (alert, juce::KeyPress::returnKey);
    alert = waitForAlert ("Could not rename preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Enter a unique non-empty name.");
    press (alert, juce::KeyPress::escapeKey);

    m.showRenamePresetDialog();
    alert = waitForAlert ("Rename Preset");
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Gone astray");
    m.selectPreset (lib.indexOfPreset ("Clean"));
    press (alert, juce::KeyPress::returnKey);
    EXPECT_FALSE (lib.indexOfPreset ("Gone astray") >= 0);
    m.selectPreset (lib.indexOfPreset ("Clean copy 3"));

    markSceneFile();
    m.showRenamePresetDialog();
    alert = waitForAlert ("Rename Preset");
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Crunch");
    press (alert, juce::KeyPress::returnKey);
    EXPECT_EQ (m.getSelectedPresetName(), "Crunch");
    EXPECT_TRUE (namesOnDisk().contains ("Crunch"));
    EXPECT_FALSE (namesOnDisk().contains ("Clean copy 3"));
    expectSessionWritten ("Crunch");

    // Delete asks; Escape keeps it, Return deletes and the rig plays on unselected.
    m.showDeletePresetDialog();
    alert = waitForAlert ("Delete Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Delete \"Crunch\"? This cannot be undone.");
    EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "Delete", "Cancel" }));
    press (alert, juce::KeyPress::escapeKey);
    EXPECT_EQ (m.getSelectedPresetName(), "Crunch");

    markSceneFile();
    m.showDeletePresetDialog();
    press (waitForAlert ("Delete Preset"), juce::KeyPress::returnKey);
    EXPECT_EQ (m.getSelectedPreset(), -1);
    EXPECT_FALSE (m.isRigModified());
    EXPECT_DOUBLE_EQ (Inspector::inputGain (m).getValue(), 3.0);
    EXPECT_FALSE (namesOnDisk().contains ("Crunch"));
    expectSessionWritten ("");

    // Without a selected preset the commands say what to do first.
    const std::pair<std::function<void()>, const char*> needSelection[] {
        { [&] { m.showDuplicatePresetDialog(); }, "Duplicate Preset" },
        { [&] { m.showRenamePresetDialog(); }, "Rename Preset" },
        { [&] { m.showDeletePresetDialog(); }, "Delete Preset" },
        { [&] { m.revertPreset(); }, "Revert Preset" },
    };
    for (auto& [command, title] : needSelection)
    {
        command();
        alert = waitForAlert (title);
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "OK" }));
        EXPECT_TRUE (messageOf (*alert).startsWith ("Load a preset before ")) << messageOf (*alert);
        press (alert, juce::KeyPress::returnKey);
    }
}

TEST_F (PresetCommandsGui, RevertAndStartEmpty)
{
    seedLibrary ({ makePreset ("Lead", {}, -2.0f, true) });
    MainView w;
    auto& m = *w;
    auto& chain = w.engine.getGuitarChain();
    ASSERT_EQ (m.getSelectedPresetName(), "Lead");
    ASSERT_EQ (chain.getNumSlots(), 1);

    // Revert brings the preset back over an edited rig.
    Inspector::inputGain (m).setValue (5.0, juce::dontSendNotification);
    m.getSceneEngine().rigModified = true;
    markSceneFile();
    m.revertPreset();
    EXPECT_DOUBLE_EQ (Inspector::inputGain (m).getValue(), -2.0);
    EXPECT_FALSE (m.isRigModified());
    expectSessionWritten ("Lead");

    // An unchanged saved rig empties at once.
    markSceneFile();
    m.showStartEmptyPrompt();
    EXPECT_EQ (modalAlert(), nullptr);
    EXPECT_EQ (chain.getNumSlots(), 0);
    EXPECT_EQ (m.getSelectedPreset(), -1);
    EXPECT_DOUBLE_EQ (Inspector::inputGain (m).getValue(), -2.0);   // the gains stay
    expectSessionWritten ("");

    // A modified rig asks first: Escape keeps it, Discard empties it.
    m.loadPreset (0);
    ASSERT_EQ (chain.getNumSlots(), 1);
    m.getSceneEngine().rigModified = true;
    m.showStartEmptyPrompt();
    auto* alert = waitForAlert ("Discard unsaved rig changes?");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "Start with empty guitar and keys chains? You will lose your unsaved rig changes.");
    EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "Discard", "Cancel" }));
    press (alert, juce::KeyPress::escapeKey);
    EXPECT_EQ (chain.getNumSlots(), 1);

    markSceneFile();
    m.showStartEmptyPrompt();
    press (waitForAlert ("Discard unsaved rig changes?"), juce::KeyPress::returnKey);
    EXPECT_EQ (chain.getNumSlots(), 0);
    EXPECT_FALSE (m.isRigModified());
    expectSessionWritten ("");

    // An unsaved rig that differs from the last one asks too.
    juce::StringArray unavailable;
    m.loadRig (makePreset ("Loose", {}, 0.0f, true), unavailable);
    ASSERT_EQ (chain.getNumSlots(), 1);
    m.showStartEmptyPrompt();
    EXPECT_NE (waitForAlert ("Discard unsaved rig changes?"), nullptr);
    closeAlerts();
}

TEST_F (PresetCommandsGui, ASaveRightAfterAPluginLoadKeepsItsKnownState)
{
    seedLibrary ({ makePreset ("Lead", {}, 0.0f, true) });
    MainView w;
    auto& m = *w;
    const auto state = gainState (1.5f);

    // Loading set the hold-off: the plug-ins are not asked, their given state stands.
    ASSERT_GT (m.getSceneEngine().pauseTicks, 0);
    auto rig = m.captureRig();
    ASSERT_EQ (rig.guitarSlots.size(), 1);
    EXPECT_EQ (rig.guitarSlots[0].state, state);

    ASSERT_TRUE (m.savePresetAs ("Lead", {}));
    PresetLibrary back (profile());
    ASSERT_NE (back.getPreset (0), nullptr);
    EXPECT_EQ (back.getPreset (0)->guitarSlots[0].state, state);

    // After the hold-off the plug-in's own state is read.
    m.getSceneEngine().pauseTicks = 0;
    w.engine.getGuitarChain().getInstance (0)->getParameters()[0]->setValueNotifyingHost (0.25f);
    EXPECT_EQ (m.captureRig().guitarSlots[0].state, gainState (0.5f));
}

TEST_F (PresetCommandsGui, BackgroundSaveRunsOnceAndKeepsWhatChangedMeanwhile)
{
    seedLibrary ({ makePreset ("Lead", {}, 1.0f), makePreset ("Rhythm") });
    MainView w;
    auto& m = *w;
    auto& lib = m.getPresetLibrary();
    ASSERT_EQ (m.getSelectedPresetName(), "Lead");
    ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks == 0; }, 5000));

    // The session writer is held, so the write waits behind it.
    juce::WaitableEvent release;
    Inspector::writer (m).postPresetWrite ([&release] { release.wait (-1); });

    Inspector::inputGain (m).setValue (4.0, juce::sendNotificationSync);
    m.markRigModified();
    ASSERT_TRUE (m.isRigModified());
    markSceneFile();

    m.saveCurrentPreset();
    auto* task = Inspector::writeTask (m);
    ASSERT_NE (task, nullptr);
    m.saveCurrentPreset();
    EXPECT_EQ (Inspector::writeTask (m), task);
    EXPECT_FALSE (Inspector::saveButton (m).isEnabled());
    EXPECT_FALSE ((bool) Inspector::saveButton (m).getProperties()["glow"]);
    EXPECT_EQ (Inspector::nameButton (m).getButtonText(), "Lead");

    // Meanwhile: a favourite, a knob edit and a preset load.
    ASSERT_TRUE (lib.toggleFavourite (lib.indexOfPreset ("Rhythm")));
    Inspector::inputGain (m).setValue (6.0, juce::sendNotificationSync);
    m.loadPreset (lib.indexOfPreset ("Rhythm"));
    EXPECT_EQ (Inspector::deferredLoad (m), "Rhythm");
    EXPECT_EQ (m.getSelectedPresetName(), "Lead");

    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return ! m.isPresetWriteRunning(); }, 20000));
    EXPECT_TRUE (Inspector::saveButton (m).isEnabled());

    // The preset holds the rig as it was at the start, the favourite
    // survived, and the deferred load ran.
    PresetLibrary back (profile());
    ASSERT_GE (back.indexOfPreset ("Lead"), 0);
    EXPECT_FLOAT_EQ (back.getPreset (back.indexOfPreset ("Lead"))->inputGainDb, 4.0f);
    EXPECT_TRUE (back.isFavourite (back.indexOfPreset ("Rhythm")));
    EXPECT_TRUE (lib.isFavourite (lib.indexOfPreset ("Rhythm")));
    EXPECT_EQ (m.getSelectedPresetName(), "Rhythm");
    expectSessionWritten ("Rhythm");
}

TEST_F (PresetCommandsGui, AnEditDuringABackgroundSaveLeavesTheRigModified)
{
    seedLibrary ({ makePreset ("Lead", {}, 1.0f) });
    MainView w;
    auto& m = *w;
    ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks == 0; }, 5000));

    juce::WaitableEvent release;
    Inspector::writer (m).postPresetWrite ([&release] { release.wait (-1); });
    Inspector::inputGain (m).setValue (4.0, juce::sendNotificationSync);
    m.markRigModified();
    m.saveCurrentPreset();
    ASSERT_TRUE (m.isPresetWriteRunning());
    Inspector::inputGain (m).setValue (-3.0, juce::sendNotificationSync);
    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return ! m.isPresetWriteRunning(); }, 20000));

    EXPECT_TRUE (m.isRigModified());
    EXPECT_EQ (Inspector::nameButton (m).getButtonText(), "Lead*");
    EXPECT_TRUE ((bool) Inspector::saveButton (m).getProperties()["glow"]);
    pump (300);   // the timer compares against the rig as saved
    EXPECT_TRUE (m.isRigModified());
    PresetLibrary back (profile());
    EXPECT_FLOAT_EQ (back.getPreset (0)->inputGainDb, 4.0f);
}

TEST_F (PresetCommandsGui, EditsOfALockedLibraryFailVisiblyAndChangeNothing)
{
    seedLibrary ({ makePreset ("Lead", "Amps", 2.0f), makePreset ("Other", "Amps") });
    MainView w;
    auto& m = *w;
    ASSERT_EQ (m.getSelectedPresetName(), "Lead");
    expectSessionWritten ("Lead");
    pump (300);   // the hold-off after the load ends
    const auto file = profile().getChildFile ("presets.xml");
    const auto before = file.loadFileAsString();
    const auto sessionBefore = PresetLibrary::getSessionFile (profile()).loadFileAsString();
    const auto scene = markSceneFile();

    LockHolder lock;
    ASSERT_TRUE (lock.held);

    auto expectUnchanged = [&] (const char* what)
    {
        EXPECT_EQ (file.loadFileAsString(), before) << what;
        EXPECT_EQ (m.getSelectedPresetName(), "Lead") << what;
        EXPECT_DOUBLE_EQ (Inspector::inputGain (m).getValue(), 2.0) << what;
        pump (100);
        EXPECT_TRUE (scene.exists()) << what;   // no session save followed
        EXPECT_EQ (PresetLibrary::getSessionFile (profile()).loadFileAsString(), sessionBefore) << what;
    };

    // Create, through its dialog.
    m.showNewPresetDialog (false, true);
    auto* alert = waitForAlert ("New Preset");
    ASSERT_NE (alert, nullptr);
    alert->getTextEditor ("name")->setText ("Fresh");
    press (alert, juce::KeyPress::returnKey);
    alert = waitForAlert ("Could not create preset", 15000);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "The preset could not be written. Please retry.");
    press (alert, juce::KeyPress::returnKey);
    EXPECT_LT (m.getPresetLibrary().indexOfPreset ("Fresh"), 0);
    expectUnchanged ("create");

    // Rename.
    m.onRenamePresetNamed (1, m.getSelectedPreset(), "Lead", "Solo");
    alert = waitForAlert ("Could not rename preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "The preset library could not be written. The preset keeps its name \"Lead\"; please retry.");
    press (alert, juce::KeyPress::returnKey);
    EXPECT_LT (m.getPresetLibrary().indexOfPreset ("Solo"), 0);
    expectUnchanged ("rename");

    // Delete.
    m.onDeletePresetConfirmed (1, m.getSelectedPreset(), "Lead");
    alert = waitForAlert ("Could not delete preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "The preset library could not be written. The preset \"Lead\" was kept; please retry.");
    press (alert, juce::KeyPress::returnKey);
    EXPECT_GE (m.getPresetLibrary().indexOfPreset ("Lead"), 0);
    expectUnchanged ("delete");

    // Duplicate.
    m.onDuplicatePresetNamed (1, "Lead copy", "Amps");
    alert = waitForAlert ("Could not save preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (messageOf (*alert), "The preset could not be written. Your changes are still unsaved; please retry.");
    press (alert, juce::KeyPress::returnKey);
    expectUnchanged ("duplicate");

    // A background save gives up after the lock wait; the rig stays modified.
    ASSERT_TRUE (pumpUntil ([&] { return m.getSceneEngine().settleTicks == 0; }, 5000));
    Inspector::inputGain (m).setValue (4.0, juce::sendNotificationSync);
    m.markRigModified();
    ASSERT_TRUE (m.isRigModified());
    const auto started = juce::Time::getMillisecondCounterHiRes();
    m.saveCurrentPreset();
    ASSERT_TRUE (m.isPresetWriteRunning());
    alert = waitForAlert ("Save incomplete", 20000);
    ASSERT_NE (alert, nullptr);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 4900.0);
    EXPECT_EQ (messageOf (*alert), "The preset could not be written. Your changes are still unsaved; please try again.");
    EXPECT_EQ (buttonNames (*alert), juce::StringArray ({ "OK" }));
    press (alert, juce::KeyPress::escapeKey);
    EXPECT_FALSE (m.isPresetWriteRunning());
    EXPECT_TRUE (m.isRigModified());
    EXPECT_EQ (Inspector::nameButton (m).getButtonText(), "Lead*");
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (PresetCommandsGui, MenuChoicesResolveByNameAndDropStaleCommands)
{
    seedLibrary ({ makePreset ("Lead"), makePreset ("Rhythm") });
    MainView w;
    auto& m = *w;
    auto& lib = m.getPresetLibrary();

    // The browser and the options menu open at the preset name.
    m.showPresetBrowserMenu (nullptr);
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 5000));
    m.showPresetOptionsMenu();
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 5000));
    pump (50);

    // A row is loaded by the name it showed; a renamed one is not loaded.
    const PresetBrowserMenu menu (lib);
    int rhythmRow = 0;
    for (auto& row : menu.getRows())
        if (! row.isHeader && row.text == "Rhythm")
            rhythmRow = row.itemId;
    ASSERT_GT (rhythmRow, 0);
    ASSERT_GE (lib.renamePreset (lib.indexOfPreset ("Rhythm"), "Rhythm 2"), 0);
    m.onPresetBrowserChosen (rhythmRow, menu);
    EXPECT_EQ (m.getSelectedPresetName(), "Lead");
    ASSERT_GE (lib.renamePreset (lib.indexOfPreset ("Rhythm 2"), "Rhythm"), 0);
    m.onPresetBrowserChosen (rhythmRow, menu);
    EXPECT_EQ (m.getSelectedPresetName(), "Rhythm");

    // Start empty from the browser, with an unchanged rig: at once.
    m.onPresetBrowserChosen (PresetBrowserMenu::startEmptyId, menu);
    EXPECT_EQ (m.getSelectedPreset(), -1);

    // Options: commands on the preset selected at opening are dropped after a switch.
    m.loadPreset (lib.indexOfPreset ("Lead"));
    m.onPresetOptionsChosen (PresetOptionsMenu::renameId, "Rhythm");
    pump (100);
    EXPECT_EQ (modalAlert(), nullptr);
    m.onPresetOptionsChosen (PresetOptionsMenu::renameId, "Lead");
    EXPECT_NE (waitForAlert ("Rename Preset"), nullptr);
    closeAlerts();
    m.onPresetOptionsChosen (PresetOptionsMenu::saveAsNewId, "Rhythm");
    EXPECT_NE (waitForAlert ("Save As New Preset"), nullptr);
    closeAlerts();

    // A star press makes a favourite without loading it, and the browser
    // comes back with it on top.
    m.showPresetBrowserMenu (nullptr);
    ASSERT_TRUE (pumpUntil ([] { return ! findStarRows().isEmpty(); }, 5000));
    ASSERT_EQ (findStarRows().getFirst()->getPresetName(), "Lead");
    PresetStarMenuItem* rhythm = nullptr;
    for (auto* row : findStarRows())
        if (row->getPresetName() == "Rhythm")
            rhythm = row;
    ASSERT_NE (rhythm, nullptr);
    const juce::Point<float> onStar (10.0f, 15.0f);
    const auto now = juce::Time::getCurrentTime();
    rhythm->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), onStar, juce::ModifierKeys::leftButtonModifier,
                         juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, rhythm, rhythm, now, onStar, now, 1, false });
    EXPECT_TRUE (lib.isFavourite (lib.indexOfPreset ("Rhythm")));
    EXPECT_TRUE (pumpUntil ([] { auto rows = findStarRows(); return ! rows.isEmpty() && rows.getFirst()->getPresetName() == "Rhythm"; }, 5000));
    EXPECT_EQ (m.getSelectedPresetName(), "Lead");
    juce::PopupMenu::dismissAllActiveMenus();
    pump (100);
}
