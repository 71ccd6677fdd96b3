// A restore of a backup in the running program sticks: the real main
// component with its Settings window, on the profile of a private home,
// makes a backup, then the player changes the practice library, the journal,
// a key, a MIDI mapping (played into an input), a setlist, a jam and the
// rig; the restore brings the backup's content back into every store and
// view at once (the KEYBOARD & MIDI page open throughout); after the program
// quits every file is the backup's copy, and started again it shows the
// backup and leaves the files so at the next quit. Once with the Practice
// view never opened, once with it open and a song played. Also: a backup
// that lacks some files keeps the current ones and says so, and a damaged
// journal keeps the earlier automatic backups through 15 quits.

#include "ui/SceneHarness.h"
#include "app/ProfileBackups.h"
#include "controls/ControlsInspector.h"
#include "controls/ShortcutManager.h"
#include "journal/JournalPageInspector.h"
#include "practice/PracticeComponent.h"
#include "practice/PracticeViewInspector.h"
#include "settings/SettingsComponent.h"
#include "sources/SourcesTestAudio.h"

using namespace scenetest;
using SM = ShortcutManager;
using CI = ControlsInspector;

namespace
{
    const juce::String pedal ("alsa:Stomp Box:0");

    // The profile's stores that the restore must bring back.
    const char* const storeFiles[] = { "presets.xml", "practice.xml", "journal.xml", "setlists.xml", "midi_settings.xml",
                                       "shortcuts.xml", "last_session.xml", "ui_settings.xml", "jams.xml" };

    MidiManager::Command shortcut (int action)
    {
        MidiManager::Command c;
        c.action = action;
        return c;
    }

    juce::String sceneMappings (MidiManager& midi)
    {
        juce::StringArray out;
        for (const auto& m : midi.getMappings())
            out.add (MidiControl::describeCommand (m.command) + " " + MidiControl::describeSource (m));
        return out.joinIntoString (", ");
    }

    // The setlists the setlist bar's menu offers.
    juce::StringArray menuSetlists (MainComponent& main)
    {
        std::vector<SetlistController::SetlistMenuEntry> entries;
        SceneCommandsInspector::setlistMenu (main, entries);
        juce::StringArray names;
        for (const auto& e : entries)
            names.addIfNotAlreadyThere (e.setlistName);
        return names;
    }

    // The same bytes, or XML that reads the same.
    ::testing::AssertionResult sameContent (const juce::MemoryBlock& expected, const juce::File& file)
    {
        juce::MemoryBlock actual;

        if (! file.loadFileAsData (actual))
            return ::testing::AssertionFailure() << file.getFileName() << " is missing";

        if (actual == expected)
            return ::testing::AssertionSuccess();

        const auto a = juce::parseXML (expected.toString()), b = juce::parseXML (actual.toString());

        if (a != nullptr && b != nullptr && a->isEquivalentTo (b.get(), false))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << file.getFileName() << " differs from the backup:\n"
                                             << actual.toString() << "\nbackup:\n" << expected.toString();
    }

    class ProfileRestoreGui : public Gui
    {
    protected:
        void SetUp() override
        {
            for (auto* name : storeFiles)
                profile().getChildFile (name).deleteFile();

            SM::load();

            // The scanned list as the program keeps it, so that the
            // descriptions of the plug-ins read back as they were written.
            {
                PluginManager manager (profile(), ProfileStore::getDataRoot());
                for (const auto& type : kit().known.getTypes())
                    manager.getKnownPluginList().addType (type);
                ASSERT_EQ (manager.saveKnownPluginList(), "");
            }

            rig = std::make_unique<Rig>();
            track = writeTrack (profile().getParentDirectory().getParentDirectory().getChildFile ("track.wav"));
        }

        void TearDown() override
        {
            rig.reset();
            SM::resetToDefaults (true);
        }

        static juce::File writeTrack (const juce::File& file)
        {
            EXPECT_TRUE (sourcestest::writeWav (file, sourcestest::sine (2, 48000 * 6, 220.0, 48000.0, 0.4f), 48000.0));
            return file;
        }

