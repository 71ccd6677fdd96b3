// The Controls window under a window manager: a key learn started from a
// learn menu takes the next key typed on the keyboard, after the window
// manager has made the window the active one.

#include "app/ProfileStore.h"
#include "audio/PluginManager.h"
#include "controls/ControlsComponent.h"
#include "controls/ShortcutManager.h"
#include "support/Xdotool.h"
#include "ui/BareDisplay.h"
#include "ui/UtilityWindows.h"

using namespace testsupport;
using SM = ShortcutManager;

namespace
{
    class ControlsWindowWm : public WindowManagerGuiTest
    {
    protected:
        PluginScanner::Options quietScanner()
        {
            PluginScanner::Options options;
            options.executable = appExecutable();
            options.log = [] (const juce::String&) {};
            return options;
        }

        juce::AudioDeviceManager devices;
        PluginManager plugins { ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot(), quietScanner() };
        UtilityWindows windows { devices, plugins };
    };
}

TEST_F (ControlsWindowWm, AKeyLearnTakesTheNextKeyTyped)
{
    SM::resetToDefaults (true);
    windows.learnKeyForAction (SM::toggleTuner);
    auto* window = windows.get (UtilityWindows::controls);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (activated (*window, [&] { window->toFront (true); }));

    // Typed, not handed to the page: the window's focus must reach it.
    ASSERT_TRUE (xdotool::run ({ "key", "p" }));
    EXPECT_TRUE (pumpUntil ([] { return SM::actionForKey (juce::KeyPress ('p')) == SM::toggleTuner; }, 10000));
    EXPECT_TRUE (SM::getFile().loadFileAsString().contains ("action=\"toggleTuner\" key=\"P\""))
        << SM::getFile().loadFileAsString();
    SM::resetToDefaults (true);
}
