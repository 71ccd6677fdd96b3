// The Jam Manager panel over a real jam library and looper: its layout, how a
// jam's values show and are stored, the drops on its loop cells, and the
// library commands. Every edit must be in jams.xml and the jam folders at
// once (a fresh library reads it back), and a refused write must be shown
// and change nothing.

#include "jam/JamEditorFields.h"
#include "jam/RiffEditorComponent.h"
#include "sources/BeatProject.h"
#include "sources/JamTestFiles.h"
#include "sources/RiffRecorder.h"
#include "sources/SourcesTestAudio.h"
#include "support/BeatJson.h"
#include "support/TestSupport.h"
#include "ui/BareDisplay.h"

#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    constexpr double rate = 48000.0;

    // Sets up a library on a real folder and a looper. The panel is made by each test when it is
    // ready, so a test can prepare the library first. Messages and changes reported by the panel
    // are collected for checking.
    struct RiffEditorComponentGui : public LookAndFeelGuiTest
    {
        // Jam 0 is Blues in the group Practice and is selected; jam 1 is Funk without a group. The
        // tests rely on these indexes. EXPECT is used because ASSERT cannot be used in a
        // constructor.
        RiffEditorComponentGui()
        {
            looper.prepare (rate, 256, 2);
            EXPECT_EQ (library.addJam ("Blues", "Practice"), 0);
            EXPECT_EQ (library.addJam ("Funk", ""), 1);
            EXPECT_TRUE (library.setSelectedJam (0));
            EXPECT_TRUE (sourcestest::writeWav (wavFile, sourcestest::sine (2, 24000, 220.0, rate), rate));
        }

        // The panel with the hooks the Jam view sets, laid out at a size.
        RiffEditorComponent& makePanel (int width = 900, int height = 640, bool sceneRows = true)
        {
            // Replaces the panel of an earlier call, which ends references to that panel and its
            // controls. The new one is built before the old one goes, so for a moment two share
            // the library.
            panel = std::make_unique<RiffEditorComponent> (library, looper);

            // Without this hook the panel has no scene names and hides its SCENE rows.
            if (sceneRows)
                panel->getSceneNames = [] { return juce::StringArray { "Clean", "Crunch", "", "Lead" }; };

            // The blank and the repeated "Clean" are there to be left out: the preset box must
            // list each real name once.
            panel->getPresetNames = [] { return juce::StringArray { "Clean", "", "Clean", "Lead" }; };
            panel->showStatus = [this] (const juce::String& text) { shown.add (text); };
            panel->onChanged = [this] { ++changes; };
            // The panel leaves the change itself to its owner, so the hook changes the library and
            // then has the panel reload. It is given the jam by name, so the index is looked up
            // first.
            panel->onMoveJamToGroup = [this] (const juce::String& jam, const juce::String& group)
            {
                library.setJamGroup (library.findJam (jam), group);
                panel->reloadFromLibrary();
            };
            panel->onDeleteJam = [this] (int index)
            {
                if (library.deleteJam (index))
                    panel->reloadFromLibrary();
            };
            panel->setSize (width, height);
            panel->showJamPage();
            return *panel;
        }

        // Asks the present panel on each call. A reference kept from before another makePanel must
        // not be used.
        JamManagerControls& controls()       { return panel->getControls(); }

        // Opens a second library on the same folder, so it sees just what has reached the disk. An
        // index without a jam gives a default-built Jam.
        RiffManager::Jam reread (int index) const
        {
            RiffManager again (root);
            return again.getJam (index).value_or (RiffManager::Jam {});
        }

        testsupport::TempFolder temp;
        juce::File root = temp / "library";
        RiffManager library { root };
        RiffRecorder looper;
        juce::File wavFile = temp / "Groove.wav";
        // Declared after the library and the looper it is built on, so it is destroyed before
        // them.
        std::unique_ptr<RiffEditorComponent> panel;
        juce::StringArray shown;
        int changes = 0;
    };

    // A click as the player makes it; the button handles it on the message loop.
    void click (juce::Button& button)
    {
        // triggerClick only posts the click; without the pump the checks that follow would run
        // before the button's handler.
        button.triggerClick();
        testsupport::pump (30);
    }

    // Looks at the direct children, not at what lies inside them.
    bool anyNegative (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (child->getWidth() < 0 || child->getHeight() < 0)
                return true;

        return false;
    }
}

