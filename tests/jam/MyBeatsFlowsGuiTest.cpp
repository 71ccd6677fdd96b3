// Beats offered to My Beats, imported from files, renamed, deleted and put on
// a part, answered through the program's own dialogs and checked on disk and
// in the looper.

#include "audio/Transport.h"
#include "jam/BeatMenuRow.h"
#include "ui/MenuRows.h"
#include "jam/DrumPatternBox.h"
#include "jam/MyBeatsFlows.h"
#include "jam/MyBeatsStore.h"
#include "sources/RiffRecorder.h"
#include "support/BeatJson.h"
#include "support/ModalAlert.h"
#include "support/TestSupport.h"
#include "ui/BareDisplay.h"

using testsupport::modalAlert;
using testsupport::TempFolder;

namespace
{
// Waits for an alert of that title, types the name (when given) and presses the button.
::testing::AssertionResult answer (const juce::String& title, const juce::String& button, const juce::String& name = {})
{
    // Waits for the title and not just for an alert, because one dialog may follow another, as the
    // "My Beats" warning follows "Rename beat".
    if (! testsupport::pumpUntil ([&] { return modalAlert() != nullptr && modalAlert()->getName() == title; }, 10000))
        return ::testing::AssertionFailure() << "no alert " << title << (modalAlert() != nullptr ? ", but " + modalAlert()->getName() : juce::String());

    auto* alert = modalAlert();
    // With no name given, the text already in the field stays as it is.
    if (name.isNotEmpty())
        alert->getTextEditor ("name")->setText (name);

    for (auto* child : alert->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == button)
        {
            // triggerClick only posts the click. The safe pointer turns null when the alert is
            // deleted, so the wait ends once the dialog is really gone. Without it, a following
            // call could find the old window under the same title, as with two "Rename imported
            // beat" dialogs in a row.
            juce::Component::SafePointer<juce::AlertWindow> shown (alert);
            b->triggerClick();
            testsupport::pumpUntil ([&] { return shown == nullptr; }, 10000);
            return ::testing::AssertionSuccess();
        }

    return ::testing::AssertionFailure() << "no button " << button;
}

// Gives the test beat an identity of its own. The replacement needs the exact spelling of the id
// in the helper's JSON: if that changed, nothing would be replaced and the beats would share one
// identity.
juce::String beatText (const juce::String& id, const juce::String& title)
{
    return testsupport::beatJson (testsupport::silentGrid(), testsupport::silentGrid(), 0.0, 4, title)
        .replace ("\"id\":\"test\"", "\"id\":\"" + id + "\"");
}

// Goes through the real reader, so that title, groove and JSON are filled as for an imported file.
// The reader returns an empty string for success and a message otherwise.
BeatProject beatOf (const juce::String& id, const juce::String& title)
{
    BeatProject beat;
    EXPECT_EQ (readBeatProject (beatText (id, title), beat), juce::String());
    return beat;
}

// Runs the flows against a temporary profile, a looper and a transport. Status messages gather in
// one list in the order they came, so the tests can check their number and order as well as their
// text.
class MyBeatsFlowsGui : public LookAndFeelGuiTest
{
protected:
    void SetUp() override
    {
        LookAndFeelGuiTest::SetUp();
        // useBeat refuses any time but 4/4 in these tests, so the fixture starts there and one
        // test leaves it on purpose.
        transport.setTimeSignature (4, 4);
        jam.prepare (48000.0, 128, 2);
        view.setSize (400, 300);
        view.addToDesktop (0);
        view.setVisible (true);
        flows.getProfileFolder = [this] { return profile; };
        flows.showStatus = [this] (const juce::String& text) { statuses.add (text); };
    }

    void TearDown() override
    {
        // A test that stopped at a failed ASSERT may leave its dialog open, which would stay modal
        // into the next test. The pump then lets the dialogs finish while the view and the flows
        // still exist.
        while (auto* alert = modalAlert())
            alert->exitModalState (0);
        testsupport::pump (50);
        LookAndFeelGuiTest::TearDown();
    }

    // The folder is not made by the fixture. It appears with the first save, so its absence shows
    // that nothing was written.
    juce::File folder() const    { return MyBeatsStore::folderIn (profile); }

    TempFolder temp;
    // Members are built in this order: profile needs temp, and flows needs view, jam and
    // transport. Since destruction runs backwards, flows also goes before the three it was given.
    juce::File profile = temp / "Profile";
    juce::Component view;
    Transport transport;
    RiffRecorder jam;
    MyBeatsFlows flows { view, jam, transport };
    juce::StringArray statuses;
};
}

