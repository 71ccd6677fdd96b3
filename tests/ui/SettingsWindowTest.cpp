// The Settings window as the main component opens it: each button opens its
// window, the KEYS RIG switch shows or hides the KEYS tab and starts or
// stops the keys chain at once, a rig with keys loaded later plays them
// while the player has not chosen, the ENGINE LOAD reads the JACK device
// while audio runs, and a fresh profile sees the Welcome once.

#include "SceneHarness.h"
#include "app/UiSettings.h"
#include "settings/SettingsComponent.h"
#include "settings/WelcomeComponent.h"
#include "practice/PracticeComponent.h"

using namespace scenetest;

class SettingsComponentInspector
{
public:
    static juce::Label& loadDetail (SettingsComponent& p)   { return p.loadDetail; }
    static double engineLoad (SettingsComponent& p)         { return p.engineLoad; }
    static juce::TextButton& keysRig (SettingsComponent& p) { return p.keysRigButton; }

    static juce::Button* button (SettingsComponent& p, const juce::String& text)
    {
        for (auto* child : p.content.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }
};

namespace
{
    using In = SettingsComponentInspector;

    SettingsComponent& openSettings (MainComponent& m)
    {
        auto& windows = m.getWindows();
        if (! windows.isShowing (UtilityWindows::settings))
            windows.toggleSettingsWindow();

        auto* panel = dynamic_cast<SettingsComponent*> (windows.get (UtilityWindows::settings)->getContentComponent());
        EXPECT_NE (panel, nullptr);
        return *panel;
    }

    void click (SettingsComponent& panel, const juce::String& text)
    {
        auto* button = In::button (panel, text);
        ASSERT_NE (button, nullptr) << text;
        button->triggerClick();
        pump (30);
    }
}

TEST (SettingsWindowGui, EachButtonOpensItsWindow)
{
    prepareBareDisplay();
    Rig rig;
    auto& m = *rig;
    auto& windows = m.getWindows();
    auto& panel = openSettings (m);
    EXPECT_EQ (panel.getWidth(), 480);

    const std::pair<const char*, UtilityWindows::Kind> rows[] = {
        { "AUDIO SETTINGS", UtilityWindows::audioSettings }, { "KEYBOARD & MIDI", UtilityWindows::controls },
        { "MIDI DEVICES", UtilityWindows::midiDevices }, { "PLUGINS", UtilityWindows::plugins },
        { "PRESETS", UtilityWindows::libraryManager }, { "ABOUT TONMARR", UtilityWindows::about },
        { "SEND FEEDBACK", UtilityWindows::feedback }, { "GETTING STARTED", UtilityWindows::welcome },
    };

    for (auto& [text, kind] : rows)
    {
        click (panel, text);
        EXPECT_TRUE (pumpUntil ([&, kind = kind] { return windows.isShowing (kind); }, 5000)) << text;
    }

    EXPECT_EQ (windows.get (UtilityWindows::about)->getName(), "About Tonmarr");
    EXPECT_EQ (windows.get (UtilityWindows::welcome)->getName(), "Welcome to Tonmarr");
    click (panel, "SETLISTS");
    EXPECT_EQ (windows.get (UtilityWindows::libraryManager)->getName(), "Setlist Manager");

    click (panel, "JAM");
    EXPECT_EQ (m.getMode(), MainViewModes::jam);

    // PRACTICE is the Practice Manager: the Practice window with its song editor.
    click (panel, "PRACTICE");
    auto* practice = m.getPracticeHost().getPracticeComponent();
    ASSERT_NE (practice, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return m.getDetachedWindows().isShowing (DetachedWindows::practice); }, 5000));
    EXPECT_TRUE (practice->isManagerVisible());

    // F5 in the panel hides the window.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    EXPECT_FALSE (windows.isShowing (UtilityWindows::settings));
    pump (50);
}

