// The Jam Manager and the sessions list in the assembled program's Jam view:
// an edit of the jam in the looper is heard, shown and kept by every later
// save and a restart; a panel never writes into another jam after the list
// changed; a take recorded after "Clear all loops" is saved; a cleared part
// stays cleared; the LOOPS search filters the tree; a drag shows the drop
// highlight; a My Beats beat put on a loop from the Jam Manager plays there.

#include "MainViewHarness.h"
#include "jam/JamLoopSurface.h"
#include "jam/JamLoopsBrowser.h"
#include "jam/JamManagerAttachment.h"
#include "jam/JamSessions.h"
#include "jam/JamSessionsList.h"
#include "jam/MyBeatsStore.h"
#include "jam/RiffEditorComponent.h"
#include "sources/RiffRecorder.h"
#include "support/BeatJson.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <optional>

using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    struct JamInView
    {
        explicit JamInView (const std::function<void()>& beforeStart = {}) : harness (false, beforeStart)
        {
            main().getViewModes().setMode (MainViewModes::jam);
            // No device runs here: the looper is prepared as a device start would.
            if (looper().getCapacity() <= 0)
                looper().prepare (48000.0, 128, 2);
        }

        MainComponent& main()                       { return *harness.component; }
        RiffRecorder& looper()                      { return harness.engine.getRiffRecorder(); }
        RiffRecorderComponent& view()               { return main().getJamView(); }
        RiffManager& library()                      { return *view().getRiffManager(); }
        JamSessions& sessions()                     { return *main().getJamSessions(); }
        JamSessionsList& sessionsList()             { return sessions().getSessionsList(); }
        RiffEditorComponent& manager()              { return *JamManagerAttachment::find (view()); }
        int loadedJam()                             { return sessions().getAutosave().getTakeSave().findLoadedJam(); }

        // A loop in the part, as a take leaves it: one bar at the transport's tempo.
        void record (int part, float level)
        {
            const int length = (int) (48000.0 * 60.0 / harness.engine.getTransport().getBpm() * 4.0);
            juce::AudioBuffer<float> audio (2, length);

            for (int i = 0; i < length; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    audio.setSample (ch, i, level * (float) ((i % 96) - 48) / 48.0f);

            ASSERT_TRUE (looper().replacePartAudio (part, audio.getReadPointer (0), audio.getReadPointer (1), length, 1));
        }

        // The automatic save after the quiet period, by the view's own timer.
        bool autosaved()
        {
            return pumpUntil ([&] { return sessions().getAutosave().getDueTime() == 0 && ! looper().hasUnsavedAudio(); }, 10000);
        }

        // Records part A of a New jam and lets it save itself: the jam's index.
        int savedJamWithATake()
        {
            record (0, 0.25f);
            EXPECT_TRUE (autosaved());
            return loadedJam();
        }

        MainViewHarness harness;
    };

    // jams.xml as the next start reads it.
    std::optional<RiffManager::Jam> storedJam (const juce::String& storageId)
    {
        RiffManager again;
        const int index = again.findJam (storageId, {});
        return again.getJam (index);
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // The part's loop as the save writes it.
    juce::MemoryBlock loopBytes (RiffRecorder& looper, int part)
    {
        testsupport::TempFolder temp;
        const auto file = temp / "loop.wav";
        EXPECT_TRUE (looper.writePartWav (part, file, true));
        return bytesOf (file);
    }

    // The item id of the first enabled entry of the box other than the selected one.
    int otherItem (const juce::ComboBox& box)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.isItemEnabled (box.getItemId (i)) && box.getItemId (i) != box.getSelectedId())
                return box.getItemId (i);

        return 0;
    }
}

