// The Song Explorer inside the Practice view: SONG EXPLORER opens it, a
// catalog song goes through its actions menu and the setlist chooser into
// setlists.xml, the pane shows where it went, and BACK closes it.

#include "PracticeRig.h"
#include "journal/LearningPathsInspector.h"
#include "tools/SetlistManager.h"
#include "ui/BareDisplay.h"

using namespace practicetest;
using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    class SongExplorerGui : public LookAndFeelGuiTest
    {
    protected:
        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            LookAndFeelGuiTest::TearDown();
        }
    };

    // Picks the first enabled item of the menu that opens next (once the
    // menu before it, if any, is gone) by its keys, as the player can.
    using MenuPointer = juce::Component::SafePointer<juce::Component>;

    bool chooseFirstMenuItem (MenuPointer& chosen, const MenuPointer& previous = {})
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        if (! pumpUntil ([&] { return previous == nullptr && modal.getNumModalComponents() > 0; }, 10000))
            return false;

        chosen = modal.getModalComponent (0);
        chosen->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        chosen->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        return true;
    }
}

TEST_F (SongExplorerGui, SendsACatalogSongToASetlist)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    const auto setlistsFile = rig.folder / "setlists.xml";
    SetlistManager setlists (setlistsFile);
    ASSERT_EQ (setlists.addSetlist ("Gig"), 0);
    view.setSetlistManager (&setlists);
    view.restoreSavedState();
    view.setBounds (0, 0, 1280, 860);

    in.explorerButton().triggerClick();
    auto& explorer = in.songExplorer();
    ASSERT_TRUE (pumpUntil ([&] { return explorer.isVisible(); }, 5000));
    LearningPathsInspector pane (explorer);
    ASSERT_GT (explorer.getWidth(), 600);

    // The first rhythm song of page 1, through "+" and "Add to a setlist", into Gig.
    const auto song = *explorer.songAt (1, 0);
    auto* row = pane.row (0);
    ASSERT_NE (row, nullptr);
    row->actionsButton (1).triggerClick();
    MenuPointer actionsMenu, setlistMenu;
    ASSERT_TRUE (chooseFirstMenuItem (actionsMenu));
    ASSERT_TRUE (chooseFirstMenuItem (setlistMenu, actionsMenu));

    ASSERT_TRUE (pumpUntil ([&] { return explorer.getStatusText() == "Added to Gig"; }, 5000));
    const auto xml = juce::XmlDocument::parse (setlistsFile);
    ASSERT_NE (xml, nullptr);
    const auto* gig = xml->getChildByAttribute ("name", "Gig");
    ASSERT_NE (gig, nullptr);
    const auto* entry = gig->getChildByName ("SONG");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getStringAttribute ("name"), song.title);
    EXPECT_EQ (entry->getStringAttribute ("band"), song.artist);
    EXPECT_EQ (entry->getStringAttribute ("catalogId"), song.id);

    // The practice song made for it keeps the catalog id.
    const auto* practiceSong = view.getLibrary().findSong (entry->getStringAttribute ("id"));
    ASSERT_NE (practiceSong, nullptr);
    EXPECT_EQ (practiceSong->catalogId, song.id);

    pane.backButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! explorer.isVisible(); }, 5000));
    view.setSetlistManager (nullptr);
}