//==============================================================================
TEST_F (RiffEditorComponentGui, TheLayoutFollowsTheLoopsTheModeAndTheSceneRows)
{
    // A jam fresh from addJam has two loops and is in SONG mode, which is the layout checked
    // first.
    auto& p = makePanel();
    auto& c = controls();
    EXPECT_TRUE (c.partNameBoxB.isVisible());
    EXPECT_FALSE (p.getAudioCell (1).isEmpty());
    EXPECT_TRUE (c.barsBoxA.isVisible());
    EXPECT_TRUE (c.tempoLabel.isVisible());
    EXPECT_FALSE (c.recToDubButton.isVisible());
    EXPECT_FALSE (c.drumsButtonA.isVisible());
    EXPECT_EQ (c.sceneBoxA.getHeight(), 30);

    // One loop: a single full-width column.
    click (c.oneLoopButton);
    EXPECT_FALSE (library.getJam (0)->sectionB);
    EXPECT_FALSE (c.partNameBoxB.isVisible());
    EXPECT_FALSE (c.barsBoxB.isVisible());
    EXPECT_FALSE (c.sceneBoxB.isVisible());
    EXPECT_TRUE (p.getAudioCell (1).isEmpty());
    EXPECT_EQ (c.partNameBoxA.getWidth(), p.getWidth());

    // LOOPER: no bars or pattern rows, REC TO DUB in place of the tempo, time and kit.
    c.modeBox.setSelectedId (2, juce::sendNotificationSync);
    // Item 2 is LOOPER and item 1 SONG. A synchronous notification runs the panel's handler before
    // setSelectedId returns, so no pumping is needed.
    EXPECT_TRUE (library.getJam (0)->loopFree);
    EXPECT_FALSE (c.barsBoxA.isVisible());
    EXPECT_FALSE (c.patternBoxA.isVisible());
    EXPECT_TRUE (c.recToDubButton.isVisible());
    EXPECT_FALSE (c.tempoLabel.isVisible());
    EXPECT_FALSE (c.kitBox.isVisible());

    // Without scene names the SCENE rows go and the BARS rows move up.
    c.modeBox.setSelectedId (1, juce::sendNotificationSync);
    // Read before makePanel, because c refers to the controls of the panel about to be replaced.
    const int barsY = c.barsBoxA.getY();
    makePanel (900, 640, false);
    EXPECT_FALSE (controls().sceneBoxA.isVisible());
    // The SCENE row takes 54 pixels in all, of which the box itself is 30 high.
    EXPECT_EQ (controls().barsBoxA.getY(), barsY - 54);

    // Narrow: the DONE strip first, then DELETE and the title shrink to nothing.
    makePanel (120, 400);
    // At a width of 120 DELETE still gets 16 pixels and the title none; at 90 nothing is left for
    // DELETE either. Sizes must stop at zero instead of going below it.
    EXPECT_EQ (controls().deleteButton.getWidth(), 16);
    EXPECT_EQ (controls().titleLabel.getWidth(), 0);
    EXPECT_FALSE (anyNegative (*panel));
    makePanel (90, 60);
    EXPECT_EQ (controls().deleteButton.getWidth(), 0);
    EXPECT_FALSE (anyNegative (*panel));
}

TEST_F (RiffEditorComponentGui, SceneChoicesListNamedScenesAndMarkAChosenSceneWithoutAName)
{
    juce::ComboBox box;
    // Item ids are the scene index plus one: Clean is 1 and Lead is 3, with the nameless scene in
    // between left out. Scene 1 is the chosen one, so it is added at the end with id 2, disabled
    // but selected. That way the jam's choice is visible and cannot be picked anew.
    fillSceneChoices (box, { "Clean", "", "Lead" }, 1);
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemId (1), 3);
    EXPECT_EQ (box.getItemText (2), "Scene B (unavailable)");
    EXPECT_FALSE (box.isItemEnabled (2));
    EXPECT_EQ (box.getSelectedId(), 2);
    // The property holds the index counted from 0, not the item id.
    EXPECT_EQ ((int) box.getProperties()["sceneIndex"], 1);

    // Index 7 lies beyond the three names, so no extra item is added and nothing is selected.
    fillSceneChoices (box, { "Clean", "", "Lead" }, 7);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getNumItems(), 2);
}

