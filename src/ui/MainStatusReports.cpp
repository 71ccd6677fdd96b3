/*
 * Gathers state from the engine, the controllers and the scene engine, and turns it into the
 * header's banner, the watchdog's context and the feedback details. updateStatusBanner() fills a
 * set of conditions, lets StatusBanner evaluate them and passes the result to the header.
 * describeSession() supplies the session part to both buildSetupDetails() and
 * updateWatchdogContext(). The sources are held as references, so they must outlive this object.
 */
#include "ui/MainStatusReports.h"
#include "app/Diagnostics.h"
#include "app/LaunchGuard.h"
#include "app/ProfileStore.h"
#include "audio/AudioEngine.h"
#include "rig/OutputMutePolicy.h"
#include "rig/SceneEngine.h"
#include "ui/HeaderView.h"
#include "ui/MainViewModes.h"
#include "ui/main/PresetController.h"
#include "ui/main/RigSession.h"
#include "ui/main/SceneCommands.h"
#include "ui/main/SetlistController.h"

MainStatusReports::MainStatusReports (Sources s) : sources (s)
{
}

void MainStatusReports::updateStatusBanner (bool force)
{
    // An unforced call reuses the last answer, so a folder that disappears reaches the banner only
    // at the next forced call. Until the first one it counts as present.
    if (force)
        mediaFolderMissing = isMediaFolderMissing();

    StatusBanner::Conditions c;
    c.running = sources.engine.isRunning();
    c.onFallbackDevice = sources.mutePolicy.isOnFallbackDevice();
    c.mediaFolderMissing = mediaFolderMissing;
    c.lastDeviceError = sources.engine.getLastDeviceError();
    c.lowMemory = sources.engine.getRecorder().didBufferAllocationFail()
                  || sources.engine.getRiffRecorder().isUnavailable();

    // Without an open device these fields keep the defaults of Conditions.
    if (auto* device = sources.engine.getDeviceManager().getCurrentAudioDevice())
    {
        c.deviceOpen = true;
        c.activeOutputs = device->getActiveOutputChannels().countNumberOfSetBits();
        c.openDeviceName = device->getName();
        c.deviceTypeName = device->getTypeName();
    }

    if (c.onFallbackDevice)
        c.savedDeviceName = sources.engine.getSavedDeviceName();

    if (c.mediaFolderMissing)
        c.mediaFolder = readConfiguredMediaFolder().getFullPathName();

    const auto state = StatusBanner::evaluate (c);

    // An unforced call leaves the header alone while the state stays equal.
    if (force || state != bannerState)
    {
        bannerState = state;
        sources.header.showStatusBanner (state);
    }
}

ReportContext::Session MainStatusReports::describeSession() const
{
    ReportContext::Session s;
    s.mode = sources.viewModes.getMode();
    s.presetName = sources.presets.getSelectedLibraryPresetName();
    s.modified = sources.sceneEngine.rigModified;
    s.scene = sources.sceneEngine.activeScene;
    // Looked up with the same index as s.scene, so number and name describe one scene.
    s.sceneName = sources.sceneCommands.getLiveSceneNames()[sources.sceneEngine.activeScene];
    s.setlistMode = sources.setlists.isSetlistMode();
    s.guitarPathOn = sources.rigSession.isGuitarPathOn();
    s.keysPathOn = sources.rigSession.isKeysPathOn();
    s.outputMuted = sources.engine.isOutputMuted();
    s.jamViewVisible = sources.viewModes.isJamViewVisible();
    s.safeMode = LaunchGuard::getSafeModeReason() != 0;
    return s;
}

juce::String MainStatusReports::buildSetupDetails() const
{
    auto& devices = sources.engine.getDeviceManager();
    // The device pointer is null while no device is open and is passed on as it is.
    return ReportContext::describeSetupDetails (describeSession(), devices.getCurrentAudioDevice(),
                                                devices.getAudioDeviceSetup(), sources.engine.getGuitarChain(),
                                                sources.engine.getKeysChain());
}

void MainStatusReports::updateWatchdogContext()
{
    const auto s = describeSession();
    auto& devices = sources.engine.getDeviceManager();
    const auto audio = ReportContext::describeAudio (devices.getCurrentAudioDevice(), devices.getAudioDeviceSetup());

    // The first call only records the text, as there is nothing to compare it with. The comparison
    // uses the full text, so a change of latency alone is logged too, although the logged line
    // stops before it: "A\r\nB\r\nLatency 5" is logged as "A; B".
    if (audio != lastAudioDescription && lastAudioDescription.isNotEmpty())
        Diagnostics::log ("Audio device: " + audio.upToFirstOccurrenceOf ("\r\nLatency", false, false).replace ("\r\n", "; "));

    lastAudioDescription = audio;
    Diagnostics::setContext (Diagnostics::sessionSection, ReportContext::describeSession (s));
    Diagnostics::setContext (Diagnostics::audioSection, audio);
    Diagnostics::setContext (Diagnostics::pluginsSection,
                             ReportContext::describeChainForReport (sources.engine.getGuitarChain(), "Guitar chain")
                                 + ReportContext::describeChainForReport (sources.engine.getKeysChain(), "Keys chain"));
}
