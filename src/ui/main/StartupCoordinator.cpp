/*
 * Brings the last rig back when the program starts, then follows the audio device. With a deferred
 * start, beginSessionRestore puts the rig in place with its plug-ins still to load, RigSession
 * reports back through the hooks set in the constructor, and onRigLoaded leads to finishStartup,
 * which clears deferredStart and runs the stored continuation. Without one, restoreNow does the
 * whole restore in one call. Both share restoreLastSession, whose restore marker must be set
 * before plug-ins load and removed after, because a marker found at the next start means that the
 * load never finished.
 */
#include "ui/main/StartupCoordinator.h"
#include "app/Diagnostics.h"
#include "app/ProfileStore.h"
#include "app/LaunchGuard.h"
#include "audio/AudioEngine.h"
#include "audio/PluginManager.h"
#include "rig/OutputMutePolicy.h"
#include "ui/main/PresetController.h"
#include "rig/PresetLibrary.h"
#include "rig/RigListener.h"
#include "ui/main/RigSession.h"
#include "rig/SceneEngine.h"
#include "sources/RiffManager.h"
#include "tools/SetlistManager.h"
#include "ui/DialogHost.h"
#include "ui/StartupNotices.h"

namespace
{
    juce::String disabledAfterCrashText (const juce::StringArray& names)
    {
        return "Tonmarr closed unexpectedly last time, and the crash came from " + names.joinIntoString (", ")
             + ".\n\nIt has been disabled so it does not load: it stays in the signal chain, greyed out, and your "
               "presets keep its settings. After updating it, right-click it and choose Enable Plugin.";
    }

    // A safety copy of the session beside it; false (and logged) when the
    // copy could not be made whole.
    bool keepSessionCopy (const juce::File& session, const juce::String& copyName)
    {
        const auto copy = session.getSiblingFile (copyName);

        // The sizes are compared as well, so a copy cut short counts as failed and the caller can
        // still protect the original file.
        if (session.copyFileTo (copy) && copy.getSize() == session.getSize())
            return true;

        Diagnostics::log ("Could not keep the last session as " + copy.getFullPathName());
        return false;
    }

    bool isSafeModeStart()
    {
        return LaunchGuard::getSafeModeReason() != LaunchGuard::noSafeMode;
    }
}

StartupCoordinator::StartupCoordinator (RigContext& ctx, OutputMutePolicy& mutePolicy, RigSession& session,
                                        PresetController& presetController, bool deferred)
    : context (ctx), mute (mutePolicy), rigSession (session), presets (presetController), deferredStart (deferred)
{
    rigSession.isStarting = [this] { return deferredStart; };
    rigSession.onStartupProgress = [this] (const juce::String& text) { setStatusText (text); };
    rigSession.onStartupLoadFinished = [this] (const juce::StringArray& missing) { onRigLoaded (missing); };
}

StartupCoordinator::~StartupCoordinator()
{
    endRestoreMarker();
}

void StartupCoordinator::endRestoreMarker()
{
    // The exchange lets this be called more than once: when finishStartup or an earlier call has
    // taken the flag, LaunchGuard is left alone.
    if (std::exchange (restoreMarkerPending, false))
        LaunchGuard::endSessionRestore();
}

void StartupCoordinator::setStatusText (const juce::String& text)
{
    statusText = text;
    context.listener.startupStatusChanged();
}

//==============================================================================
void StartupCoordinator::beginSessionRestore (std::function<void()> whenDone)
{
    // In a deferred start the first call finds restoreStarted false and goes on. A second call
    // finds it true and returns, so its continuation is dropped and never run.
    if (! deferredStart || std::exchange (restoreStarted, true))
        return;

    continuation = std::move (whenDone);
    setStatusText ("Restoring your session...");

    // Either branch may leave the rig empty, yet the loader is started below in both cases: its
    // finished report is what leads to finishStartup and so to the continuation.
    if (isSafeModeStart())
        enterSafeModeSession();
    else
        restoreLastSession();

    mute.restoreBegun();
    context.listener.outputMuteChanged();

    // The loader walks both chains for "Loading..." slots, one every 35 ms,
    // and ends with "Finishing your rig..." and finishStartup.
    rigSession.startDeferredLoad();
}

// Restores at once when the start is not deferred; otherwise it only queues the notices.
// deferredStart is read again when the posted call runs, so a start-up still in progress at that
// moment shows none.
void StartupCoordinator::restoreNow()
{
    if (! deferredStart)
    {
        restoreStarted = true;

        if (isSafeModeStart())
            enterSafeModeSession();
        else
            restoreLastSession();
    }

    context.dialogs.post ([this]
    {
        if (! deferredStart)
            showStartupNotices();
    });
}