TEST_F (RiffEditorComponentGui, AJamsValuesShowAndStoreBackAsTheyWere)
{
    // Values a user could not all pick from the boxes: a preset that is not in the list and a
    // scene without a name.
    auto jam = *library.getJam (0);
    jam.numerator = 5;
    jam.denominator = 8;
    jam.drumKit = 4;
    jam.preset = "Gone";
    jam.sceneB = 2;
    ASSERT_TRUE (library.updateJam (0, jam));

    makePanel();
    auto& c = controls();
    // The id packs both numbers as numerator times 100 plus denominator: 5 * 100 + 8 = 508.
    EXPECT_EQ (c.timeBox.getSelectedId(), 508);
    EXPECT_EQ (c.timeBox.getText(), "5/8");
    // Kit 4 has no item of its own and shows as item 6, the one that is stored as kit 5.
    EXPECT_EQ (c.kitBox.getSelectedId(), 6);
    EXPECT_EQ (c.presetBox.getText(), "Gone") << "a linked preset no longer in the library stays listed";
    EXPECT_EQ (c.presetBox.getNumItems(), 4) << "No linked preset, Clean, Lead, Gone";
    // Scene index 2 is the blank third name in makePanel, so it gets id 3 and the letter C.
    EXPECT_EQ (c.sceneBoxB.getSelectedId(), 3);
    EXPECT_EQ (c.sceneBoxB.getText(), "Scene C (unavailable)");

    // Another edit stores the untouched fields as they were, kit 4 as 5.
    click (c.fillsButton);
    // One click stores the jam's setup again, so a value the boxes could not show would be lost
    // here. Only the kit is changed on the way.
    const auto stored = reread (0);
    EXPECT_EQ (stored.numerator, 5);
    EXPECT_EQ (stored.denominator, 8);
    EXPECT_EQ (stored.drumKit, 5);
    EXPECT_EQ (stored.preset, "Gone");
    EXPECT_EQ (stored.sceneB, 2);
    EXPECT_FALSE (stored.fills);
    EXPECT_GT (changes, 0);

    // A kit number above the range of the box ends at item 7.
    EXPECT_EQ (JamEditorFields::kitItemId (9), 7);
}

TEST_F (RiffEditorComponentGui, TheTempoIsStoredRoundedAndOnlyInRange)
{
    makePanel();
    auto& label = controls().tempoLabel;
    struct Case { const char* typed; const char* shows; double stored; };
    // The cases run in this order on one label, and each depends on the one before. 250.6 is
    // rounded to 251; 301 is refused, not cut to the limit, so the label goes back to 251, and so
    // does "fast". 40 is accepted once its blanks are trimmed.
    const Case cases[] = { { "250.6", "251", 251.0 }, { "301", "251", 251.0 }, { "fast", "251", 251.0 },
                           { " 40 ", "40", 40.0 }, { "39.9", "40", 40.0 } };

    for (const auto& t : cases)
    {
        label.setText (t.typed, juce::sendNotificationSync);
        EXPECT_EQ (label.getText(), t.shows) << t.typed;
        // Read from disk each time, so a refused text is also shown not to have been stored.
        EXPECT_EQ (reread (0).bpm, t.stored) << t.typed;
        EXPECT_TRUE (reread (0).hasSetup) << t.typed;
    }
}

TEST_F (RiffEditorComponentGui, EveryEditIsInTheLibraryAtOnce)
{
    makePanel();
    auto& c = controls();

    // Rename; blanks around the same name store nothing.
    c.nameEditor.setText ("  Blues  ", false);
    panel->commitNameEdit();
    EXPECT_EQ (reread (0).name, "Blues");
    c.nameEditor.setText ("Slow Blues", false);
    panel->commitNameEdit();
    EXPECT_EQ (reread (0).name, "Slow Blues");
    // The jam's folder is named after the jam and moves with it.
    EXPECT_TRUE (library.jamFolder ("Slow Blues").isDirectory());

    // Group: to "Ungrouped", then back into the existing group.
    c.groupBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (reread (0).group, "");
    // Blues has just left Practice, so Funk is put there to give the box an existing group to go
    // back to.
    library.setJamGroup (1, "Practice");
    panel->reloadFromLibrary();
    // Practice stands at index 1 but has id 3, because id 1 is "Ungrouped" and id 2 "New
    // group...".
    ASSERT_EQ (c.groupBox.getItemText (1), "Practice");
    c.groupBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (reread (0).group, "Practice");

    // "New group..." leaves the box on the present group and asks the view.
    juce::String askedFor;
    panel->onNewGroup = [&] (const juce::String& jam) { askedFor = jam; };
    c.groupBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (askedFor, "Slow Blues");
    EXPECT_EQ (c.groupBox.getText(), "Practice");

    // A loop drop writes the WAV into the jam's folder and the record.
    const auto cell = panel->getAudioCell (1).getCentre();
    // The first path does not exist and is passed over, so the second is the one imported. Cell 1
    // belongs to loop B.
    panel->filesDropped ({ (temp / "missing.wav").getFullPathName(), wavFile.getFullPathName() }, cell.x, cell.y);
    EXPECT_TRUE (reread (0).hasB);
    // The name kept for the loop is the file name without its extension.
    EXPECT_EQ (reread (0).audioNameB, "Groove");
    EXPECT_TRUE (library.jamAudioFile ("Slow Blues", 1).existsAsFile());
    EXPECT_TRUE (panel->getStatusText().startsWith ("Assigned  Groove"));
    EXPECT_TRUE (c.clearLoopButtonB.isVisible());
    EXPECT_EQ (c.loopFileLabelB.getText(), "Groove");

    click (c.clearLoopButtonB);
    EXPECT_FALSE (reread (0).hasB);
    EXPECT_FALSE (library.jamAudioFile ("Slow Blues", 1).exists());
    EXPECT_EQ (shown[shown.size() - 1], "Cleared loop B");

    // Delete through the view's confirmation hook.
    click (c.deleteButton);
    // With Blues deleted, Funk moves up from index 1 to 0.
    RiffManager again (root);
    EXPECT_EQ (again.getNumJams(), 1);
    EXPECT_EQ (again.getJamName (0), "Funk");
}

