#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <csignal>

// Marker files in the data root that tell a start how the previous runs
// ended: the failed-launch counter, the session-restore marker and the crash
// marker, plus the safe-mode reason of this run. Message thread, except the
// crash filter.
namespace LaunchGuard
{
    enum SafeModeReason
    {
        noSafeMode = 0,
        safeModeRequested = 1,
        safeModeAfterFailedLaunches = 2
    };

    // Raises launch.pending and returns the number of launches in a row,
    // before this one, that never counted as good.
    int beginLaunch();

    // This launch counts as good.
    void clearLaunchPending();

    void setSafeModeReason (int reason);
    int getSafeModeReason();

    // The reason for this run: Shift held or the trimmed command line being
    // exactly "--safe-mode" asks for it; two or more failed launches force it.
    int decideSafeMode (bool shiftHeld, const juce::String& commandLine, int launchCount);

    void beginSessionRestore();
    void endSessionRestore();
    bool isSessionRestorePending();

    // From here a fatal signal leaves crash_report.txt with the faulting
    // module and the exception code.
    void installCrashMarker();

    // Reads crash_report.txt (if there is one) and moves it to last_crash.txt.
    bool takeCrashMarker (juce::String& module, juce::String& code);

    // True when the module lies in the plug-in's file or bundle folder.
    bool isCrashInPlugin (const juce::String& modulePath, const juce::PluginDescription& plugin);

    // The exception code a fatal signal stands for.
    uint32_t exceptionCodeForSignal (int signalNumber, int signalCode);

    // The same for a fault as its handler sees it: a fault just below the
    // stack pointer is a stack overflow.
    uint32_t exceptionCodeForFault (int signalNumber, const siginfo_t* info, const void* context);
}