// Ends with no readable session, with an empty rig after a restore that did not finish, or with
// the session loaded. Only the last way reaches selectPreset and markRestoredRigSaved at the end.
void StartupCoordinator::restoreLastSession()
{
    auto& library = context.library;
    auto& engine = context.engine;
    auto& scenes = context.scenes;

    restoreStarted = true;
    const auto folder = library.getFolder();
    const auto sessionFile = PresetLibrary::getSessionFile (folder);

    Preset session;
    bool sessionMuted = false;
    juce::String selectedName;
    PresetLibrary::TunerCalibration tuner;

    const auto read = PresetLibrary::readLastSession (folder, session, sessionMuted, selectedName, &tuner);
    engine.getTuner().setReferenceHz (tuner.referenceHz);
    engine.getTuner().setCentOffset (tuner.centOffset);

    if (! read)
    {
        // Whether the file exists tells a damaged session from a first run. A damaged one loads
        // nothing and holds saves; with no file the first preset is opened, if the library has
        // one.
        mute.sessionUnreadable (sessionFile.existsAsFile(), engine.hasNonMicrophoneInput());
        context.listener.outputMuteChanged();

        if (sessionFile.existsAsFile())
        {
            // The unreadable file is left alone until the player has a rig again.
            rigSession.holdSavesUntilAPluginIsAdded();
            context.dialogs.warn ("Saved session could not be loaded",
                                  "The saved session is unreadable. Output remains muted. Your session file has not been "
                                  "changed; open a preset when ready.");
        }
        else if (library.getNumPresets() > 0)
            presets.loadPreset (0);

        return;
    }

    // A crash inside a plug-in of this rig: that plug-in is disabled and the
    // rest restored.
    juce::StringArray disabledNames;
    juce::String crashModule, crashCode;

    if (LaunchGuard::takeCrashMarker (crashModule, crashCode))
    {
        // This has to come before loadRig, so that the plug-in is already disabled when the rig
        // loads. One that sits in both chains is named once, as long as both slots show the same
        // name.
        for (auto* slots : { &session.guitarSlots, &session.keysSlots })
            for (const auto& slot : *slots)
                if (LaunchGuard::isCrashInPlugin (crashModule, slot.description))
                {
                    context.plugins.setDisabled (slot.description, true);
                    disabledNames.addIfNotAlreadyThere (slot.displayName.isNotEmpty() ? slot.displayName
                                                                                       : slot.description.name);
                }
    }

    // When a plug-in was blamed for the crash, the session is tried again with it disabled, so the
    // empty start is left for a crash that matched no slot. The marker is ended here, or the next
    // start would count as a failed restore again.
    if (LaunchGuard::isSessionRestorePending() && disabledNames.isEmpty())
    {
        // The last restore never finished: start empty and keep the session.
        // Without its copy the session file itself is kept: no empty rig is
        // saved over it until the player has a rig again.
        LaunchGuard::endSessionRestore();
        const auto kept = keepSessionCopy (sessionFile, "last_session_before_crash.xml");

        if (! kept)
            rigSession.holdSavesUntilAPluginIsAdded();

        context.dialogs.warn ("Started with an empty rig",
                              "Tonmarr closed while loading your last session, so it has started with an empty signal chain "
                              "this time.\n\nYour saved presets are unchanged. "
                              + juce::String (kept ? "The previous session was kept as last_session_before_crash.xml."
                                                   : "The previous session could not be copied to last_session_before_crash.xml, "
                                                     "so last_session.xml is left as it is until you load a preset or add a plugin."));
        return;
    }

    if (LaunchGuard::isSessionRestorePending())
        LaunchGuard::endSessionRestore();

    // Stays true until the preset is selected, so loadRig and selectPreset both run with it set. A
    // return added in between would leave it on.
    scenes.loadingPreset = true;
    Diagnostics::log ("Restoring last session");
    LaunchGuard::beginSessionRestore();
    // In a deferred start loadRig returns with plug-ins still to load, so the marker stays until
    // finishStartup. Otherwise the loading is over when loadRig returns, and the marker ends just
    // below.
    restoreMarkerPending = deferredStart;

    juce::StringArray missing;
    rigSession.loadRig (session, missing);

    if (! deferredStart)
        LaunchGuard::endSessionRestore();

    if (! missing.isEmpty())
        Diagnostics::log ("Unavailable plugins: " + missing.joinIntoString ("; "));

    if (! disabledNames.isEmpty())
        Diagnostics::log ("Disabled after a crash: " + disabledNames.joinIntoString (", "));

    mute.sessionRestored (sessionMuted, ! missing.isEmpty(), engine.hasNonMicrophoneInput());
    context.listener.outputMuteChanged();

    // The index counts only if the preset there has exactly the saved name. If not, -1 is
    // selected, and with no preset to compare against the session is not treated as different.
    const auto index = library.indexOfPreset (selectedName);
    const auto* named = library.getPresetName (index) == selectedName ? library.getPreset (index) : nullptr;
    presets.selectPreset (named != nullptr ? index : -1);
    scenes.loadingPreset = false;

    // What the session holds beyond its preset (a plug-in added and not
    // saved, say) keeps the unsaved marker, so that Revert or the next load
    // does not lose it without a word.
    sessionDiffersFromPreset = named != nullptr && ! holdSameRig (session, *named);

    if (! missing.isEmpty() || ! disabledNames.isEmpty())
    {
        context.dialogs.whenShowing ([this, missing, disabledNames]
        {
            if (! missing.isEmpty())
                rigSession.showUnavailable (missing);

            if (! disabledNames.isEmpty())
                context.dialogs.warn ("Plugin disabled after a crash", disabledAfterCrashText (disabledNames));
        }, 100);
    }

    context.listener.contentSizeChanged();
    markRestoredRigSaved();
}