TEST_F (RiffEditorComponentGui, AddingProposesAFreeNameAndLoadsTheNewJam)
{
    // A third jam with a numbered name, so that a free name and a taken one can both be tried.
    ASSERT_GE (library.addJam ("Jam 3", ""), 0);
    makePanel();
    int saves = 0;
    // Returning true lets the panel go on; the counter shows how often it asked for the take to be
    // saved.
    panel->saveCurrentTake = [&] { ++saves; return true; };

    panel->showAddJamDialog ("practice");
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    // The proposal is the first free number and not the number of jams plus one: with three jams
    // and "Jam 3" taken it is still "Jam 1".
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Jam 1");
    // The group was passed as "practice" and is matched to the existing one without regard to
    // case.
    EXPECT_EQ (dialog->getComboBoxComponent ("group")->getText(), "Practice");

    dialog->getTextEditor ("name")->setText ("  Jam 3 ");
    // A result of 1 stands for the confirming button. The dialog's answer is handled on the
    // message loop, hence the pump.
    dialog->exitModalState (1);
    testsupport::pump (50);
    // Trimmed, the name is the existing "Jam 3", so the library keeps its three jams.
    EXPECT_EQ (panel->getStatusText(), "Could not add jam (empty or duplicate name)");
    EXPECT_EQ (library.getNumJams(), 3);

    panel->showAddJamDialog ({});
    dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    // Confirmed with the proposed name left as it is.
    dialog->exitModalState (1);
    testsupport::pump (50);

    RiffManager again (root);
    ASSERT_EQ (again.getNumJams(), 4);
    EXPECT_EQ (again.getJamName (3), "Jam 1");
    EXPECT_EQ (again.getSelectedJam(), 3);
    EXPECT_EQ (panel->findLoadedJam(), 3);
    EXPECT_EQ (panel->getStatusText(), "Loaded settings  Jam 1");
    // The refused attempt asked once, before adding. The second asked twice, before adding and
    // before loading: 1 + 2 = 3.
    EXPECT_EQ (saves, 3) << "once before adding and once before loading";
}

TEST_F (RiffEditorComponentGui, ARefusedWriteIsShownAndChangesNothing)
{
    makePanel();
    auto& c = controls();
    // Three views of the state before: what the library holds in memory, the files on disk and the
    // text of the jams file.
    const auto before = describe (library);
    const auto files = tree (root);
    const auto jamsText = library.jamsFile().loadFileAsString();

    {
        // Writes fail until the end of this block; the comparisons after it run once writing works
        // again.
        ScopedWritesFail noWrites;
        c.tempoLabel.setText ("99", juce::sendNotificationSync);
        EXPECT_EQ (panel->getStatusText(), "Could not save the Jam.");
        EXPECT_EQ (c.tempoLabel.getText(), "120") << "the editor shows the library again";

        const auto cell = panel->getAudioCell (0).getCentre();
        panel->filesDropped ({ wavFile.getFullPathName() }, cell.x, cell.y);
        EXPECT_EQ (panel->getStatusText(), "Could not save the Jam.");

        click (c.oneLoopButton);
        // The click asked for one loop, but nothing was stored, so the buttons must go back to
        // two.
        EXPECT_TRUE (c.twoLoopsButton.getToggleState());
    }

    // The text also goes to the hook the Jam view sets, not just to the panel's own status.
    EXPECT_EQ (shown[0], "Could not save the Jam.");
    EXPECT_EQ (describe (library), before);
    EXPECT_EQ (tree (root), files);
    EXPECT_EQ (library.jamsFile().loadFileAsString(), jamsText);
}

