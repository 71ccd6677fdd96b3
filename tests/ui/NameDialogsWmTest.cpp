// The name dialogs of the real main window under the window manager, typed
// into as a player does: the keys come at once after the dialog opens,
// before the window manager has mapped and focused it, with no click into
// the field. Every key reaches the field and none the main window's own
// shortcuts (the digits switch scenes, L loops the recorder).

#include "app/UiSettings.h"
#include "rig/Preset.h"
#include "rig/PresetLibrary.h"
#include "support/Xdotool.h"
#include "ui/BareDisplay.h"
#include "ui/MainComponent.h"
#include "ui/MainWindow.h"
#include "ui/SceneHarness.h"

using namespace testsupport;

namespace
{
    class NameDialogsWm : public WindowManagerGuiTest
    {
    protected:
        void SetUp() override
        {
            WindowManagerGuiTest::SetUp();
            if (IsSkipped())
                return;

            // Nothing but the main window: no welcome to take the keys.
            UiSettings::setWelcomeCompleted (true);
            UiSettings::setScale (1.0f);
            main = std::make_unique<MainWindow>();
            main->beginStartup ({});
            ASSERT_TRUE (pumpUntil ([&] { return main->isVisible() && ! content().isDeferredStartPending(); }, 60000));
            shown (*main);
        }

        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            scenetest::closeAlerts();
            main.reset();
            WindowManagerGuiTest::TearDown();
        }

        MainComponent& content()   { return *main->getMainComponent(); }

        // Types the text and Return into whatever has the keyboard now.
        static void typeAndConfirm (const juce::String& text)
        {
            ASSERT_TRUE (xdotool::run ({ "type", "--delay", "30", text }));
            ASSERT_TRUE (xdotool::run ({ "key", "Return" }));
        }

        // The main window active again, so the next dialog opens over it as the first did.
        void backToMainWindow()
        {
            ASSERT_TRUE (activated (*main, [this] { main->toFront (true); }));
        }

        std::unique_ptr<MainWindow> main;
    };

    juce::String sceneName (int scene)
    {
        PresetLibrary stored (scenetest::profile());
        return stored.getSceneName (stored.indexOfPreset ("Song"), scene);
    }
}

TEST_F (NameDialogsWm, RenameSceneTakesTheNameTypedAtOnceAfterTheMenu)
{
    Preset song;
    song.name = "Song";
    song.sceneNames = { "A", "B", "", "" };
    const auto index = content().getPresetLibrary().savePreset (song);
    ASSERT_GE (index, 0);
    content().getPresets().loadPreset (index);
    pump (300);

    auto& sceneA = SceneCommandsInspector::sceneButton (content(), 0);
    ASSERT_TRUE (sceneA.isShowing());

    for (int run = 0; run < 20; ++run)
    {
        SCOPED_TRACE ("run " + juce::String (run + 1));
        backToMainWindow();

        // Right-click A, and "Rename scene..." from its menu by the keys.
        const auto centre = sceneA.getScreenBounds().getCentre();
        ASSERT_TRUE (xdotool::run ({ "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "3" }));
        ASSERT_TRUE (pumpUntil ([] { return scenetest::numModals() > 0; }, 10000));
        pump (150);
        ASSERT_TRUE (xdotool::run ({ "key", "Down", "Return" }));
        ASSERT_TRUE (pumpUntil ([] { return scenetest::topAlert() != nullptr; }, 10000));
        ASSERT_EQ (scenetest::topAlert()->getName(), "Rename Scene");

        // At once, or a moment later while the window is still coming up.
        pump (run % 4 * 60);
        const auto name = "L" + juce::String (run % 10) + juce::String::charToString ((juce::juce_wchar) ('a' + run));
        typeAndConfirm (name);

        ASSERT_TRUE (pumpUntil ([&] { return scenetest::topAlert() == nullptr && sceneName (0) == name; }, 10000))
            << "scene A is named \"" << sceneName (0) << "\", typed \"" << name << "\"";
    }

    // None of the keys reached the main window.
    EXPECT_EQ (content().getSceneEngine().activeScene, 0);
    EXPECT_FALSE (main->getAudioEngine().getRecorder().isLoopPlayback());
}

TEST_F (NameDialogsWm, SaveAsNewPresetTakesTheNameTypedAtOnce)
{
    for (int run = 0; run < 20; ++run)
    {
        SCOPED_TRACE ("run " + juce::String (run + 1));
        backToMainWindow();

        content().getPresets().showNewPresetDialog (false, false);
        ASSERT_NE (scenetest::topAlert(), nullptr);
        ASSERT_EQ (scenetest::topAlert()->getName(), "Save As New Preset");

        pump (run % 4 * 60);
        const auto name = "Loop " + juce::String (run + 1);
        typeAndConfirm (name);

        // Saved under that name, and the rig's preset now.
        ASSERT_TRUE (pumpUntil ([&]
        {
            return scenetest::topAlert() == nullptr && ! content().getPresets().isPresetWriteRunning()
                && content().getPresets().getSelectedPresetName() == name;
        }, 10000)) << "typed \"" << name << "\", the preset is \"" << content().getPresets().getSelectedPresetName() << "\"";
        EXPECT_GE (content().getPresetLibrary().indexOfPreset (name), 0);
    }

    EXPECT_FALSE (main->getAudioEngine().getRecorder().isLoopPlayback());
}
