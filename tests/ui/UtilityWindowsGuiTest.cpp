// The secondary windows: each opens once from its command, comes back as the
// same window with its content when opened again, hides when closed, copies
// the main window's pin and follows it later (but for About, Feedback and
// Welcome); Settings toggles and comes back inside the display; the Feedback
// and Welcome windows are rebuilt as their openers say; under a window
// manager, the Controls window takes the key typed after a learn menu.

#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "controls/ShortcutManager.h"
#include "audio/PluginManager.h"
#include "platform/WindowManager.h"
#include "support/TestSupport.h"
#include "support/Xdotool.h"
#include "ui/BareDisplay.h"
#include "ui/MainComponent.h"
#include "ui/UtilityWindows.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // The windows with their services, as the main component holds them.
    struct WindowsRig
    {
        static PluginScanner::Options quietScanner()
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

    class UtilityWindowsGui : public LookAndFeelGuiTest
    {
    protected:
        WindowsRig rig;
        UtilityWindows& windows = rig.windows;
    };

    class UtilityWindowsWm : public WindowManagerGuiTest
    {
    protected:
        WindowsRig rig;
        UtilityWindows& windows = rig.windows;
    };

    juce::Button* findButton (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && child->getComponentID() == id)
                return b;

            if (auto* found = findButton (*child, id))
                return found;
        }

        return nullptr;
    }

    struct Opener
    {
        UtilityWindows::Kind kind;
        const char* title;
        int width, height;      // of the content; 0 where the content decides
        std::function<void (UtilityWindows&)> open;
    };
}

TEST_F (UtilityWindowsGui, EachWindowOpensOnceHidesWhenClosedAndKeepsItsContent)
{
    const Opener openers[] = {
        { UtilityWindows::about, "About Tonmarr", 520, 560, [] (UtilityWindows& w) { w.showAbout(); } },
        { UtilityWindows::audioSettings, "Audio Settings", 500, 0, [] (UtilityWindows& w) { w.showAudioSettings(); } },
        { UtilityWindows::plugins, "Plugins", 600, 540, [] (UtilityWindows& w) { w.showPluginsWindow (false); } },
        { UtilityWindows::controls, "Controls", 620, 720, [] (UtilityWindows& w) { w.showControlsWindow(); } },
        { UtilityWindows::midiDevices, "MIDI Devices", 640, 580, [] (UtilityWindows& w) { w.showMidiDevices(); } },
        { UtilityWindows::libraryManager, "Preset Manager", 680, 560, [] (UtilityWindows& w) { w.showLibraryManager (false); } },
        { UtilityWindows::settings, "Settings", 480, 0, [] (UtilityWindows& w) { w.toggleSettingsWindow(); } },
    };

    for (auto& o : openers)
    {
        SCOPED_TRACE (o.title);
        ASSERT_EQ (windows.get (o.kind), nullptr);
        o.open (windows);
        auto* window = windows.get (o.kind);
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isVisible());
        EXPECT_EQ (window->getName(), o.title);
        auto* content = window->getContentComponent();
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getWidth(), o.width);
        if (o.height > 0)
            EXPECT_EQ (content->getHeight(), o.height);

        // What the content holds stays with it.
        content->getProperties().set ("typed", "half a page");

        window->closeButtonPressed();
        EXPECT_FALSE (window->isVisible());
        o.open (windows);
        EXPECT_EQ (windows.get (o.kind), window);
        EXPECT_EQ (window->getContentComponent(), content);
        EXPECT_EQ (content->getProperties()["typed"].toString(), "half a page");
        EXPECT_TRUE (window->isVisible());
    }

    // The library manager's one window is titled by its page, which its content hears of.
    bool setlistPage = false;
    windows.prepareLibraryManager = [&] (juce::Component&, bool page) { setlistPage = page; };
    EXPECT_EQ (windows.showLibraryManager (true).getName(), "Setlist Manager");
    EXPECT_TRUE (setlistPage);
    EXPECT_EQ (windows.showLibraryManager (false).getName(), "Preset Manager");
    EXPECT_FALSE (setlistPage);
}

TEST_F (UtilityWindowsGui, SettingsTogglesAndComesBackInsideTheDisplay)
{
    windows.toggleSettingsWindow();
    auto* window = windows.get (UtilityWindows::settings);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->isVisible());
    const auto size = window->getLocalBounds();

    // A second toggle hides it and moves nothing.
    const auto user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    window->setTopLeftPosition (user.getRight() - 100, user.getBottom() - 50);
    windows.toggleSettingsWindow();
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (window->getPosition(), juce::Point<int> (user.getRight() - 100, user.getBottom() - 50));

    // Shown again, it is inside the user area at its size.
    windows.toggleSettingsWindow();
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (user.contains (window->getBounds())) << window->getBounds().toString() << " in " << user.toString();
    EXPECT_EQ (window->getLocalBounds(), size);
}