TEST_F (RiffEditorComponentGui, DropsTakeTheFirstAudioFileOnTheCellUnderThePointer)
{
    auto& p = makePanel();
    const auto text = temp / "notes.txt";
    writeFile (text, "no audio");
    const auto upper = temp / "LOUD.WAV";
    ASSERT_TRUE (wavFile.copyFileTo (upper));

    EXPECT_FALSE (RiffEditorComponent::isAudioFile (text));
    EXPECT_FALSE (RiffEditorComponent::isAudioFile (temp.get()));
    EXPECT_TRUE (RiffEditorComponent::isAudioFile (upper));
    EXPECT_FALSE (p.isInterestedInFileDrag ({ text.getFullPathName() }));
    // One audio file among the paths is enough to accept the drag; the drop then picks it out.
    EXPECT_TRUE (p.isInterestedInFileDrag ({ text.getFullPathName(), upper.getFullPathName() }));

    // Copies of the two cells, so they keep the layout with two loops after the panel changes to
    // one.
    const auto a = p.getAudioCell (0), b = p.getAudioCell (1);
    const juce::Point<int> gap ((a.getRight() + b.getX()) / 2, a.getCentreY());

    // The list of files is empty: the highlight follows the position alone.
    p.fileDragEnter ({}, a.getCentreX(), a.getCentreY());
    EXPECT_EQ (p.getDropHighlight(), 0) << "entering counts as a move";
    p.fileDragMove ({}, gap.x, gap.y);
    EXPECT_EQ (p.getDropHighlight(), -1);
    // A drop between the cells belongs to neither loop, so it stores nothing even with a valid
    // file.
    p.filesDropped ({ upper.getFullPathName() }, gap.x, gap.y);
    EXPECT_FALSE (library.getJam (0)->hasA);
    EXPECT_FALSE (library.getJam (0)->hasB);

    p.fileDragMove ({}, b.getCentreX(), b.getCentreY());
    EXPECT_EQ (p.getDropHighlight(), 1);
    // The text file is passed over and LOUD.WAV is taken; Groove.wav comes second among the audio
    // files and is ignored.
    p.filesDropped ({ text.getFullPathName(), upper.getFullPathName(), wavFile.getFullPathName() }, b.getCentreX(), b.getCentreY());
    EXPECT_EQ (p.getDropHighlight(), -1);
    EXPECT_EQ (library.getJam (0)->audioNameB, "LOUD");
    EXPECT_FALSE (library.getJam (0)->hasA);

    // A one-loop jam takes nothing on loop B.
    click (controls().oneLoopButton);
    EXPECT_TRUE (p.getAudioCell (1).isEmpty());
    // The old centre of cell B now lies inside the single wide cell of loop A.
    EXPECT_EQ (p.loopCellAt (b.getCentre()), 0) << "loop A's cell spans the width";

    // Out-of-range selections change nothing.
    p.selectAndLoadJam (-1);
    // The number of jams is one past the last valid index.
    p.selectAndLoadJam (library.getNumJams());
    EXPECT_EQ (p.getSelectedJamIndex(), 0);
    // Jam 0 is selected in the panel but was never loaded into the looper. The two are kept apart,
    // and -1 means that no jam is loaded.
    EXPECT_EQ (p.findLoadedJam(), -1);
}

TEST_F (RiffEditorComponentGui, AnImportForAJamThatIsNotPlayingLeavesTheLoopersTake)
{
    auto& p = makePanel();
    p.selectAndLoadJam (1);
    ASSERT_EQ (p.findLoadedJam(), 1);
    const auto take = temp / "take.wav";
    // 9000 samples against the 24000 of Groove.wav, so an import that reached the looper would
    // show in the recorded length.
    ASSERT_TRUE (sourcestest::writeWav (take, sourcestest::sine (2, 9000, 330.0, rate), rate));
    ASSERT_TRUE (looper.loadPartFromFile (0, take, true));
    const int held = looper.getPartRecordedLength (0);

    // Selects without loading: the panel shows Blues while the looper keeps playing Funk.
    p.selectJam (0);
    const auto cell = p.getAudioCell (0).getCentre();
    p.filesDropped ({ wavFile.getFullPathName() }, cell.x, cell.y);

    EXPECT_TRUE (library.getJam (0)->hasA);
    // The import goes to the folder and record of Blues. The looper would be given the new audio
    // only if that jam were the loaded one.
    EXPECT_EQ (looper.getPartRecordedLength (0), held);
    EXPECT_TRUE (looper.hasUnsavedAudio()) << "the playing jam's own take is still unsaved";
    EXPECT_EQ (p.findLoadedJam(), 1);
}

