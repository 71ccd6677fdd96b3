/*
 * Turns a snapshot of the audio conditions into the banner's visibility, title and tooltip. The
 * flags are worked out first and the if chain then takes the first that holds, so its order is the
 * priority. It keeps no state, so equal conditions give equal results that can be compared to skip
 * needless updates.
 */
#include "ui/StatusBanner.h"
#include "settings/AudioSetupHelpers.h"

StatusBanner::State StatusBanner::evaluate (const Conditions& c)
{
    const auto lowMemory = c.running && c.lowMemory;
    // The remaining checks count only with a running device and enough memory.
    const auto usable = c.running && ! lowMemory;
    const auto mediaMissing = usable && c.mediaFolderMissing;
    // The first argument is a fixed 1, so here the answer depends on activeOutputs alone.
    const auto noOutput = usable && c.deviceOpen
                       && AudioSetupHelpers::checkActiveChannels (1, c.activeOutputs) == AudioSetupHelpers::noOutput;
    const auto interfaceMissing = usable && c.onFallbackDevice;

    // Several flags may hold together: on a fallback device with no outputs, both are true but the
    // title is INTERFACE MISSING.
    State s;
    s.visible = ! c.running || lowMemory || interfaceMissing || noOutput || mediaMissing;

    if (! c.running)
    {
        s.title = "NO AUDIO DEVICE";
        s.tooltip = c.lastDeviceError.isNotEmpty() ? c.lastDeviceError + " Click to open audio settings."
                                                   : juce::String ("No audio device is running. Click to open audio settings.");
    }
    else if (lowMemory)
    {
        s.title = "LOW MEMORY";
        s.tooltip = "Not enough memory for Recorder/Jam buffers at this sample rate. Your takes are kept and can be saved; "
                    "recording and loop playback are paused. Close other programs or choose a lower sample rate.";
    }
    else if (interfaceMissing)
    {
        s.title = "INTERFACE MISSING";
        // An unknown open device is called "another device", so the sentence still reads whole.
        s.tooltip = c.savedDeviceName + " isn't available, so Tonmarr is using "
                  + (c.openDeviceName.isNotEmpty() ? c.openDeviceName : juce::String ("another device"))
                  + ". Output is muted so a microphone and speakers can't feed back. Reconnect it to carry on, press M to "
                    "play through this device, or click to choose another.";
    }
    else if (noOutput)
    {
        s.title = "NO AUDIO OUTPUT";
        s.tooltip = AudioSetupHelpers::describeChannelProblem (AudioSetupHelpers::noOutput, c.deviceTypeName)
                  + " Click to open audio settings.";
    }
    else if (mediaMissing)
    {
        s.title = "MEDIA FOLDER MISSING";
        s.tooltip = c.mediaFolder + " isn't available. Jams and riffs are not saved until you reconnect it or choose another "
                                    "folder in Settings > FILES & BACKUP.";
    }
    else
    {
        // Nothing wrong: the banner hides.
        s.title = "NO AUDIO DEVICE";
    }

    return s;
}