TEST_F (MyBeatsFlowsGui, TheSameFileImportedTwiceIsSavedOnceThenAsARenamedCopy)
{
    const auto file = temp / "groove.tonmarr.json";
    ASSERT_TRUE (file.replaceWithText (beatText ("g1", "Groove")));

    flows.importBeatFrom (file);
    ASSERT_TRUE (answer ("Save to My Beats", "Save"));
    // Joining the whole list proves that there was exactly one message.
    EXPECT_EQ (statuses.joinIntoString ("|"), MyBeatsFlows::savedMessage);
    ASSERT_EQ (MyBeatsStore::list (folder()).size(), 1u);

    // The second offer finds the same identity and asks for another name;
    // a taken name asks again.
    flows.importBeatFrom (file);
    // Trimmed and compared without regard to case, "  GROOVE " is the saved "Groove", so the name
    // counts as taken. The refusal adds one status message and opens the dialog again.
    ASSERT_TRUE (answer ("Rename imported beat", "Save", "  GROOVE "));
    EXPECT_EQ (statuses[1], "Choose a different, non-empty beat name (up to 160 characters).");
    ASSERT_TRUE (answer ("Rename imported beat", "Save", "Groove two"));
    EXPECT_EQ (statuses[2], MyBeatsFlows::savedMessage);

    const auto beats = MyBeatsStore::list (folder());
    ASSERT_EQ (beats.size(), 2u);
    EXPECT_EQ (beats[0].title, "Groove");
    EXPECT_EQ (beats[1].title, "Groove two");
    // The first beat keeps g1 and the copy gets another identity, while the groove is the same in
    // both: renaming on import leaves the music alone.
    EXPECT_NE (MyBeatsStore::idOf (beats[1]), "g1");
    EXPECT_EQ (beats[1].groove, beats[0].groove);
}

TEST_F (MyBeatsFlowsGui, OneOfferAtATimeAndBadFilesOnlyTellTheStatusLine)
{
    flows.saveBeatToMyBeats (beatOf ("a", "First"));
    flows.saveBeatToMyBeats (beatOf ("b", "Second"));
    ASSERT_TRUE (answer ("Save to My Beats", "Cancel"));
    // Gives a second offer time to appear, in case it had been queued instead of dropped.
    testsupport::pump (100);
    EXPECT_EQ (modalAlert(), nullptr) << "the second offer was ignored";
    EXPECT_FALSE (flows.isOfferOpen());
    // Cancelling writes nothing, so not even the folder is made.
    EXPECT_FALSE (folder().exists());

    // 70000 characters are more than 64 KB (65536 bytes). They are also no valid JSON, so the
    // message about the size shows that the size is judged before the content.
    ASSERT_TRUE ((temp / "big.json").replaceWithText (juce::String::repeatedString (" ", 70000)));
    ASSERT_TRUE ((temp / "bad.json").replaceWithText ("{\"id\":1}"));
    flows.importBeatFrom (temp / "big.json");
    flows.importBeatFrom (temp / "bad.json");
    // Both refusals have arrived without pumping: importBeatFrom reports a bad file before it
    // returns.
    EXPECT_EQ (statuses, juce::StringArray ({ "Beat file exceeds 64 KB.", invalidBeatMessage }));
    EXPECT_EQ (modalAlert(), nullptr);
}

TEST_F (MyBeatsFlowsGui, RenameAndDeleteFromTheMenuDialogsChangeTheFiles)
{
    const auto beat = beatOf ("r", "Old");
    ASSERT_EQ (MyBeatsStore::save (folder(), beat, false), juce::String());
    // Marked as a favourite so that the delete at the end has a second file to take along.
    ASSERT_EQ (MyBeatsStore::setFavorite (folder(), beat, true), juce::String());

    flows.showRenameBeatDialog (beat, profile);
    ASSERT_TRUE (answer ("Rename beat", "Rename", "New"));
    EXPECT_EQ (MyBeatsStore::list (folder())[0].title, "New");

    // A refused name is told in a "My Beats" warning and changes nothing.
    flows.showRenameBeatDialog (beat, profile);
    // 161 characters, one more than the limit. The beat passed in still has its old title "Old",
    // yet the rename above worked with it, because the store goes by identity.
    ASSERT_TRUE (answer ("Rename beat", "Rename", juce::String::repeatedString ("x", 161)));
    ASSERT_TRUE (answer ("My Beats", "OK"));
    EXPECT_EQ (MyBeatsStore::list (folder())[0].title, "New");

    // A dialog opened for another profile does nothing.
    flows.confirmDeleteBeat (beat, temp / "Other");
    ASSERT_TRUE (answer ("Delete beat", "Delete"));
    EXPECT_EQ (MyBeatsStore::list (folder()).size(), 1u);

    flows.confirmDeleteBeat (beat, profile);
    ASSERT_TRUE (answer ("Delete beat", "Delete"));
    EXPECT_TRUE (MyBeatsStore::list (folder()).empty());
    // Counts files of any kind, so a favourite marker left behind would show here.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 0) << "the favourite went too";
}

