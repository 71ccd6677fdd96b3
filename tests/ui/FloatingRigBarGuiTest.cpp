// The floating rig bar beside a main component: it mirrors the preset name and
// the scene buttons, lays them out as the main view's scene bar goes, forwards
// its clicks, and its close button hides it.

#include "app/ProfileStore.h"
#include "audio/PluginManager.h"
#include "support/TestSupport.h"
#include "ui/BareDisplay.h"
#include "ui/FloatingRigBar.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

using namespace testsupport;

// References to the bar's own buttons and drag area, so the tests read and click the real ones,
// not copies. Scene state travels one way: a test changes the main component, then calls refresh()
// on the bar, which copies texts, tooltips and visibility from it. Clicks on the bar go the other
// way and land in the main component. The tests therefore build the main component first and
// compare the two after each refresh.
class FloatingRigBarInspector
{
public:
    static juce::TextButton& preset (FloatingRigBar& bar)        { return bar.presetButton; }
    static juce::TextButton& scene (FloatingRigBar& bar, int i)  { return bar.sceneButtons[i]; }
    static juce::TextButton& close (FloatingRigBar& bar)         { return bar.closeButton; }
    static juce::Component& drag (FloatingRigBar& bar)           { return bar.dragArea; }
};

namespace
{
    using I = FloatingRigBarInspector;

    class FloatingRigBarGui : public LookAndFeelGuiTest
    {
    protected:
        void SetUp() override
        {
            LookAndFeelGuiTest::SetUp();
            // Created after the base set-up and dropped before the base tear-down, so the
            // component lives wholly inside the environment the base class prepares.
            main = std::make_unique<MainComponent> (engine, plugins, false);
        }

        void TearDown() override
        {
            main.reset();
            LookAndFeelGuiTest::TearDown();
        }

        // Changes only the main view. The bar still shows the old scenes until its own refresh()
        // is called.
        void nameScenes (const juce::StringArray& names)
        {
            main->getSceneEngine().liveSceneNames = names;
            main->refreshSceneBar();
        }

        // Static because the initialiser of plugins calls it while the fixture is still being
        // constructed.
        static PluginScanner::Options quietScanner()
        {
            PluginScanner::Options options;
            options.executable = appExecutable();
            options.log = [] (const juce::String&) {};
            return options;
        }

        // Declaration order matters: the main component is built from engine and plugins, so both
        // come before it and outlive it.
        AudioEngine engine { ProfileStore::getActiveProfileFolder() };
        PluginManager plugins { ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot(), quietScanner() };
        std::unique_ptr<MainComponent> main;
    };
}

TEST_F (FloatingRigBarGui, MirrorsTheMainViewAndLaysOutItsScenes)
{
    nameScenes ({ "VS", "CH", "SOL", "LD" });
    FloatingRigBar bar (*main);
    bar.refresh();

    EXPECT_EQ (bar.getWidth(), 420);
    EXPECT_EQ (bar.getHeight(), 54);
    EXPECT_EQ (I::preset (bar).getButtonText(), main->getPresets().getSelectedPresetName());
    EXPECT_EQ (I::drag (bar).getBounds(), juce::Rectangle<int> (9, 8, 18, 38));
    EXPECT_EQ (I::preset (bar).getBounds(), juce::Rectangle<int> (32, 8, 199, 38));
    // The margins add up to the fixed width: the close button ends at 389 + 22 = 411, which leaves
    // 9 px, the same as the left margin.
    EXPECT_EQ (I::close (bar).getBounds(), juce::Rectangle<int> (389, 14, 22, 26));

    // Scene buttons are 32 px wide at a 36 px pitch. The last ends at 349 + 32 = 381, 8 px before
    // the close button.
    const int xs[] = { 241, 277, 313, 349 };
    for (int i = 0; i < 4; ++i)
    {
        auto& b = I::scene (bar, i);
        auto& source = main->getSceneButton (i);
        EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (xs[i], 13, 32, 28)) << i;
        EXPECT_EQ (b.getButtonText(), source.getButtonText());
        EXPECT_EQ (b.getTooltip(), source.getTooltip());
        EXPECT_EQ (b.getProperties()["sceneActive"], source.getProperties()["sceneActive"]);
        EXPECT_TRUE (b.getProperties()["sceneBar"]);
    }

    // A scene the main view hides is hidden here; the rest close up to the right.
    nameScenes ({ "VS", "CH", "", "LD" });
    bar.refresh();
    EXPECT_FALSE (I::scene (bar, 2).isVisible());
    EXPECT_TRUE (I::scene (bar, 2).getBounds().isEmpty());
    EXPECT_EQ (I::scene (bar, 0).getX(), 277);
    EXPECT_EQ (I::scene (bar, 1).getX(), 313);
    EXPECT_EQ (I::scene (bar, 3).getX(), 349);
    // The preset button takes over the freed pitch: 199 + 36 = 235.
    EXPECT_EQ (I::preset (bar).getWidth(), 235);

    // A click switches the main view's scene, and the bar follows.
    I::scene (bar, 1).triggerClick();
    // triggerClick only posts a message, so the switch has to be waited for. The test makes no
    // refresh() call before the next two checks.
    ASSERT_TRUE (pumpUntil ([&] { return main->getActiveScene() == 1; }, 5000));
    EXPECT_TRUE (I::scene (bar, 1).getProperties()["sceneActive"]);
    EXPECT_FALSE (I::scene (bar, 0).getProperties()["sceneActive"]);

    // Without a preset the bar says so.
    main->getPresets().startEmptyRig();
    ASSERT_TRUE (pumpUntil ([&] { return main->getPresets().getSelectedPresetName().isEmpty(); }, 5000));
    bar.refresh();
    EXPECT_EQ (I::preset (bar).getButtonText(), "No preset");
}

TEST_F (FloatingRigBarGui, TheCloseButtonHidesItAndANewShowingKeepsItsPlace)
{
    FloatingRigBar bar (*main);
    bar.show();
    ASSERT_TRUE (bar.isOnDesktop());
    EXPECT_TRUE (bar.isVisible());
    EXPECT_FALSE (bar.getWantsKeyboardFocus());
    EXPECT_TRUE (bar.isAlwaysOnTop());

    const auto user = juce::Desktop::getInstance().getDisplays().getDisplayForRect (main->getScreenBounds())->userArea;
    // A first showing goes 24 px in from the top left of the display's user area.
    EXPECT_EQ (bar.getScreenPosition(), user.getTopLeft() + juce::Point<int> (24, 24));

    bar.setTopLeftPosition (300, 200);
    I::close (bar).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! bar.isVisible(); }, 5000));

    bar.show();
    EXPECT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getScreenPosition(), juce::Point<int> (300, 200));

    // Placed off the screen, a showing brings enough of it back.
    bar.setTopLeftPosition (user.getRight() - 10, user.getBottom() - 5);
    bar.show();
    // With a user area ending at x = 1920 the bar was put at 1910 and has to come back to 1840 or
    // less. Vertically its whole height of 54 px has to fit.
    EXPECT_LE (bar.getScreenX(), user.getRight() - 80);
    EXPECT_LE (bar.getScreenY(), user.getBottom() - 54);

    // Once the main component is gone, the bar hides.
    main.reset();
    bar.refresh();
    EXPECT_FALSE (bar.isVisible());
}
