// The Jam Manager in the Jam view: it opens from the view, shows its outcomes
// in the view's status line, closes after a load, keeps the looper's take
// before a load replaces it, and deletes and regroups jams through the view's
// dialogs, each change in jams.xml at once.

#include "JamViewRig.h"
#include "jam/JamManagerAttachment.h"
#include "jam/RiffEditorComponent.h"
#include "sources/SourcesTestAudio.h"
#include "support/BareDisplay.h"

#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    // Each test starts with a library of two jams on disk, Blues without a group at index 0 and
    // Funk in Groove at index 1, and a view with the manager attached. The tests use these indexes
    // directly.
    struct JamManagerAttachmentGui : public ::testing::Test
    {
        // Runs once, before the first fixture object is built, so the display is ready when the
        // rig creates its view.
        static void SetUpTestSuite()    { prepareBareDisplay(); }

        JamManagerAttachmentGui()
        {
            // EXPECT is used because gtest's ASSERT macros cannot be used in a constructor.
            EXPECT_EQ (library.addJam ("Blues", ""), 0);
            EXPECT_EQ (library.addJam ("Funk", "Groove"), 1);
            // The callback must be in place before setRiffManager, whose call is what attaches the
            // panel; find() then looks it up in the view.
            rig.view->onLibraryAttached = [this] (RiffManager& l) { JamManagerAttachment::attach (*rig.view, l, rig.engine); };
            rig.engine.prepare (48000.0, 128, 2);
            rig.view->setRiffManager (library);
            panel = JamManagerAttachment::find (*rig.view);
        }

        // The dialog that is up now, answered with a button's result.
        static bool answer (int result, const std::function<void (juce::AlertWindow&)>& fill = {})
        {
            // Returns false when nothing modal is up or when it is not an AlertWindow, so a test
            // that expects a dialog fails here and does not crash.
            auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

            if (dialog == nullptr)
                return false;

            // Fields are filled before the dialog closes, since its callback reads them
            // afterwards.
            if (fill != nullptr)
                fill (*dialog);

            // JUCE delivers the modal result through the message loop. Without the pump, the
            // checks after answer() would run before the callback had acted.
            dialog->exitModalState (result);
            pump (50);
            return true;
        }

        juce::String statusLine()           { return rig.view->getHeader().statusLabel.getText(); }

        // Members are destroyed in reverse order: the rig with its view goes first, then the
        // library the view uses, then the folder the library lives in. The panel is only a pointer
        // to something found in the view.
        testsupport::TempFolder temp;
        RiffManager library { temp / "library" };
        JamViewRig rig;
        RiffEditorComponent* panel = nullptr;
    };
}