        MainComponent& main()          { return **rig; }
        MidiManager& midi()            { return rig->engine.getMidiManager(); }
        PracticeLibrary& songs()       { return main().getPracticeLibrary(); }
        PracticeJournal& journal()     { return main().getJournal(); }

        SettingsComponent& settings()
        {
            main().getWindows().toggleSettingsWindow();
            auto* window = main().getWindows().get (UtilityWindows::settings);
            auto* panel = window != nullptr ? dynamic_cast<SettingsComponent*> (window->getContentComponent()) : nullptr;
            EXPECT_NE (panel, nullptr);
            return *panel;
        }

        void learn (int action, int controller)
        {
            midi().beginLearn (shortcut (action), MidiControl::press, false, 0);
            EXPECT_TRUE (rig->midiPorts->send (pedal, juce::MidiMessage::controllerEvent (1, controller, 127)));
            EXPECT_TRUE (pumpUntil ([&] { return ! midi().isLearning(); }, 10000));
        }

        void addGoal (const juce::String& title)
        {
            JournalGoal goal;
            goal.id = juce::Uuid().toString();
            goal.title = title;
            journal().goals.push_back (goal);
            journal().editsDirty = true;
            ASSERT_TRUE (journal().save());
        }

        PracticeComponent* practiceView()   { return main().getPracticeHost().getPracticeComponent(); }
        SetlistManager& setlists()           { return SceneCommandsInspector::setlists (main()); }
        RiffManager& jams()                  { return SceneCommandsInspector::jams (main()); }

        // The program as the backup has it: preset Clean, Song A, Goal A,
        // Y for the tuner, CC 20 for scene B, the setlist Gig, the jam Jam A.
        void showsTheBackup (const char* when)
        {
            SCOPED_TRACE (when);
            EXPECT_EQ (main().getPresets().getSelectedPresetName(), "Clean");
            EXPECT_LT (main().getPresetLibrary().indexOfPreset ("Lead"), 0);
            EXPECT_NEAR (rig->gain(), 0.3f, 0.01f);
            ASSERT_EQ (songs().songs.size(), 1u);
            EXPECT_EQ (songs().songs[0].title, "Song A");
            ASSERT_EQ (journal().goals.size(), 1u);
            EXPECT_EQ (journal().goals[0].title, "Goal A");
            EXPECT_EQ (SM::getKey (SM::toggleTuner), juce::KeyPress ('y'));
            EXPECT_EQ (sceneMappings (midi()), "Scene B CC 20 | ch 1");
            ASSERT_EQ (setlists().getNumSetlists(), 1);
            EXPECT_EQ (setlists().getSetlistName (0), "Gig");
            EXPECT_EQ (menuSetlists (main()), juce::StringArray ("Gig"));
            ASSERT_EQ (jams().getNumJams(), 1);
            EXPECT_EQ (jams().getJamName (0), "Jam A");
        }

        void expectFilesOf (const std::map<juce::String, juce::MemoryBlock>& backedUp)
        {
            for (const auto& [name, bytes] : backedUp)
                EXPECT_TRUE (sameContent (bytes, profile().getChildFile (name))) << name;
        }

        // The Practice view in PRACTICE, playing the first song for that many seconds.
        void playFirstSong (double seconds)
        {
            auto& player = rig->engine.practicePlayer;
            main().setMode (MainViewModes::practice);
            ASSERT_NE (practiceView(), nullptr);
            practiceView()->selectSong (0);
            ASSERT_TRUE (pumpUntil ([&] { return ! player.isLoading() && player.getDurationSeconds() > 0.0; }, 30000));

            player.prepare (48000.0, 512, 2);
            juce::AudioBuffer<float> block (2, 512);
            player.setPlaying (true);

            for (int done = 0; done < (int) (seconds * 48000.0); done += 512)
                player.render (block.getArrayOfWritePointers(), 2, 512, nullptr);

            pump (10);
            practiceView()->stopPlayback();
            pump (10);
        }