TEST (JamManagerInViewGui, AnEditOfTheLoadedJamIsHeardShownAndKeptAfterPlayAnAutosaveAndARestart)
{
    juce::String id;
    int scene = -1;

    {
        JamInView jam;

        // A preset with named scenes in the library, as the starter presets have.
        Preset rig;
        rig.name = "Verse and chorus";
        rig.sceneNames = { "VER", "CHO", "SOL", "DLY" };
        ASSERT_GE (jam.main().getPresetLibrary().savePreset (rig), 0);

        const int index = jam.savedJamWithATake();
        ASSERT_GE (index, 0);
        id = jam.library().getJam (index)->storageId;

        jam.view().setJamManagerVisible (true);
        auto& panel = jam.manager();
        EXPECT_EQ (panel.getSelectedJamIndex(), index) << "it opens on the jam in the looper";
        auto& c = panel.getControls();

        // The preset linked, then bars A 1 -> 3 and scene A to another scene.
        ASSERT_EQ (c.presetBox.getItemText (1), "Verse and chorus");
        c.presetBox.setSelectedId (2, juce::sendNotificationSync);

        ASSERT_EQ (c.barsBoxA.getSelectedId(), 1) << "a take of one bar";
        c.barsBoxA.setSelectedId (3, juce::sendNotificationSync);
        const int sceneItem = otherItem (c.sceneBoxA);

        ASSERT_GT (sceneItem, 0) << "the linked preset's scenes";
        c.sceneBoxA.setSelectedId (sceneItem, juce::sendNotificationSync);
        scene = sceneItem - 1;

        // Heard and shown at once, and again after DONE loaded the jam.
        EXPECT_EQ (jam.looper().getPartBars (0), 3);
        jam.view().getDoneButton().triggerClick();
        pump (50);
        EXPECT_FALSE (jam.view().isJamManagerOpen());
        EXPECT_EQ (jam.loadedJam(), jam.library().findJam (id, {}));
        EXPECT_EQ (jam.looper().getPartBars (0), 3);
        EXPECT_TRUE (jam.looper().partHasLoop (0));
        EXPECT_EQ (jam.view().getSceneForPart (0), scene);
        jam.view().refreshControls();
        EXPECT_EQ (jam.view().getPart (0).bars.getSelectedId(), 3);

        // Play, stop, the LOOP switch: every save after them keeps the edit.
        jam.view().playPause();
        pump (200);
        jam.view().stop();
        jam.view().getTransportBar().loopSwitch.triggerClick();
        pump (800);
        EXPECT_TRUE (jam.autosaved());

        const auto stored = storedJam (id);
        ASSERT_TRUE (stored.has_value());
        EXPECT_EQ (stored->barsA, 3);
        EXPECT_EQ (stored->sceneA, scene);
        EXPECT_FALSE (stored->looping) << "the LOOP switch was saved too";
    }

    // The next start: in jams.xml, and loaded back into the looper.
    JamInView again;
    const int index = again.library().findJam (id, {});
    ASSERT_GE (index, 0);
    EXPECT_EQ (again.library().getJam (index)->barsA, 3);
    EXPECT_EQ (again.library().getJam (index)->sceneA, scene);
    ASSERT_TRUE (again.sessions().loadJam (index));
    EXPECT_EQ (again.looper().getPartBars (0), 3);
    EXPECT_EQ (again.view().getSceneForPart (0), scene);
}