TEST_F (RiffEditorComponentGui, ABeatGoesOnlyOnASongJamInFourFourAndShowsItsTitle)
{
    BeatProject beat;
    ASSERT_TRUE (readBeatProject (testsupport::beatJson (testsupport::silentGrid(), testsupport::silentGrid(), 0.0, 4,
                                                         "Shuffle"), beat).isEmpty());
    auto jam = *library.getJam (0);
    // Two things to overcome: 3/4 makes the first try fail, and kit 0 has to be replaced when the
    // beat is accepted.
    jam.numerator = 3;
    jam.drumKit = 0;
    ASSERT_TRUE (library.updateJam (0, jam));

    auto& p = makePanel();
    // The true stands for loop A, whose beat is read back as beatA.
    p.applyBeat (true, beat);
    EXPECT_EQ (p.getStatusText(), "Choose SONG mode and 4/4 before using this beat.");
    EXPECT_TRUE (reread (0).beatA.isEmpty());

    jam.numerator = 4;
    // The copy from above is still current, because the refused beat stored nothing.
    ASSERT_TRUE (library.updateJam (0, jam));
    p.refreshEditor();
    p.applyBeat (true, beat);

    const auto stored = reread (0);
    EXPECT_EQ (stored.beatA, beat.json);
    EXPECT_TRUE (stored.drums);
    EXPECT_EQ (stored.drumKit, 2) << "a JSON beat never plays on the synthesised drums";
    EXPECT_EQ (controls().patternBoxA.getText(), "Shuffle");
    // The beat's title is no item of the pattern box, so it shows as text with no id selected.
    EXPECT_EQ (controls().patternBoxA.getSelectedId(), 0);

    // A built-in pattern chosen for the loop clears the beat.
    controls().patternBoxA.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (reread (0).beatA.isEmpty());
    // Item ids start at 1 and styles at 0, so item 3 is style 2.
    EXPECT_EQ (reread (0).styleA, 2);
}

TEST_F (RiffEditorComponentGui, AChangeOfTheLibraryMadeElsewhereShowsAtOnceOnTheSameJam)
{
    makePanel();
    auto& c = controls();
    panel->selectJam (1);
    ASSERT_EQ (c.nameEditor.getText(), "Funk");

    // A save elsewhere (the automatic save) shows at once.
    auto funk = *library.getJam (1);
    // The id in the bars box is the number of bars itself.
    funk.barsA = 9;
    ASSERT_TRUE (library.updateJam (1, funk));
    // No reload is called here: the panel hears of the library's change by itself.
    EXPECT_EQ (c.barsBoxA.getSelectedId(), 9);

    // A jam above it deleted elsewhere: the panel stays on Funk, now first.
    ASSERT_TRUE (library.deleteJam (0));
    EXPECT_EQ (panel->getSelectedJamIndex(), 0);
    EXPECT_EQ (c.nameEditor.getText(), "Funk");
    // An edit after the move must reach Funk at its new index 0. A panel still holding index 1
    // would write past the one jam left.
    c.barsBoxA.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (reread (0).barsA, 3);

    // A jam added elsewhere: still Funk.
    ASSERT_GE (library.addJam ("Jam 1", ""), 0);
    // Looked up by name, since the panel has to follow the jam wherever the library puts it.
    EXPECT_EQ (panel->getSelectedJamIndex(), library.findJam ("Funk"));

    // Its own jam deleted elsewhere: nothing is shown, and the owner hears of it.
    int gone = 0;
    panel->onSelectedJamGone = [&] { ++gone; };
    ASSERT_TRUE (library.deleteJam (library.findJam ("Funk")));
    // Called exactly once and before deleteJam returns, as nothing is pumped in between.
    EXPECT_EQ (gone, 1);
    EXPECT_FALSE (panel->hasSelection());
    EXPECT_EQ (c.subtitleLabel.getText(), "Select a jam");
}