        // The whole run: backup, changes, restore, quit; with the Practice view or without.
        void restoreSticks (bool withPracticeView)
        {
            // The profile as backed up: preset Clean, one song, one goal, a
            // key, a MIDI mapping.
            rig->addPreset (gainPreset ("Clean", {}, { 0.3f }));
            main().getPresets().loadPreset (0);
            ASSERT_TRUE (rig->settle());

            PracticeSong song;
            song.title = "Song A";
            song.audio = track.getFullPathName();
            songs().songs.push_back (song);
            ASSERT_TRUE (songs().save());
            addGoal ("Goal A");
            ASSERT_TRUE (SM::setKey (SM::toggleTuner, juce::KeyPress ('y')));
            rig->plugHostInput (pedal, "Stomp Box");
            learn (SM::sceneB, 20);
            {
                SetlistManager::Song opener;   // the practice song, shared by its id
                opener.name = song.title;
                opener.id = song.id;
                setlists().addSong (setlists().addSetlist ("Gig"), opener);
            }
            ASSERT_GE (jams().addJam ("Jam A", {}), 0);

            if (withPracticeView)
                playFirstSong (1.0);

            auto& panel = settings();
            const auto zip = ProfileBackups::getBackupsFolder().getChildFile ("restore-test.zip");
            zip.deleteFile();
            panel.onSaveAll();
            panel.backupTo (zip);
            ASSERT_EQ (panel.getStatusText(), "Backup saved");

            std::map<juce::String, juce::MemoryBlock> backedUp;
            {
                juce::ZipFile archive (zip);

                for (auto* name : storeFiles)
                    if (auto index = archive.getIndexOfFileName (name); index >= 0)
                    {
                        std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (index));
                        ASSERT_NE (in, nullptr);
                        in->readIntoMemoryBlock (backedUp[name]);
                    }
            }

            for (auto* name : { "presets.xml", "practice.xml", "journal.xml", "midi_settings.xml", "shortcuts.xml", "last_session.xml",
                                "setlists.xml", "jams.xml" })
                ASSERT_EQ (backedUp.count (name), 1u) << name;

            // The KEYBOARD & MIDI page stays open through the changes and the restore.
            auto& controls = main().getWindows().showControlsWindow();
            ASSERT_TRUE (pumpUntil ([&] { return controls.isShowing(); }, 5000));
            const auto keyShown = CI::key (controls, SM::toggleTuner).getButtonText();
            const auto sceneBShown = CI::midi (controls, SM::sceneB).getButtonText();
            const auto sceneCShown = CI::midi (controls, SM::sceneC).getButtonText();

            // What the player changes after the backup.
            rig->addPreset (gainPreset ("Lead", {}, { 1.5f }));
            main().getPresets().loadPreset (main().getPresetLibrary().indexOfPreset ("Lead"));
            ASSERT_TRUE (rig->settle());
            ASSERT_TRUE (rig->sessionNames ("Lead"));

            PracticeSong other;
            other.title = "Song B";
            songs().songs.push_back (other);
            songs().markChanged();

            if (withPracticeView)
                playFirstSong (2.0);   // the position moves on; the view saves it when it goes
            else
                ASSERT_TRUE (songs().save());

            addGoal ("Goal B");
            CI::key (controls, SM::toggleTuner).onClick();   // the key, as the player learns it on the page
            ASSERT_TRUE (controls.keyPressed (juce::KeyPress ('u')));
            ASSERT_EQ (SM::getKey (SM::toggleTuner), juce::KeyPress ('u'));
            ASSERT_NE (CI::key (controls, SM::toggleTuner).getButtonText(), keyShown);
            learn (SM::sceneC, 21);
            ASSERT_EQ (sceneMappings (midi()), "Scene B CC 20 | ch 1, Scene C CC 21 | ch 1");
            setlists().addSetlist ("Tour");
            ASSERT_GE (jams().addJam ("Jam B", {}), 0);
            ASSERT_TRUE (pumpUntil ([&] { return CI::midi (controls, SM::sceneC).getButtonText() != sceneCShown; }, 5000));