TEST_F (UtilityWindowsGui, NewWindowsCopyThePinAndFollowItButAboutFeedbackAndWelcome)
{
    windows.isMainWindowPinned = [] { return true; };
    windows.showPluginsWindow (false);
    windows.showAbout();
    EXPECT_TRUE (WindowManager::isAlwaysOnTop (*windows.get (UtilityWindows::plugins)));
    EXPECT_FALSE (WindowManager::isAlwaysOnTop (*windows.get (UtilityWindows::about)));

    windows.setPinned (false);
    EXPECT_FALSE (WindowManager::isAlwaysOnTop (*windows.get (UtilityWindows::plugins)));
    windows.showMidiDevices();
    windows.setPinned (true);
    EXPECT_TRUE (WindowManager::isAlwaysOnTop (*windows.get (UtilityWindows::plugins)));
    EXPECT_TRUE (WindowManager::isAlwaysOnTop (*windows.get (UtilityWindows::midiDevices)));
    EXPECT_FALSE (WindowManager::isAlwaysOnTop (*windows.get (UtilityWindows::about)));
}

TEST_F (UtilityWindowsGui, FeedbackAndWelcomeAreRebuiltAsTheirOpenersSay)
{
    // The general form showing is kept; any other request replaces it.
    windows.showFeedback (UtilityWindows::generalFeedback);
    juce::Component::SafePointer<UtilityWindow> general (windows.get (UtilityWindows::feedback));
    ASSERT_NE (general, nullptr);
    windows.showFeedback (UtilityWindows::generalFeedback);
    EXPECT_EQ (windows.get (UtilityWindows::feedback), general.getComponent());
    windows.showFeedback (UtilityWindows::crashFeedback);
    EXPECT_EQ (general, nullptr);
    ASSERT_NE (windows.get (UtilityWindows::feedback), nullptr);
    EXPECT_TRUE (windows.get (UtilityWindows::feedback)->isVisible());

    // Closing the Welcome by its title bar completes it and lets the next
    // showing build a fresh one.
    int completed = 0;
    windows.onWelcomeCompleted = [&] { ++completed; };
    windows.showWelcome();
    juce::Component::SafePointer<UtilityWindow> welcome (windows.get (UtilityWindows::welcome));
    ASSERT_NE (welcome, nullptr);
    EXPECT_EQ (welcome->getName(), "Welcome to Tonmarr");
    windows.showWelcome();
    EXPECT_EQ (windows.get (UtilityWindows::welcome), welcome.getComponent());

    welcome->closeButtonPressed();
    EXPECT_EQ (completed, 1);
    ASSERT_TRUE (pumpUntil ([&] { return welcome == nullptr; }, 5000));
    EXPECT_EQ (windows.get (UtilityWindows::welcome), nullptr);
    windows.showWelcome();
    ASSERT_NE (windows.get (UtilityWindows::welcome), nullptr);
    EXPECT_TRUE (windows.get (UtilityWindows::welcome)->isVisible());
}

TEST_F (UtilityWindowsGui, TheHeadersSettingsButtonAndStatusBannerOpenTheirWindows)
{
    AudioEngine engine { ProfileStore::getActiveProfileFolder() };
    auto component = std::make_unique<MainComponent> (engine, rig.plugins, false);
    component->setVisible (true);
    component->addToDesktop (0);
    pump (50);

    auto& mainWindows = component->getWindows();
    auto* settingsButton = findButton (*component, "toolSettings");
    auto* banner = findButton (*component, "statusDeviceLink");
    ASSERT_NE (settingsButton, nullptr);
    ASSERT_NE (banner, nullptr);

    settingsButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return mainWindows.isShowing (UtilityWindows::settings); }, 5000));
    settingsButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! mainWindows.isShowing (UtilityWindows::settings); }, 5000));

    banner->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return mainWindows.isShowing (UtilityWindows::audioSettings); }, 5000));
    EXPECT_EQ (mainWindows.get (UtilityWindows::audioSettings)->getName(), "Audio Settings");

    component.reset();
    pump (20);
}

TEST_F (UtilityWindowsWm, AKeyLearnInTheControlsWindowTakesTheNextKeyTyped)
{
    using SM = ShortcutManager;
    SM::resetToDefaults (true);
    windows.learnKeyForAction (SM::toggleTuner);
    auto* window = windows.get (UtilityWindows::controls);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (activated (*window, [&] { window->toFront (true); }));

    // Typed on the keyboard, after the window manager made the window active:
    // the window's focus must reach the page.
    ASSERT_TRUE (xdotool::run ({ "key", "p" }));
    EXPECT_TRUE (pumpUntil ([] { return SM::actionForKey (juce::KeyPress ('p')) == SM::toggleTuner; }, 10000));
    EXPECT_TRUE (SM::getFile().loadFileAsString().contains ("action=\"toggleTuner\" key=\"P\""))
        << SM::getFile().loadFileAsString();
    SM::resetToDefaults (true);
}
