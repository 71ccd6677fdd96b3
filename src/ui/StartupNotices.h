#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include "platform/Hook.h"

class PluginChain;

// What the player is told once the main window is up: safe mode, the last
// run's crash or scan crash, library files that could not be read, and
// plug-ins that fault while playing. Every notice is an asynchronous alert
// over its owner; a button's action is dropped when the owner has gone.
// Message thread only.
class StartupNotices
{
public:
    // Where the buttons lead that open other windows.
    struct Actions
    {
        Hook<void (const juce::File& report)> tellUsWhatHappened;
        Hook<void()> continueScan;
    };

    // Result codes of the prompts' buttons.
    enum Button { closeButton = 0, tellUsButton = 1, emailButton = 2, showButton = 3, continueScanButton = 4 };

    // The one notice at the end of start-up.
    enum class StartupNotice { none, scanCrash, crashReport, unreadableData };

    static StartupNotice chooseStartupNotice (const juce::StringArray& scanCrashNames, const juce::File& report,
                                              const juce::StringArray& unreadableFiles);

    // Shows the end-of-start-up notice, if any, and after a crash prompt the
    // unreadable-data notice when files failed too; scanCrashNames are as the
    // plug-in manager gave them and are shown by name.
    static void showStartupNotice (juce::Component& owner, const juce::StringArray& scanCrashNames,
                                   const juce::File& report, const juce::StringArray& unreadableFiles,
                                   juce::AudioPluginFormatManager& formats, const Actions& actions);

    // afterwards runs once the prompt is answered (while the owner exists).
    static void showScanCrashPrompt (juce::Component& owner, const juce::StringArray& names,
                                     const juce::File& report, const Actions& actions,
                                     std::function<void()> afterwards = {});
    static void showCrashReportPrompt (juce::Component& owner, const juce::File& report, const Actions& actions,
                                       std::function<void()> afterwards = {});
    static void showUnreadableDataNotice (juce::Component& owner, const juce::StringArray& fileNames);
    static void showSafeModeNotice (juce::Component& owner, const juce::String& text);
    // The take the last quit stopped and saved (in Recordings, or kept
    // elsewhere when that failed), or could not save; told once.
    static void showRecorderQuitNotice (juce::Component& owner);

    // Takes the newly faulty and newly crashed slots of both chains and tells
    // the player once per fault; chainFaulted runs for each affected chain
    // (crashed or not) before its notice shows.
    static void showPluginFaultNotices (juce::Component& owner, PluginChain& guitarChain, PluginChain& keysChain,
                                        std::function<void (PluginChain&, bool crashed)> chainFaulted);

    // The texts.
    static juce::String safeModeText (int safeModeReason);
    static juce::String crashReportText (const juce::File& report);
    static juce::String scanCrashText (const juce::StringArray& names, const juce::File& report);
    static juce::String unreadableDataText (const juce::StringArray& fileNames);
    static juce::String recorderQuitText (const juce::File& savedTake, const juce::String& error);
    static juce::String invalidAudioText (const juce::StringArray& names);
    static juce::String crashedText (const juce::StringArray& names);

    // A scan-crash entry as the player knows it: a path by its file name
    // without extension, an identifier by the name a format gives it.
    static juce::String scanEntryName (const juce::String& entry, juce::AudioPluginFormatManager& formats);

    // The library files that failed to load, in the order they are named:
    // each empty file is left out.
    static juce::StringArray unreadableFileNames (const juce::File& presetLibraryIfReadOnly,
                                                  const juce::Array<juce::File>& jamLibraryFiles,
                                                  const juce::File& setlistsIfFailed,
                                                  const juce::File& midiSettingsIfFailed,
                                                  const juce::File& pluginPrefsIfReadOnly);
};