            // Restore.
            panel.restoreFrom (zip);
            ASSERT_EQ (panel.getStatusText(), "Restored into Default");

            // Every store and view shows the backup's content at once.
            showsTheBackup ("after the restore");
            EXPECT_TRUE (pumpUntil ([&] { return CI::key (controls, SM::toggleTuner).getButtonText() == keyShown
                                                 && CI::midi (controls, SM::sceneB).getButtonText() == sceneBShown
                                                 && CI::midi (controls, SM::sceneC).getButtonText() == sceneCShown; }, 2000))
                << CI::key (controls, SM::toggleTuner).getButtonText() << " / " << CI::midi (controls, SM::sceneC).getButtonText();

            if (withPracticeView)
            {
                // A new view, on the restored songs.
                ASSERT_NE (practiceView(), nullptr);
                EXPECT_EQ (&practiceView()->getLibrary(), &songs());
                EXPECT_EQ (practiceView()->getLibrary().songs.size(), 1u);
                EXPECT_EQ (PracticeViewInspector (*practiceView()).songList().getModel()->getNumRows(), 1);
                const auto& goalRows = PracticeJournalComponentInspector (PracticeViewInspector (*practiceView()).journalPage())
                                           .goals().getRows();
                ASSERT_EQ (goalRows.size(), 1u);
                EXPECT_EQ (goalRows[0].goalId, journal().goals[0].id);
                EXPECT_TRUE (practiceView()->isShowing());
            }

            // Quit: the program goes as the window closes it.
            pump (40);
            rig.reset();
            expectFilesOf (backedUp);

            // Started again, the program reads the restored profile: its
            // keys from the file, its MIDI manager at the first start, its
            // rig from the last session. The quit after it writes nothing new.
            SM::resetToDefaults (false);
            SM::load();
            rig = std::make_unique<Rig> (false);
            rig->midiPorts->plug (pedal, "Stomp Box");
            midi().start();
            ASSERT_TRUE (pumpUntil ([&] { return main().getPresets().getSelectedPresetName() == "Clean"; }, 10000));
            ASSERT_TRUE (rig->settle());
            showsTheBackup ("after a restart");

            pump (40);
            rig.reset();
            expectFilesOf (backedUp);
        }

        std::unique_ptr<Rig> rig;
        juce::File track;
    };
}

TEST_F (ProfileRestoreGui, TheRestoreSticksThroughQuitWithThePracticeViewNeverOpened)
{
    restoreSticks (false);
}

TEST_F (ProfileRestoreGui, TheRestoreSticksThroughQuitWithThePracticeViewOpenAndASongPlayed)
{
    restoreSticks (true);
}

