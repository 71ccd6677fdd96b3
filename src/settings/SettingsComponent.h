#pragma once

#include "app/MediaFolderMover.h"
#include "platform/Launcher.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include "platform/Hook.h"

// The content of the Settings window: one scrolling column of sections
// (AUDIO with the live ENGINE LOAD, RIG & CONTROLS, MANAGERS, FILES & BACKUP,
// HELP & FEEDBACK and TONMARR) whose buttons open other windows through the
// hooks the owner installs, or run the panel's own file actions: backup and
// restore of the profile, opening and moving the media folder, and the
// problem report. The panel holds no application state of its own beyond its
// controls; every action reports on its one-line status. Message thread only.
class SettingsComponent : public juce::Component,
                          private juce::Timer
{
public:
    // What the engine-load source reports of the audio device.
    struct AudioPerformanceInfo
    {
        double cpuLoad = 0.0;        // share of each buffer's time spent processing
        double sampleRate = 0.0;     // 0 with no open device
        int bufferSize = 0;
        int roundTripSamples = 0;    // input plus output latency
        int driverXRuns = -1;        // -1 when the driver cannot tell
        int callbackOverruns = 0;
        juce::String deviceName, deviceTypeName;
    };

    SettingsComponent();
    ~SettingsComponent() override;

    //==============================================================================
    // Hooks, each called only when set.
    Hook<void()> onAudioSettings, onKeyboardAndMidi, onMidiDevices, onPresetManager, onSetlistManager,
        onPluginManager, onJamManager, onPracticeManager, onAbout, onSendFeedback, onCheckForUpdates,
        onGettingStarted;
    // Before a backup, a restore and a media move: every store written.
    Hook<void()> onSaveAll;
    // After a successful restore: everything from the profile read again.
    Hook<void()> onProfileRestored;
    Hook<void()> onSettingsShortcut;
    Hook<void (bool enabled)> onKeysRigChanged;
    // Why the media folder can't change now, or empty text.
    Hook<juce::String()> getMediaChangeBlocker;
    Hook<void (const juce::File& oldRoot, const juce::File& newRoot)> onMediaFolderChanged;

    //==============================================================================
    int getHeightForWidth();
    void setAudioPerformanceSource (std::function<AudioPerformanceInfo()> source);
    void setKeysRigEnabled (bool enabled);
    void setUpdateStatus (const juce::String& text, bool busy);

    // The layout for a width; returns the content's height.
    int layoutContent (int width);

    //==============================================================================
    // File actions. The choosers' results go to the steps after them, which
    // tests call directly.
    void chooseBackupFile();
    void backupTo (const juce::File& target);
    void chooseRestoreFile();
    void confirmRestore (const juce::File& zip);
    void restoreFrom (const juce::File& zip);
    void chooseMediaFolder();
    void confirmMediaFolderChange (const juce::File& newRoot);
    void moveMediaFolder (const juce::File& oldRoot, const juce::File& newRoot);
    void showReportProblem();
    void refreshMediaFolderLabel();
    void refreshStatus();

    // What a finished media move comes to: storage.xml written (or not) and
    // the copies cleaned up; returns whether the new root was saved.
    static bool completeMediaMove (const juce::File& oldRoot, const juce::File& newRoot, MediaFolderMover::Result& result);
    // The status line after a media move, and whether it is an error.
    static juce::String describeMediaMove (const MediaFolderMover::Result& result, bool saved, bool& isError);

    void setStatus (const juce::String& text, bool isError);
    juce::String getStatusText() const                  { return statusLabel.getText(); }
    bool isStatusError() const;

    //==============================================================================
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    friend class SettingsComponentInspector;

    void timerCallback() override;
    void buildControls();
    void refreshKeysRigCaption();
    void refreshAutoCaption();
    void openUserGuide();
    // Hands something to the desktop; when no program takes it, the status
    // line says so in red with what to do instead.
    void openOnDesktop (const Launcher::OpenCall& open, const juce::String& failure);

    class Content : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
        juce::Rectangle<int> loadBox;
    };

    // The update row.
    juce::Label updatesLabel;
    juce::TextButton checkNowButton { "CHECK NOW" }, autoButton { "AUTO: ON" };

    // AUDIO.
    juce::Label audioHeading, loadCaption;
    juce::TextButton audioSettingsButton { "AUDIO SETTINGS" };
    double engineLoad = 0.0;
    juce::ProgressBar loadBar { engineLoad };
    juce::Label loadValue, loadDetail;
    std::function<AudioPerformanceInfo()> performanceSource;
    double loadHistory[20] = {};
    int loadHistoryIndex = 0, loadHistoryCount = 0;

    // RIG & CONTROLS.
    juce::Label rigHeading;
    juce::TextButton keysRigButton { "KEYS RIG: OFF" }, keyboardMidiButton { "KEYBOARD & MIDI" },
        midiDevicesButton { "MIDI DEVICES" };

    // MANAGERS.
    juce::Label managersHeading;
    juce::TextButton presetsButton { "PRESETS" }, setlistsButton { "SETLISTS" }, pluginsButton { "PLUGINS" },
        jamButton { "JAM" }, practiceButton { "PRACTICE" };

    // FILES & BACKUP.
    juce::Label filesHeading, mediaFolderLabel;
    juce::TextButton openMediaButton { "OPEN" }, changeMediaButton { "CHANGE..." };

    juce::Label helpHeading, productHeading;
    juce::TextButton backupButton { "BACKUP" }, restoreButton { "RESTORE" }, openBackupsButton { "OPEN FOLDER" },
        reportButton { "REPORT A PROBLEM" }, feedbackButton { "SEND FEEDBACK" }, aboutButton { "ABOUT TONMARR" },
        gettingStartedButton { "GETTING STARTED" }, userGuideButton { "USER GUIDE" };

    juce::Label statusLabel;

    Content content;
    juce::Viewport viewport;

    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