// Runs at the end of the restore and again in finishStartup, because in a deferred start the
// loading and the scene capture come after the first call. The comparison is kept in a field for
// that reason: the session it was made from is gone by then. Saved is marked first, since the
// reverse order would undo the unsaved mark.
void StartupCoordinator::markRestoredRigSaved()
{
    context.scenes.markRigSaved();

    if (sessionDiffersFromPreset)
        context.scenes.markRigUnsaved();
}

// Loads nothing and sets no restore marker of its own. Saves are held first, so the result of the
// copy below can be ignored: the session file itself is kept either way.
void StartupCoordinator::enterSafeModeSession()
{
    restoreStarted = true;
    rigSession.holdSavesUntilAPluginIsAdded();

    const auto sessionFile = PresetLibrary::getSessionFile (context.library.getFolder());
    mute.safeModeEntered (sessionFile.existsAsFile(), context.engine.hasNonMicrophoneInput());
    context.listener.outputMuteChanged();

    if (sessionFile.existsAsFile())
        keepSessionCopy (sessionFile, "last_session_before_safe_mode.xml");

    const auto text = StartupNotices::safeModeText (LaunchGuard::getSafeModeReason());
    context.dialogs.post ([this, text] { showSafeModeNotice (text); });
}

//==============================================================================
void StartupCoordinator::onRigLoaded (const juce::StringArray& missing)
{
    // Added, not assigned: finishStartup may start the loader again, and what an earlier pass
    // found missing must still be in the final message.
    unavailable.addArray (missing);
    setStatusText ("Finishing your rig...");

    context.dialogs.afterDelay (35, [this]
    {
        if (deferredStart)
            finishStartup();
    });
}

void StartupCoordinator::finishStartup()
{
    auto& scenes = context.scenes;
    auto& engine = context.engine;

    // A slot still loading sends the work back to the loader, which reports to onRigLoaded again
    // and so leads back here. None of the steps below has run by then.
    if (rigSession.isAnySlotLoading())
    {
        rigSession.startDeferredLoad();
        return;
    }

    // The scene capture needs the loaded plug-ins, so it waits until no slot is loading.
    // backgroundLoading is cleared only after these calls, which therefore still see it set.
    scenes.watchGuitarPlugins();
    scenes.ensureLiveSlotScenes();
    scenes.refreshSceneMarkers();
    scenes.captureActiveSceneParameters (true);
    scenes.backgroundLoading = false;
    context.listener.chainsChanged();
    engine.requestDelayReset();

    if (std::exchange (restoreMarkerPending, false))
        LaunchGuard::endSessionRestore();

    // Cleared before startupEnded and the continuation, so that isStarting answers false to both.
    // The rig is marked after the scene capture above, so the saved state includes it.
    deferredStart = false;
    markRestoredRigSaved();

    mute.startupFinished (engine.isOnFallbackDevice(), ! unavailable.isEmpty());

    if (mute.isOnFallbackDevice())
        Diagnostics::log ("Audio interface missing at startup (" + engine.getSavedDeviceName()
                          + "): output muted on the fallback device");

    context.listener.outputMuteChanged();
    context.listener.startupEnded();
    Diagnostics::log ("Startup ready");

    // Taking the continuation out before the call leaves the member empty, so it runs once at
    // most. A null one is skipped.
    if (auto whenDone = std::exchange (continuation, nullptr))
        whenDone();

    // The loader has logged them already.
    if (! unavailable.isEmpty())
        rigSession.showUnavailable (unavailable);
}