TEST_F (MyBeatsFlowsGui, ABeatGoesOnAPartOnlyInSongModeAndFourFour)
{
    const auto beat = beatOf ("u", "Use me");
    transport.setTimeSignature (3, 4);
    // The 1 is the index of the part, the same one used to read the beat back below.
    flows.useBeat (1, beat);
    EXPECT_EQ (statuses, juce::StringArray ({ "Choose SONG mode and 4/4 before using this beat." }));
    EXPECT_NE (jam.getPartBeatJson (1), beat.json);

    transport.setTimeSignature (4, 4);
    // Drums off and kit 0 are set on purpose: useBeat has to turn the drums on and move the kit to
    // 2, and neither could be seen if they already stood that way.
    jam.setPartDrums (1, false);
    jam.setDrumKit (0);
    flows.useBeat (1, beat);
    EXPECT_EQ (statuses[1], "Using Use me - save the Jam to keep its own copy");
    EXPECT_EQ (jam.getPartBeatJson (1), beat.json);
    EXPECT_EQ (jam.getPartBeatTitle (1), "Use me");
    EXPECT_TRUE (jam.isPartDrumsOn (1));
    EXPECT_EQ (jam.getDrumKit(), 2);
    EXPECT_FALSE (folder().exists()) << "using a beat does not copy it into My Beats";
}

TEST_F (MyBeatsFlowsGui, AMyBeatsRowsStarMarksTheBeatAndRenameAndDeleteListTheBeats)
{
    ASSERT_EQ (MyBeatsStore::save (folder(), beatOf ("s1", "Shuffle"), false), juce::String());
    const auto beat = MyBeatsStore::list (folder())[0];

    DrumPatternBox box;
    box.getProfileFolder = [this] { return profile; };
    // One list for each callback, so that a press on the star which also used, renamed or deleted
    // the beat would be noticed.
    juce::StringArray chosen, renamed, deleted;
    box.onMyBeatChosen = [&] (const BeatProject& b) { chosen.add (b.title); };
    box.onRenameMyBeat = [&] (const BeatProject& b, const juce::File&) { renamed.add (b.title); };
    box.onDeleteMyBeat = [&] (const BeatProject& b, const juce::File&) { deleted.add (b.title); };

    // The menu is built but never opened. It stays in a local because the items found below are
    // pointers into it and its sub-menus.
    const auto menu = box.buildMenu();
    const auto* myBeats = findMenuItem (menu, "My Beats");
    ASSERT_NE (myBeats, nullptr);
    ASSERT_NE (myBeats->subMenu, nullptr);
    const auto* row = findMenuItem (*myBeats->subMenu, "Shuffle");
    ASSERT_NE (row, nullptr);

    // A sub-menu of its own would take the mouse from the row once it opened:
    // the row has none, so its star takes the press.
    EXPECT_EQ (row->subMenu, nullptr);
    auto* star = dynamic_cast<BeatMenuRow*> (row->customComponent.get());
    ASSERT_NE (star, nullptr);
    // No menu lays the row out here, so the test gives it a size. A press at x = 15 falls on the
    // star.
    star->setBounds (0, 0, 370, 30);
    star->mouseDown (mouseAt (*star, 15.0f));
    star->mouseUp (mouseAt (*star, 15.0f));
    EXPECT_TRUE (star->isFavouriteShown());
    // The press has already reached the disk; no further step saves it.
    EXPECT_TRUE (MyBeatsStore::isFavorite (folder(), beat));
    EXPECT_TRUE (chosen.isEmpty()) << "the star does not use the beat";

    // The row itself uses the beat; Rename and Delete name each beat.
    ASSERT_TRUE (row->action != nullptr);
    // Calling the action stands for choosing the row in an open menu.
    row->action();
    EXPECT_EQ (chosen, juce::StringArray ({ "Shuffle" }));
    const auto* rename = findMenuItem (*myBeats->subMenu, "Rename");
    const auto* remove = findMenuItem (*myBeats->subMenu, "Delete");
    ASSERT_NE (rename, nullptr);
    ASSERT_NE (remove, nullptr);
    ASSERT_NE (rename->subMenu, nullptr);
    // The rows under Rename and Delete end in three dots, unlike the row that uses the beat.
    const auto* renameRow = findMenuItem (*rename->subMenu, "Shuffle...");
    const auto* deleteRow = findMenuItem (*remove->subMenu, "Shuffle...");
    ASSERT_NE (renameRow, nullptr);
    ASSERT_NE (deleteRow, nullptr);
    renameRow->action();
    deleteRow->action();
    EXPECT_EQ (renamed, juce::StringArray ({ "Shuffle" }));
    EXPECT_EQ (deleted, juce::StringArray ({ "Shuffle" }));

    // The next menu shows the beat among the favourites.
    const auto next = box.buildMenu();
    // Favourites are read when a menu is built, so the change shows in a new menu. There the title
    // carries "(My Beats)".
    const auto* favourites = findMenuItem (next, "Favorites");
    ASSERT_NE (favourites, nullptr);
    EXPECT_NE (findMenuItem (*favourites->subMenu, "Shuffle (My Beats)"), nullptr);
}
