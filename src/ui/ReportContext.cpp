/*
 * Turns the session state, the audio device and the plug-in chains into plain text, keeping
 * nothing between calls. There are two separate forms. describeSession, describeAudio and
 * describeChainForReport each give a block with CRLF line ends, including the preset name, given
 * plug-in names and file paths. describeSetupDetails gathers its own lines, leaves those out, and
 * filters the joined result. A detail added to one form does not show up in the other.
 */
#include "ui/ReportContext.h"
#include "settings/FeedbackPrompt.h"
#include "audio/PluginChain.h"
#include "ui/MainViewModes.h"

namespace
{
    const char* onOff (bool on)    { return on ? "on" : "off"; }
    const char* yesNo (bool yes)   { return yes ? "yes" : "no"; }
}

juce::String ReportContext::describeSession (const Session& s)
{
    const auto preset = (s.presetName.isNotEmpty() ? s.presetName : juce::String ("(none)"))
                      + (s.modified ? " (unsaved changes)" : "");
    // An unnamed scene shows as its letter: 0 gives A, 2 gives C. The limit keeps a stray number
    // within A to D, so 7 gives D and -1 gives A.
    const auto scene = s.sceneName.isNotEmpty() ? s.sceneName : juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 3, s.scene)));

    return "Mode: " + MainViewModes::modeName (s.mode)
         + "\r\nPreset: " + preset
         + "\r\nScene: " + scene
         + "\r\nSetlist mode: " + onOff (s.setlistMode)
         + "\r\nGuitar path: " + onOff (s.guitarPathOn) + ", keys path: " + onOff (s.keysPathOn)
         + "\r\nOutput muted: " + yesNo (s.outputMuted)
         + "\r\nPractice window open: " + yesNo (s.practiceWindowOpen) + ", Jam: " + yesNo (s.jamViewVisible)
         + "\r\nSafe mode: " + yesNo (s.safeMode);
}

juce::String ReportContext::describeAudio (juce::AudioIODevice* device, const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    if (device == nullptr)
        return "No audio device open";

    // The device names come from the setup, while rate, buffer, latencies and channels are asked
    // of the open device, so those are the values in force and not the requested ones.
    return "Driver: " + device->getTypeName()
         + "\r\nOutput: " + setup.outputDeviceName
         + "\r\nInput: " + setup.inputDeviceName
         + "\r\nSample rate: " + juce::String (device->getCurrentSampleRate())
         + " Hz, buffer " + juce::String (device->getCurrentBufferSizeSamples()) + " samples"
         + "\r\nLatency: in " + juce::String (device->getInputLatencyInSamples())
         + ", out " + juce::String (device->getOutputLatencyInSamples()) + " samples"
         + "\r\nChannels: " + juce::String (device->getActiveInputChannels().countNumberOfSetBits())
         + " in, " + juce::String (device->getActiveOutputChannels().countNumberOfSetBits()) + " out";
}

juce::String ReportContext::describeChainForReport (const PluginChain& chain, const juce::String& label)
{
    const auto count = chain.getNumSlots();
    auto text = label + " (" + juce::String (count) + ")\r\n";

    for (int i = 0; i < count; ++i)
    {
        // Made anew for each slot, so that a slot which fills in nothing shows blank fields and
        // not the previous slot's plug-in.
        juce::PluginDescription d;
        chain.getSlotDescription (i, d);
        text << "  " << (i + 1) << ". " << d.name;

        if (const auto shown = chain.getSlotDisplayName (i); shown.isNotEmpty())
            text << " \"" << shown << "\"";

        text << " - " << d.manufacturerName << " " << d.version << " (" << d.pluginFormatName << ")";

        // The three marks are tested independently and can follow one another on a line, as in
        // "[crashed] [bypassed]". This one shows the chain's own status text, where
        // describeSetupDetails writes a fixed "[missing]".
        if (chain.isSlotUnavailable (i))
            text << " [" << chain.getSlotStatus (i) << "]";

        if (chain.isSlotCrashed (i))
            text << " [crashed]";

        if (chain.isSlotBypassed (i))
            text << " [bypassed]";

        text << "\r\n     " << d.fileOrIdentifier << "\r\n";
    }

    return text;
}

juce::String ReportContext::describeSetupDetails (const Session& s, juce::AudioIODevice* device,
                                                  const juce::AudioDeviceManager::AudioDeviceSetup& setup,
                                                  const PluginChain& guitar, const PluginChain& keys)
{
    // Indexed by Session::mode, so the order must match its numbering. The limit below keeps the
    // index inside the table (5 reads as Jam); a further mode needs both an entry here and a
    // higher limit.
    static const char* const modes[] = { "Play", "Practice", "Jam" };
    juce::StringArray lines;
    lines.add (juce::String ("Mode: ") + modes[juce::jlimit (0, 2, s.mode)]);

    if (device != nullptr)
    {
        lines.add ("Audio driver: " + device->getTypeName());
        lines.add ("Output: " + stripOwnerFromDeviceName (setup.outputDeviceName));
        lines.add ("Input: " + stripOwnerFromDeviceName (setup.inputDeviceName));
        // Rounded to whole hertz, so 47999.6 reads 48000; describeAudio prints the rate unrounded.
        lines.add ("Sample rate: " + juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz");
        lines.add ("Buffer: " + juce::String (device->getCurrentBufferSizeSamples()) + " samples");
        lines.add ("Latency: in " + juce::String (device->getInputLatencyInSamples()) + ", out "
                   + juce::String (device->getOutputLatencyInSamples()) + " samples");
        // The active channels are a bit set, so this counts the channels in use and not the
        // highest one: inputs 3 and 4 alone read as 2 in.
        lines.add ("Channels: " + juce::String (device->getActiveInputChannels().countNumberOfSetBits()) + " in, "
                   + juce::String (device->getActiveOutputChannels().countNumberOfSetBits()) + " out");
    }
    else
    {
        lines.add ("Audio device: none open");
    }

    lines.add (juce::String ("Output muted: ") + (s.outputMuted ? "yes" : "no"));
    lines.add (juce::String ("Safe mode: ") + (s.safeMode ? "yes" : "no"));

    // The pairs hold pointers because an initializer list copies its elements; this way both
    // chains are read in place, guitar first.
    for (auto [chain, label] : { std::pair<const PluginChain*, const char*> { &guitar, "Guitar plugins" },
                                 std::pair<const PluginChain*, const char*> { &keys, "Keys plugins" } })
    {
        const auto count = chain->getNumSlots();
        // An empty chain still gets its line, as in "Keys plugins: none", and the loop below then
        // adds nothing.
        lines.add (juce::String (label) + ": " + (count > 0 ? juce::String (count) : juce::String ("none")));

        for (int i = 0; i < count; ++i)
        {
            juce::PluginDescription d;
            chain->getSlotDescription (i, d);
            auto line = "  " + juce::String (i + 1) + ". " + d.name + " - " + d.manufacturerName + " " + d.version
                        + " (" + d.pluginFormatName + ")";

            if (chain->isSlotUnavailable (i)) line << " [missing]";
            if (chain->isSlotCrashed (i))     line << " [crashed]";
            if (chain->isSlotBypassed (i))    line << " [bypassed]";

            lines.add (line);
        }
    }

    // The filter runs once over the whole joined text, so it also covers free text such as plug-in
    // and maker names, and any line added above. Returning early before this point would bypass
    // it.
    return sanitiseSetupDetails (lines.joinIntoString ("\n"));
}