TEST (JamManagerInViewGui, AnEditAfterADeleteHigherInTheListLandsInTheJamShown)
{
    JamInView jam ([]
    {
        RiffManager setup;
        for (auto* name : { "One", "Two", "Three" })
            ASSERT_GE (setup.addJam (name, ""), 0);
    });

    const int three = jam.library().findJam ("Three");
    ASSERT_GE (three, 0);
    const auto threeId = jam.library().getJam (three)->storageId;
    const auto twoId = jam.library().getJam (jam.library().findJam ("Two"))->storageId;

    jam.manager().selectJam (three);
    jam.view().setJamManagerVisible (true);
    ASSERT_EQ (jam.manager().getSelectedJamIndex(), three);

    // A jam above it goes from the sessions list: the panel follows its jam.
    ASSERT_TRUE (jam.sessionsList().deleteJam ("One"));
    EXPECT_EQ (jam.manager().getSelectedJamIndex(), jam.library().findJam ("Three"));
    auto& c = jam.manager().getControls();
    EXPECT_EQ (c.nameEditor.getText(), "Three");

    c.barsBoxA.setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (storedJam (threeId)->barsA, 7);
    EXPECT_EQ (storedJam (twoId)->barsA, 4) << "the jam now at its old row is untouched";

    // Renamed and copied from the list: still the same jam, by its id.
    ASSERT_TRUE (jam.sessionsList().renameJam ("Three", "Three renamed"));
    ASSERT_TRUE (jam.sessionsList().copyJam ("Two"));
    EXPECT_EQ (c.nameEditor.getText(), "Three renamed");
    c.barsBoxA.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (storedJam (threeId)->barsA, 5);
    EXPECT_EQ (storedJam (twoId)->barsA, 4);

    // Its own jam deleted: the Jam Manager closes.
    ASSERT_TRUE (jam.sessionsList().deleteJam ("Three renamed"));
    EXPECT_FALSE (jam.view().isJamManagerOpen());
    EXPECT_LT (jam.manager().getSelectedJamIndex(), 0);
}

TEST (JamManagerInViewGui, ATakeRecordedAfterClearingEverythingIsSavedOnLeavingJamAndAtQuit)
{
    juce::File fileA;
    juce::MemoryBlock quitTake;

    {
        JamInView jam;
        const int index = jam.savedJamWithATake();
        ASSERT_GE (index, 0);
        const auto name = jam.library().getJamName (index);
        fileA = jam.library().jamAudioFile (name, 0);
        const auto first = bytesOf (fileA);
        ASSERT_GT (first.getSize(), 0u);

        // Cleared by mistake: the saved files stay while the looper holds nothing new.
        jam.view().getActions().clearAllLoops();
        pump (800);
        EXPECT_EQ (bytesOf (fileA), first);

        // A new take after the clear, then leaving JAM: the take is in the jam's files.
        jam.record (0, 0.5f);
        const auto secondTake = loopBytes (jam.looper(), 0);
        jam.main().getViewModes().setMode (MainViewModes::play);
        EXPECT_EQ (bytesOf (fileA), secondTake);
        EXPECT_FALSE (jam.looper().hasUnsavedAudio());

        // Back in JAM with the same preset: the same jam. Clear, record, quit.
        jam.main().getViewModes().setMode (MainViewModes::jam);
        ASSERT_EQ (jam.loadedJam(), jam.library().findJam (name));
        jam.view().getActions().clearAllLoops();
        jam.record (0, 0.75f);
        quitTake = loopBytes (jam.looper(), 0);
    }

    EXPECT_EQ (bytesOf (fileA), quitTake);
}

TEST (JamManagerInViewGui, AClearedPartStaysClearedAfterARestart)
{
    juce::String id;

    {
        JamInView jam;
        jam.view().setTwoLoops (true);
        jam.record (0, 0.25f);
        jam.record (1, 0.5f);
        ASSERT_TRUE (jam.autosaved());
        const int index = jam.loadedJam();
        ASSERT_GE (index, 0);
        id = jam.library().getJam (index)->storageId;
        ASSERT_TRUE (jam.library().jamAudioFile (jam.library().getJamName (index), 1).existsAsFile());

        jam.view().getActions().clearPart (1);
        EXPECT_FALSE (jam.looper().partHasLoop (1));
        ASSERT_TRUE (jam.autosaved());
    }

    JamInView again;
    const int index = again.library().findJam (id, {});
    ASSERT_GE (index, 0);
    EXPECT_TRUE (again.library().getJam (index)->hasA);
    EXPECT_FALSE (again.library().getJam (index)->hasB);
    EXPECT_FALSE (again.library().jamAudioFile (again.library().getJamName (index), 1).exists());
    ASSERT_TRUE (again.sessions().loadJam (index));
    EXPECT_TRUE (again.looper().partHasLoop (0));
    EXPECT_FALSE (again.looper().partHasLoop (1));
}

