#pragma once

#include <juce_core/juce_core.h>
#include <functional>

#include "rig/RigContext.h"
#include "platform/Hook.h"

class OutputMutePolicy;
class PresetController;
class RigSession;

// The main component's start-up, from the session restore to the end of
// start-up, and the audio interface afterwards. It restores the last session
// (or starts empty after a restore that crashed, enters safe mode with
// nothing loaded, or loads the first preset when there is no session), keeps
// the restore marker while the plug-ins load in the background, shows the
// status text over the preset bar, ends the start-up once every plug-in is
// there, shows the start-up notices, and tells the mute policy of each step
// and of every change of the audio device.
//
// With a deferred start the main window's start-up chain calls
// beginSessionRestore once the device is open; without one the main
// component calls restoreNow at the end of its constructor. It reports
// through the RigListener of its context. Message thread only.
class StartupCoordinator
{
public:
    StartupCoordinator (RigContext&, OutputMutePolicy&, RigSession&, PresetController&, bool deferredStart);
    ~StartupCoordinator();

    // The notices' "Continue Scan" button.
    Hook<void()> onContinueScan;
    // The crash prompt's "Tell Us What Happened", with the report of the last run.
    Hook<void (const juce::File& report)> onTellUsWhatHappened;
    // Library files outside the rig's stores that could not be read (the
    // practice library and the journal).
    Hook<juce::Array<juce::File>()> getOtherUnreadableFiles;

    //==============================================================================
    // True from a deferred construction until the end of start-up.
    bool isStarting() const noexcept                     { return deferredStart; }
    const juce::String& getStatusText() const noexcept   { return statusText; }

    // Once per deferred start: restores and then runs the continuation when
    // the start-up has ended.
    void beginSessionRestore (std::function<void()> continuation);
    void restoreNow();

    // The end-of-start-up notice: the scan crash, else the crash report,
    // else the files that could not be read.
    void showStartupNotices();

    // After every change of the audio device manager.
    void checkAudioDeviceFallback();

    // The main component is going: a restore marker still pending is removed
    // (the restore did not crash).
    void endRestoreMarker();

    // The library files that failed to load, by name, in the notice's order.
    juce::StringArray getUnreadableFileNames() const;

    // After a restore or a profile switch: the restored last session comes
    // back as at start-up (or the first preset, or an empty rig).
    void restoreAfterProfileChange();

private:
    void restoreLastSession();
    void enterSafeModeSession();
    void setStatusText (const juce::String& text);
    void onRigLoaded (const juce::StringArray& unavailable);
    void finishStartup();
    // The rig is as loaded; unsaved still when the session differs from its preset.
    void markRestoredRigSaved();
    void showSafeModeNotice (const juce::String& text);
    // Says once, after the start-up notices, when the profile folder takes no files.
    void showProfileWriteProblem();

    RigContext& context;
    OutputMutePolicy& mute;
    RigSession& rigSession;
    PresetController& presets;

    bool deferredStart;
    bool restoreStarted = false, restoreMarkerPending = false;
    // The restored session differs from the library preset it names.
    bool sessionDiffersFromPreset = false;
    juce::String statusText { "Starting audio..." };
    std::function<void()> continuation;
    juce::StringArray unavailable;

    JUCE_DECLARE_NON_COPYABLE (StartupCoordinator)
};
