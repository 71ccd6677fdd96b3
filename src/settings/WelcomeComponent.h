#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <memory>
#include "platform/Hook.h"

class PluginManager;

// Whether the Welcome shows at start: always until it was completed once,
// then only when the player asked for it.
bool shouldShowWelcome();
void markWelcomeCompleted();

// The first-run guide in four steps: the three modes, the audio interface
// with a live input meter, a scan of the VST3 folders, and pointers to the
// user guide and the web site. The scan goes through the plug-in manager's
// scanner, which reads each plug-in file in a child process; it runs on a
// worker thread of its own so the window stays responsive, and the 20 Hz
// timer shows its progress. Message thread only, but for the scan.
class WelcomeComponent : public juce::Component,
                         private juce::ChangeListener,
                         private juce::Timer
{
public:
    WelcomeComponent (juce::AudioDeviceManager&, PluginManager&, std::function<float()> inputLevel);
    ~WelcomeComponent() override;

    // Hooks the owner sets: the Audio Settings and Plugins windows, START
    // PLAYING on the last step, SKIP SETUP on the first.
    Hook<void()> onAudioSettings, onPluginManager, onFinish, onSkip;

    void goToStep (int step);
    int getStep() const noexcept                      { return step; }

    void scanForPlugins();
    // Starts a scan of these folders; nothing while one runs.
    void startScan (const juce::FileSearchPath& folders);
    bool isScanning() const noexcept                  { return scanJob != nullptr; }

    void paint (juce::Graphics&) override;
    void resized() override;

    class ModeCard : public juce::Component
    {
    public:
        ModeCard (const juce::String& kind, const juce::String& title, const juce::String& description);
        void paint (juce::Graphics&) override;
        const juce::String kind, title, description;
    };

private:
    friend class WelcomeComponentInspector;
    class ScanJob;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    // The last step's note says why the guide or the web site did not open.
    void showClosingFailure (const juce::String& text);

    void refreshAudio();
    void applyDriverType();
    void applyDevices();
    void applyChannels();
    void openDriverPanel();
    void onScanFinished();
    void refreshScan();
    bool hasSeparateInputsAndOutputs() const;
    juce::Array<juce::Component*> audioChildren();

    juce::AudioDeviceManager& deviceManager;
    PluginManager& pluginManager;
    std::function<float()> inputLevel;
    int step = 0;

    // The audio step.
    juce::String statusText;
    bool audioOk = false, signalSeen = false, updating = false;
    float shownLevel = 0.0f;
    juce::Rectangle<int> statusRow, meterArea;

    // The scan.
    std::unique_ptr<ScanJob> scanJob;
    bool scanned = false;
    juce::String currentFile;
    juce::StringArray failedFiles, blacklistBefore;
    double progress = 0.0;
    juce::Rectangle<int> progressArea;

    ModeCard playCard, practiceCard, jamCard;

    juce::Label title, subtitle;
    juce::TextButton backButton { "BACK" }, skipButton { "SKIP SETUP" }, continueButton { "CONTINUE" };
    juce::Label driverCaption, deviceCaption, outputDeviceCaption, inputCaption, outputCaption, driverHint;
    juce::ComboBox driverBox, deviceBox, outputDeviceBox, inputBox, outputBox;
    juce::TextButton audioSettingsButton { "AUDIO SETTINGS..." }, driverPanelButton { "DRIVER PANEL..." };
    juce::TextButton scanButton { "SCAN FOR PLUGINS" }, pluginManagerButton { "PLUGIN MANAGER..." };
    juce::Label scanStatus, scanDetail;
    juce::TextButton userGuideButton { "USER GUIDE" }, websiteButton { "TONMARR WEBSITE" };
    juce::ToggleButton startupSwitch;
    juce::Label startupLabel, closingNote;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeComponent)
};