TEST_F (ProfileRestoreGui, ABackupWithoutSomeFilesKeepsTheCurrentOnesAndSaysWhichWereRestored)
{
    rig->addPreset (gainPreset ("Clean", {}, { 0.3f }));
    addGoal ("Kept goal");

    // An older backup that holds only the presets.
    const auto zip = ProfileBackups::getBackupsFolder().getChildFile ("presets-only.zip");
    {
        juce::ZipFile::Builder builder;
        juce::MemoryOutputStream presets;
        presets << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PRESETS version=\"2\"/>";
        builder.addEntry (new juce::MemoryInputStream (presets.getMemoryBlock(), true), 9, "presets.xml", juce::Time());
        zip.deleteFile();
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    auto& panel = settings();
    panel.restoreFrom (zip);

    const auto status = panel.getStatusText();
    EXPECT_TRUE (status.startsWith ("Restored presets.xml into Default; kept the current ")) << status;
    EXPECT_TRUE (status.contains ("journal.xml")) << status;
    EXPECT_EQ (main().getPresetLibrary().getNumPresets(), 0);
    ASSERT_EQ (journal().goals.size(), 1u);
    EXPECT_EQ (journal().goals[0].title, "Kept goal");
    EXPECT_TRUE (profile().getChildFile ("journal.xml").loadFileAsString().contains ("Kept goal"));
}

TEST_F (ProfileRestoreGui, ADamagedJournalKeepsAnArchiveWithTheGoodOneThrough15DailyQuits)
{
    addGoal ("Good goal");
    rig.reset();

    const auto automatic = ProfileBackups::getBackupsFolder().getChildFile ("Automatic");
    automatic.deleteRecursively();
    const auto today = [&] { return automatic.getChildFile ("Tonmarr-Default-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + ".zip"); };
    const auto dayName = [] (int day) { return "Tonmarr-Default-2000-01-" + juce::String (day).paddedLeft ('0', 2) + ".zip"; };

    // Day 1: the good journal is archived at the quit.
    juce::String error;
    ASSERT_TRUE (ProfileBackups::runAutomaticBackup (error, true)) << error;
    ASSERT_TRUE (today().moveFileTo (automatic.getChildFile (dayName (1))));

    // Then the journal is damaged, and the program runs and quits once a day.
    profile().getChildFile ("journal.xml").replaceWithText ("<TonmarrJournal version=\"2\"><Goals>");

    for (int day = 2; day <= 16; ++day)
    {
        rig = std::make_unique<Rig>();
        const auto unreadable = main().getUnreadableFileNames();
        rig.reset();
        EXPECT_TRUE (unreadable.contains ("journal.xml")) << unreadable.joinIntoString (", ");

        ASSERT_TRUE (ProfileBackups::runAutomaticBackup (error, true, unreadable)) << error;
        ASSERT_TRUE (today().moveFileTo (automatic.getChildFile (dayName (day))));
    }

    // The first day's archive, with the journal that could still be read, remains.
    const auto first = automatic.getChildFile (dayName (1));
    ASSERT_TRUE (first.existsAsFile());
    juce::ZipFile archive (first);
    const auto index = archive.getIndexOfFileName ("journal.xml");
    ASSERT_GE (index, 0);
    std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (index));
    ASSERT_NE (in, nullptr);
    EXPECT_TRUE (in->readEntireStreamAsString().contains ("Good goal"));

    // And the damaged file was never written over.
    EXPECT_EQ (profile().getChildFile ("journal.xml").loadFileAsString(), "<TonmarrJournal version=\"2\"><Goals>");
}

TEST_F (ProfileRestoreGui, AStoreThatCouldNotReadItsFileSaysSoAtTheFirstChange)
{
    rig.reset();
    const juce::String damaged ("<TonmarrJournal version=\"2\"><Goals>");
    profile().getChildFile ("journal.xml").replaceWithText (damaged);
    rig = std::make_unique<Rig>();

    // The start-up notice names the file.
    auto* notice = waitForAlert ("Some saved data could not be read");
    ASSERT_NE (notice, nullptr);
    EXPECT_TRUE (messageOf (*notice).contains ("journal.xml")) << messageOf (*notice);
    closeAlerts();

    // Opening and closing the Journal changes nothing: nothing to say.
    main().setMode (MainViewModes::practice);
    ASSERT_NE (practiceView(), nullptr);
    practiceView()->saveChanges();
    pump (20);
    EXPECT_EQ (topAlert(), nullptr);

    // The first goal added: the player learns it cannot be kept.
    JournalGoal goal;
    goal.id = "g";
    goal.title = "Lost?";
    journal().goals.push_back (goal);
    journal().editsDirty = true;
    practiceView()->saveChanges();
    auto* alert = waitForAlert ("Changes cannot be saved");
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (messageOf (*alert).startsWith ("journal.xml could not be read, so changes there cannot be saved until "
                                                "the file is mended.")) << messageOf (*alert);
    answer (alert, juce::KeyPress::returnKey);

    // Once is enough; the file stays as it was.
    journal().goals.push_back (goal);
    journal().editsDirty = true;
    practiceView()->saveChanges();
    pump (20);
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_EQ (profile().getChildFile ("journal.xml").loadFileAsString(), damaged);
}