TEST (SettingsWindowGui, TheKeysRigSwitchShowsTheKeysTabAndRunsTheKeysChainAtOnce)
{
    prepareBareDisplay();
    Rig rig;
    auto& m = *rig;

    // Loaded after the start into a rig without keys: the keys rig follows while the player has not chosen.
    EXPECT_FALSE (m.getChainPanel().isKeysRigEnabled());
    rig.addPreset (gainPreset ("With keys", {}, { 1.0f }, true));
    m.getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());
    ASSERT_EQ (rig.engine.getKeysChain().getNumSlots(), 1);
    EXPECT_TRUE (m.getChainPanel().isKeysRigEnabled());
    EXPECT_TRUE (pumpUntil ([&] { return rig.engine.isKeysEnabled(); }, 5000));

    auto& panel = openSettings (m);
    auto& toggle = In::keysRig (panel);
    EXPECT_EQ (toggle.getButtonText(), "KEYS RIG: ON");

    click (panel, "KEYS RIG: ON");
    EXPECT_EQ (toggle.getButtonText(), "KEYS RIG: OFF");
    EXPECT_FALSE (m.getChainPanel().isKeysRigEnabled());
    EXPECT_FALSE (rig.engine.isKeysEnabled());
    EXPECT_EQ (m.getChainPanel().getShownChain(), 0);
    EXPECT_FALSE (UiSettings::getKeysRigEnabled (true));

    // The player's choice stands for the next rig with keys.
    m.getPresets().loadPreset (0);
    ASSERT_TRUE (rig.settle());
    EXPECT_FALSE (m.getChainPanel().isKeysRigEnabled());

    click (panel, "KEYS RIG: OFF");
    EXPECT_EQ (toggle.getButtonText(), "KEYS RIG: ON");
    EXPECT_TRUE (m.getChainPanel().isKeysRigEnabled());
    EXPECT_TRUE (rig.engine.isKeysEnabled());
    EXPECT_TRUE (UiSettings::getKeysRigEnabled (false));

    // Shown again, the switch tells the rig's state.
    m.getWindows().toggleSettingsWindow();
    UiSettings::setKeysRigEnabled (false);
    m.applyKeysRigEnabled();
    m.getWindows().toggleSettingsWindow();
    EXPECT_EQ (toggle.getButtonText(), "KEYS RIG: OFF");
    UiSettings::setKeysRigEnabled (true);
}

TEST (SettingsWindowGui, AFreshProfileSeesTheWelcomeOnce)
{
    prepareBareDisplay();
    Rig rig;   // starts without ui_settings.xml
    auto& m = *rig;
    auto& windows = m.getWindows();
    ASSERT_TRUE (shouldShowWelcome());

    m.showStartupPrompts();
    ASSERT_TRUE (windows.isShowing (UtilityWindows::welcome));
    auto* welcome = dynamic_cast<WelcomeComponent*> (windows.get (UtilityWindows::welcome)->getContentComponent());
    ASSERT_NE (welcome, nullptr);

    // Through to START PLAYING: done, back in PLAY.
    m.setMode (MainViewModes::practice);
    welcome->goToStep (3);
    welcome->onFinish();
    EXPECT_TRUE (pumpUntil ([&] { return windows.get (UtilityWindows::welcome) == nullptr; }, 5000));
    EXPECT_EQ (m.getMode(), MainViewModes::play);
    EXPECT_TRUE (UiSettings::getWelcomeCompleted());

    // The next start does not show it.
    m.showStartupPrompts();
    pump (50);
    EXPECT_FALSE (windows.isShowing (UtilityWindows::welcome));
}

TEST (SettingsWindowAudio, TheEngineLoadReadsTheRunningDevice)
{
    prepareBareDisplay();
    Rig rig;
    auto& m = *rig;
    rig.engine.start();
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.isRunning(); }, 10000)) << rig.engine.getLastDeviceError();

    auto& panel = openSettings (m);
    auto& detail = In::loadDetail (panel);

    // The timer reads the device every 500 ms while audio runs.
    ASSERT_TRUE (pumpUntil ([&] { return detail.getText().contains ("\nJACK | "); }, 10000)) << detail.getText();
    EXPECT_TRUE (detail.getText().contains (" @ 48.0 kHz")) << detail.getText();
    EXPECT_TRUE (detail.getText().contains ("callback overruns ")) << detail.getText();
    const auto first = detail.getText();
    EXPECT_TRUE (pumpUntil ([&] { return In::engineLoad (panel) > 0.0 && detail.getText() != first; }, 20000))
        << detail.getText();
}
