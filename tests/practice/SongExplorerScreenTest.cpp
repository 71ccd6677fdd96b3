// The Song Explorer on the display as a player meets it: real clicks (through
// xdotool) open it from SONG EXPLORER and open a song's actions menu, and the
// screen is read back and written into the build folder for a person to look
// at.

#include "PracticeRig.h"
#include "journal/LearningPathsInspector.h"
#include "support/ScreenInput.h"
#include "look/Palette.h"
#include "ui/BareDisplay.h"

using namespace practicetest;
using testsupport::pump;
using testsupport::pumpUntil;

namespace
{
    class SongExplorerScreen : public LookAndFeelGuiTest
    {
    protected:
        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            LookAndFeelGuiTest::TearDown();
        }
    };

    bool near (juce::Colour a, juce::Colour b, int tolerance = 8)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    juce::Image shot (juce::Rectangle<int> area, const char* name)
    {
        const auto image = screeninput::capture (area);
        const auto folder = juce::File (TONMARR_FIXTURES_DIR).getParentDirectory().getChildFile ("screenshots");
        folder.createDirectory();
        juce::FileOutputStream out (folder.getChildFile (name));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    }
}

TEST_F (SongExplorerScreen, OpensFromItsButtonAndOffersEachSongsActions)
{
    PracticeRig rig;
    auto& view = rig.make();
    auto& in = rig.in();
    view.restoreSavedState();
    view.setOpaque (true);
    view.setBounds (40, 30, 1280, 860);
    view.addToDesktop (0);
    view.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return view.isShowing() && in.explorerButton().isShowing(); }, 20000));
    pump (300);

    ASSERT_TRUE (screeninput::click (in.explorerButton().getScreenBounds().getCentre()));
    auto& explorer = in.songExplorer();
    ASSERT_TRUE (pumpUntil ([&] { return explorer.isShowing(); }, 10000));

    LearningPathsInspector pane (explorer);
    auto* row = pane.row (0);
    ASSERT_NE (row, nullptr);
    const auto listOrigin = pane.list().getScreenPosition() - view.getScreenPosition();

    // The first riff's card in the panel colour brightened, the pane in the window colour.
    juce::Image image;
    ASSERT_TRUE (pumpUntil ([&]
    {
        image = screeninput::capture (view.getScreenBounds());
        return near (image.getPixelAt (listOrigin.x + 150, listOrigin.y + 12), Palette::panel.brighter (0.06f), 12);
    }, 20000));
    pump (300);
    image = shot (view.getScreenBounds(), "song-explorer-screen.png");
    const auto paneOrigin = explorer.getScreenPosition() - view.getScreenPosition();
    EXPECT_TRUE (near (image.getPixelAt (paneOrigin.x + 6, paneOrigin.y + 200), Palette::window));

    // "+" opens the song's actions beside it.
    ASSERT_TRUE (screeninput::click (row->actionsButton (0).getScreenBounds().getCentre()));
    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_TRUE (pumpUntil ([&] { return modal.getNumModalComponents() > 0 && modal.getModalComponent (0)->isShowing(); }, 10000));
    pump (400);
    shot (view.getScreenBounds(), "song-explorer-menu.png");
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return modal.getNumModalComponents() == 0; }, 10000));
}
