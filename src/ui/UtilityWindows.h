#pragma once

#include "ui/UtilityWindow.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <functional>
#include <memory>
#include "platform/Hook.h"

class ControlsComponent;
class MidiManager;
class PluginChain;
class PluginManager;
class PresetLibrary;
class SettingsComponent;

// The main component's secondary windows: Settings, Audio Settings, Plugins,
// MIDI Devices, Controls, Set Up Controller, Preset / Setlist Manager, About,
// Feedback and Welcome, one UtilityWindow of each kind. A window is created
// on its first opening, copies the main window's pin then, and lives until
// this object goes; closing it only hides it, so its content keeps its state.
// The Set Up Controller, Feedback and Welcome windows are built afresh as
// their openers say.
//
// The main component owns this and fills the hooks; its commands call the
// openers. The Settings panel's buttons that open windows are wired here.
// Windows whose content this version does not have yet open with an empty
// page of their size. Message thread only.
class UtilityWindows
{
public:
    enum Kind
    {
        settings, audioSettings, plugins, midiDevices, controls, controllerSetup,
        libraryManager, about, feedback, welcome, numKinds
    };

    // The form kinds of the Feedback window.
    static constexpr int generalFeedback = 3, crashFeedback = 4;

    UtilityWindows (juce::AudioDeviceManager&, PluginManager&);
    ~UtilityWindows();

    //==============================================================================
    // Whether the main window stays on top: windows created from now on do too.
    Hook<bool()> isMainWindowPinned;
    // The Welcome ended, by its buttons or its close button; and, after that,
    // its START PLAYING.
    Hook<void()> onWelcomeCompleted, onWelcomeFinished;
    // The input peak the Welcome's meter shows.
    Hook<float()> inputLevel;
    // The Settings panel once it is built, for the hooks that reach beyond
    // these windows, and the keys rig's state it shows at each showing.
    Hook<void (SettingsComponent&)> prepareSettings;
    Hook<bool()> isKeysRigEnabled;
    // The Preset / Setlist Manager's content (an empty page while unset), and
    // what it is told before each showing: the page asked for.
    Hook<std::unique_ptr<juce::Component>()> makeLibraryManager;
    Hook<void (juce::Component& content, bool setlistPage)> prepareLibraryManager;
    // The set-up description the feedback form offers to send.
    Hook<juce::String()> setupDetails;

    // What the Controls, MIDI Devices and Set Up Controller pages show and
    // change; without a MIDI manager the Controls page shows keys only and
    // the others open empty. The keys chain may be null.
    struct ControlServices
    {
        MidiManager* midi = nullptr;
        PresetLibrary* presets = nullptr;
        PluginChain* guitarChain = nullptr;
        PluginChain* keysChain = nullptr;
    };
    ControlServices controlServices;
    // A plug-in slot's MIDI routing was changed on the MIDI DEVICES page.
    Hook<void()> onMidiRoutingChanged;

    //==============================================================================
    // Each opens its window (created on first use), visible and in front
    // with the keyboard focus.
    void showAbout();
    void showAudioSettings();
    // A true startScan starts a scan of the plug-in folders once it shows.
    void showPluginsWindow (bool startScan);
    // The KEYBOARD & MIDI page, returned.
    ControlsComponent& showControlsWindow();
    // The page learning the key of an action 0-38; for other numbers it only
    // takes the keyboard focus.
    void learnKeyForAction (int action);
    // The page learning the MIDI control of an action 0-38; 39 opens the MIDI Devices window.
    void showControlsPage (int action);
    void showMidiDevices();
    // The footswitch wizard for a MIDI input, afresh: the device counts as
    // offered set-up from now on. Closed without DONE, the wizard goes.
    void showControllerSetup (const juce::String& deviceId, const juce::String& deviceName);
    // After the wizard's DONE: its window hides, the MIDI DEVICES page shows the roles it left.
    void finishControllerSetup();
    // The chains changed: the MIDI DEVICES page lists their slots again.
    void rebuildMidiDevices();
    // The Preset Manager, or with setlistPage the Setlist Manager.
    UtilityWindow& showLibraryManager (bool setlistPage);
    // A visible Settings window hides; a hidden one shows inside the display.
    void toggleSettingsWindow();
    // The general form comes to the front while it shows, keeping what was
    // typed; any other call replaces the form.
    void showFeedback (int formKind);
    void showWelcome();

    // The window of a kind, or null while there is none.
    UtilityWindow* get (Kind kind) const noexcept;
    bool isShowing (Kind kind) const;

    // The main window's pin applies to every window but About, Feedback and Welcome.
    void setPinned (bool pinned);

private:
    // The window of the kind, created with this content (which it resizes to
    // fit) when there is none, centred at the content's size and pinned.
    UtilityWindow& ensure (Kind, const juce::String& title, const std::function<std::unique_ptr<juce::Component>()>& makeContent);
    // Replaces any window of the kind.
    UtilityWindow& replace (Kind, const juce::String& title, std::unique_ptr<juce::Component> content);
    static void bringToFront (UtilityWindow&);
    // Deleted on the next message loop pass: the window may be running the call that asked.
    void removeLater (Kind);
    void fitSettingsIntoDisplay (UtilityWindow&, int contentHeight);
    std::unique_ptr<juce::Component> makeSettings();
    // The Welcome is done: its window goes on the next message loop pass.
    void endWelcome (bool finished);

    juce::AudioDeviceManager& deviceManager;
    PluginManager& pluginManager;
    std::unique_ptr<UtilityWindow> windows[numKinds];
    int feedbackKind = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (UtilityWindows)
};