TEST_F (JamManagerAttachmentGui, OpensFromTheViewShowsItsOutcomesAndClosesAfterALoad)
{
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (JamManagerAttachment::attach (*rig.view, library, rig.engine).getSelectedJamIndex(),
               panel->getSelectedJamIndex()) << "a second attach makes no second panel";
    EXPECT_FALSE (rig.view->isJamManagerOpen());

    rig.view->getSidebar().onGear();
    EXPECT_TRUE (rig.view->isJamManagerOpen());
    EXPECT_TRUE (panel->isVisible());
    EXPECT_FALSE (panel->getBounds().isEmpty());

    panel->selectJam (1);

    {
        const auto image = rig.view->createComponentSnapshot (rig.view->getLocalBounds());
        const auto folder = juce::File (TONMARR_FIXTURES_DIR).getParentDirectory().getChildFile ("screenshots");
        folder.createDirectory();
        // JUCE opens an existing file for appending, so the position is reset and the file
        // truncated; otherwise a new picture would land behind the old one.
        juce::FileOutputStream out (folder.getChildFile ("jam-manager.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    panel->selectAndLoadJam (1);
    EXPECT_EQ (statusLine(), "Loaded settings  Funk");
    EXPECT_FALSE (rig.view->isJamManagerOpen());
    EXPECT_EQ (rig.view->currentJamName(), "Funk");

    // The view's "+" opens the add dialog with the filtered group.
    rig.view->onAddJam ("groove");
    EXPECT_TRUE (answer (1, [] (juce::AlertWindow& d)
    {
        EXPECT_EQ (d.getComboBoxComponent ("group")->getText(), "Groove");
        d.getTextEditor ("name")->setText ("Reggae");
    }));
    // A second manager on the same folder reads what has been saved, so the check does not rest on
    // the first one's memory.
    RiffManager again (temp / "library");
    ASSERT_EQ (again.getNumJams(), 3);
    EXPECT_EQ (again.getJam (2)->group, "Groove");
    EXPECT_EQ (rig.view->currentJamName(), "Reggae");
}

TEST_F (JamManagerAttachmentGui, TheTakeIsKeptBeforeALoadReplacesIt)
{
    const auto take = temp / "take.wav";
    ASSERT_TRUE (sourcestest::writeWav (take, sourcestest::sine (2, 24000, 220.0, 48000.0), 48000.0));

    // Blues has to be the loaded jam before the take arrives, because the take is saved to
    // whichever jam is loaded when the next load comes.
    panel->selectAndLoadJam (0);
    ASSERT_TRUE (rig.engine.loadPartFromFile (0, take, true));

    // Order matters within this call: Blues must be saved before Funk, which has no loops, empties
    // the part.
    panel->selectAndLoadJam (1);

    RiffManager again (temp / "library");
    EXPECT_TRUE (again.getJam (0)->hasA) << "Blues kept the take";
    EXPECT_TRUE (again.jamAudioFile ("Blues", 0).existsAsFile());
    EXPECT_EQ (panel->findLoadedJam(), 1);
    EXPECT_FALSE (rig.engine.partHasLoop (0)) << "Funk has no loops";
}

TEST_F (JamManagerAttachmentGui, DeletingAsksFirstAndGroupsChangeThroughTheViewsDialogs)
{
    rig.view->getSidebar().onGear();
    panel->selectJam (0);
    auto& controls = panel->getControls();

    // "New group...": a reserved name is refused, a free one moves the jam.
    controls.groupBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (answer (1, [] (juce::AlertWindow& d) { d.getTextEditor ("group")->setText ("ungrouped"); }));
    EXPECT_TRUE (answer (0)) << "the reserved-name alert";
    EXPECT_EQ (RiffManager (temp / "library").getJam (0)->group, "");

    controls.groupBox.setSelectedId (2, juce::sendNotificationSync);
    // The spaces around the name are trimmed before it is stored, shown and reported.
    EXPECT_TRUE (answer (1, [] (juce::AlertWindow& d) { d.getTextEditor ("group")->setText (" Rock "); }));
    EXPECT_EQ (RiffManager (temp / "library").getJam (0)->group, "Rock");
    EXPECT_EQ (controls.groupBox.getText(), "Rock");
    EXPECT_EQ (statusLine(), "Moved Blues to Rock");

    // Delete: Cancel keeps the jam, Delete removes it and its folder.
    const auto folder = library.jamFolder ("Blues");
    ASSERT_TRUE (folder.isDirectory());
    // triggerClick only posts the click, so messages are pumped before the confirmation can be
    // answered.
    controls.deleteButton.triggerClick();
    pump (30);
    EXPECT_TRUE (answer (0));
    EXPECT_EQ (RiffManager (temp / "library").getNumJams(), 2);

    controls.deleteButton.triggerClick();
    pump (30);
    EXPECT_TRUE (answer (1));
    RiffManager again (temp / "library");
    // Funk moves from index 1 to 0 once Blues is gone; an index kept from before a delete no
    // longer fits.
    ASSERT_EQ (again.getNumJams(), 1);
    EXPECT_EQ (again.getJamName (0), "Funk");
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (statusLine(), "Deleted Blues");
}