TEST (JamManagerInViewGui, TheLoopsSearchFiltersTheTree)
{
    testsupport::TempFolder loops;
    for (auto* name : { "Funk groove.wav", "Blues shuffle.wav" })
        ASSERT_TRUE ((loops / name).replaceWithText ("not read"));

    UiSettings::setJamLoopFolder (loops.get().getFullPathName());
    JamInView jam;
    auto& sidebar = jam.view().getSidebar();
    sidebar.setTab (true);
    auto& browser = jam.main().getJamFiles().getLoopsBrowser();
    auto& tree = browser.getTree();

    auto rows = [&]
    {
        juce::StringArray names;
        for (int r = 0; r < tree.getNumRowsInTree(); ++r)
            names.add (juce::File (tree.getItemOnRow (r)->getUniqueName()).getFileNameWithoutExtension());
        return names;
    };

    ASSERT_TRUE (pumpUntil ([&] { return rows().contains ("Funk groove") && rows().contains ("Blues shuffle"); }, 10000))
        << rows().joinIntoString ("|");

    sidebar.search.setText ("funk", true);
    EXPECT_TRUE (pumpUntil ([&] { return rows().contains ("Funk groove") && ! rows().contains ("Blues shuffle"); }, 10000))
        << rows().joinIntoString ("|");

    // The sessions list does not filter by a LOOPS search.
    EXPECT_EQ (jam.sessionsList().getRows().size(), (size_t) 1 + (size_t) jam.library().getNumJams());

    sidebar.search.setText ({}, true);
    EXPECT_TRUE (pumpUntil ([&] { return rows().contains ("Blues shuffle"); }, 10000)) << rows().joinIntoString ("|");
    UiSettings::setJamLoopFolder ({});
}

TEST (JamManagerInViewGui, ADragOverAPartShowsTheDropHighlight)
{
    JamInView jam;
    auto& view = jam.view();
    view.setSize (view.getPreferredWidth(), view.getBaseHeight());
    const auto strip = view.getGeometry().strip[0];
    ASSERT_FALSE (strip.isEmpty());

    testsupport::TempFolder temp;
    const auto file = temp / "Desk Loop.wav";
    ASSERT_TRUE (file.replaceWithText ("only dragged"));

    auto& surface = jam.sessions().getLoopSurface();
    auto snapshot = [&] { return view.createComponentSnapshot (strip); };
    const auto before = snapshot();

    ASSERT_TRUE (view.isInterestedInFileDrag ({ file.getFullPathName() }));
    view.fileDragEnter ({ file.getFullPathName() }, strip.getCentreX(), strip.getCentreY());
    EXPECT_EQ (view.getDropHoverPart(), 0);
    EXPECT_EQ (surface.getParts().dropHoverPart, 0) << "the display knows the hovered part";
    EXPECT_EQ (surface.dropText (0), "DROP TO USE AS THE VERSE");

    const auto during = snapshot();
    int changed = 0;
    for (int y = 0; y < during.getHeight(); y += 3)
        for (int x = 0; x < during.getWidth(); x += 3)
            changed += during.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 20) << "the highlight is painted";

    view.fileDragExit ({ file.getFullPathName() });
    EXPECT_EQ (surface.getParts().dropHoverPart, -1);
}