// The policy answers with what this device change has altered; if nothing has, the listener is not
// called. A session save is queued only when the guard was released, not for a fallback or a
// return alone.
void StartupCoordinator::checkAudioDeviceFallback()
{
    auto& engine = context.engine;
    const auto change = mute.deviceChanged (engine.isOnFallbackDevice(), engine.hasNonMicrophoneInput(),
                                            engine.hasSavedDeviceState());

    if (change.fellBack)
        Diagnostics::log ("Audio interface missing (" + engine.getSavedDeviceName()
                          + "): output muted on the fallback device");
    else if (change.returned)
        Diagnostics::log ("Audio interface back: output mute restored");

    if (change.guardReleased || change.fellBack || change.returned)
        context.listener.outputMuteChanged();

    if (change.guardReleased)
        rigSession.queueSessionSave();
}

//==============================================================================
void StartupCoordinator::showStartupNotices()
{
    StartupNotices::Actions actions;
    actions.tellUsWhatHappened = [this] (const juce::File& report)
    {
        if (onTellUsWhatHappened != nullptr)
            onTellUsWhatHappened (report);
    };
    actions.continueScan = [this]
    {
        if (onContinueScan != nullptr)
            onContinueScan();
    };

    auto& plugins = context.plugins;
    const auto report = Diagnostics::takePendingCrashReport();
    const auto scanCrashNames = plugins.consumeScanCrashFile();

    StartupNotices::showStartupNotice (context.dialogs.getOwner(), scanCrashNames, report, getUnreadableFileNames(),
                                       plugins.getFormatManager(), actions);
    StartupNotices::showRecorderQuitNotice (context.dialogs.getOwner());
    showProfileWriteProblem();
}

void StartupCoordinator::showProfileWriteProblem()
{
    // The profile holds the libraries; the data root their locks and the log.
    auto problem = ProfileStore::findWriteProblem (context.library.getLibraryFile().getParentDirectory());

    // The data root is tried only when the profile folder takes files, so one warning at most is
    // shown, with the profile folder's problem first.
    if (problem.isEmpty())
        problem = ProfileStore::findWriteProblem (ProfileStore::getDataRoot());

    if (problem.isEmpty())
        return;

    Diagnostics::log ("The profile folder cannot be written: " + problem);
    context.dialogs.warn ("Changes cannot be saved",
                          "Tonmarr cannot save in its profile folder. " + problem
                              + ".\n\nPresets, settings and your session will not be saved in this run. Make the "
                                "folder writable, then restart Tonmarr. The log is in "
                              + Diagnostics::getLogsFolder().getFullPathName() + ".");
}

void StartupCoordinator::showSafeModeNotice (const juce::String& text)
{
    StartupNotices::showSafeModeNotice (context.dialogs.getOwner(), text);
}

juce::StringArray StartupCoordinator::getUnreadableFileNames() const
{
    const auto& library = context.library;
    const auto& setlists = context.setlists;
    const auto& plugins = context.plugins;
    const auto& midi = context.engine.getMidiManager();

    auto names = StartupNotices::unreadableFileNames (library.isWritable() ? juce::File() : library.getLibraryFile(),
                                                      context.jams.getUnreadableFiles(),
                                                      setlists.isLoadedOk() ? juce::File() : setlists.getStoreFile(),
                                                      midi.areSavesAllowed() ? juce::File() : midi.getSettingsFile(),
                                                      plugins.arePrefsWritable() ? juce::File() : plugins.getPrefsFile());

    // These come after the rig's own files. Names are compared without their folders, so two files
    // of the same name in different places are listed once.
    if (getOtherUnreadableFiles != nullptr)
        for (const auto& file : getOtherUnreadableFiles())
            names.addIfNotAlreadyThere (file.getFileName());

    return names;
}

void StartupCoordinator::restoreAfterProfileChange()
{
    if (deferredStart)
        return;

    // restoreLastSession assigns this only when it loads a session. Without the reset, its early
    // returns would keep the answer found for the earlier session.
    sessionDiffersFromPreset = false;
    restoreLastSession();
}