TEST (JamManagerInViewGui, AMyBeatsBeatPutOnALoopFromTheJamManagerPlaysThere)
{
    const auto folder = MyBeatsStore::folder();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    auto kick = testsupport::silentGrid();
    kick[0][0] = 110;
    ASSERT_TRUE (folder.getChildFile ("groove.json").replaceWithText (testsupport::beatJson (kick, kick, 0.0, 4, "My groove")));
    const auto beats = MyBeatsStore::list (folder);
    ASSERT_EQ (beats.size(), 1u);

    JamInView jam;
    const int index = jam.savedJamWithATake();
    ASSERT_GE (index, 0);
    jam.view().setJamManagerVisible (true);

    // The Jam Manager's pattern box is the beat chooser, with My Beats.
    const auto menu = jam.manager().getControls().patternBoxA.buildMenu();
    const juce::PopupMenu::Item* row = nullptr;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "My Beats" && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                if (sub.getItem().text == "My groove")
                    row = &sub.getItem();

    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (row->action != nullptr);
    row->action();

    EXPECT_EQ (jam.library().getJam (index)->beatA, beats[0].json);
    EXPECT_EQ (jam.looper().getPartBeatJson (0), beats[0].json) << "the loop plays it";
    EXPECT_EQ (jam.looper().getPartBeatTitle (0), "My groove");
    EXPECT_TRUE (jam.looper().isPartDrumsOn (0));
    EXPECT_TRUE (jam.looper().play());
    EXPECT_TRUE (jam.looper().isPlaying());
    jam.looper().stop();

    // Kept by the saves after it.
    pump (800);
    EXPECT_TRUE (jam.autosaved());
    EXPECT_EQ (storedJam (jam.library().getJam (index)->storageId)->beatA, beats[0].json);
    folder.deleteRecursively();
}

TEST (JamManagerInViewGui, AJamFromBeforeStorageIdsRenamedInTheSessionsListKeepsItsTake)
{
    JamInView jam ([]
    {
        RiffManager setup;
        setup.jamsMediaRoot().getChildFile ("Old one").createDirectory();
        ASSERT_TRUE (setup.jamsFile().replaceWithText ("<JAMS selected=\"0\"><JAM name=\"Old one\" barsA=\"4\" barsB=\"4\"/></JAMS>"));
    });

    ASSERT_EQ (jam.library().getNumJams(), 1);
    ASSERT_TRUE (jam.library().getJam (0)->storageId.isEmpty());
    ASSERT_TRUE (jam.sessions().loadJam (0));

    ASSERT_TRUE (jam.sessionsList().renameJam ("Old one", "Renamed"));
    EXPECT_EQ (jam.loadedJam(), 0) << "the take follows the new name";

    jam.record (0, 0.25f);
    ASSERT_TRUE (jam.autosaved());
    EXPECT_EQ (jam.library().getNumJams(), 1) << "no new Jam n";
    EXPECT_TRUE (jam.library().jamAudioFile ("Renamed", 0).existsAsFile());
    EXPECT_EQ (RiffManager().getLastLoadedName(), "Renamed");
}

TEST (JamManagerInViewGui, AnEditDuringATakeReachesTheLooperWhenTheTakeEnds)
{
    JamInView jam;
    jam.view().setTwoLoops (true);
    const int index = jam.savedJamWithATake();
    ASSERT_GE (index, 0);
    const auto id = jam.library().getJam (index)->storageId;
    jam.view().setJamManagerVisible (true);

    // A footswitch starts a take of part B while the Jam Manager is open; the tempo is edited.
    jam.looper().setPartArmed (1, true);
    ASSERT_TRUE (jam.looper().record());
    ASSERT_TRUE (jam.view().isCapturing());
    auto& tempo = jam.manager().getControls().tempoLabel;
    tempo.setText ("96", juce::sendNotificationSync);
    EXPECT_EQ (jam.library().getJam (index)->bpm, 96.0);

    // The take ends: the edit follows, and the saves after it keep it.
    jam.looper().stop();
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (jam.harness.engine.getTransport().getBpm() - 96.0) < 1.0e-6; }, 5000));
    pump (800);
    EXPECT_TRUE (jam.autosaved());
    EXPECT_EQ (storedJam (id)->bpm, 96.0);
}
