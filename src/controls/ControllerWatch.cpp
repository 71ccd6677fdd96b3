/*
 * Compares the connected MIDI inputs with those of the previous check and offers set-up for at
 * most one of them per call. Arrivals collect in newlyConnected, which outlives a call, so a
 * device plugged in while a prompt is blocked is still offered at a later check.
 */
#include "controls/ControllerWatch.h"
#include "app/AlertLayout.h"
#include "controls/MidiDeviceWorker.h"
#include "controls/MidiManager.h"
#include "ui/DialogHost.h"

#include <algorithm>

ControllerWatch::ControllerWatch (MidiManager& manager, DialogHost& host) : midi (manager), dialogs (host) {}

juce::String ControllerWatch::promptText (const juce::String& baseName)
{
    return baseName + " is connected. Set it up for Tonmarr? You press each switch or button when asked: scenes, play, "
                      "stop, record and more. You can also do this later in Settings > MIDI DEVICES.";
}

void ControllerWatch::check()
{
    const auto devices = midi.getDevices();
    std::set<juce::String> now;

    for (const auto& d : devices)
        if (d.connected)
            now.insert (d.id);

    if (primed)
    {
        for (const auto& id : now)
            if (connected.count (id) == 0)
                newlyConnected.insert (id);

        // A device unplugged before its turn is dropped, so it counts as new when it returns.
        for (auto it = newlyConnected.begin(); it != newlyConnected.end();)
            it = now.count (*it) == 0 ? newlyConnected.erase (it) : std::next (it);
    }

    connected = std::move (now);
    primed = true;

    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0
        || (isPromptBlocked != nullptr && isPromptBlocked()))
        return;

    std::vector<MidiControl::Mapping> mappings;
    bool mappingsRead = false;

    for (const auto& d : devices)
    {
        const auto base = MidiDeviceWorker::baseDeviceName (d.name);

        // Requiring the name to equal its base name keeps a controller with several ports from
        // being offered once per port.
        if (! d.connected || d.setupOffered || base != d.name.trim()
            || (newlyConnected.count (d.id) == 0 && ! MidiDeviceWorker::isFbvFirstPort (d.name)))
            continue;

        newlyConnected.erase (d.id);
        // Marked before the mapping test and the prompt, so every outcome, "Not now" included,
        // counts as offered.
        midi.markSetupOffered (d.id);

        if (! std::exchange (mappingsRead, true))
            mappings = midi.getMappings();

        // Mappings name their device by its identifier.
        const auto mapped = std::any_of (mappings.begin(), mappings.end(), [&] (const MidiControl::Mapping& m)
        {
            // A mapping on a sibling port counts as well, because base names are compared. If the
            // device is not listed, its identifier stands in for the name.
            auto name = m.device;

            for (const auto& other : devices)
                if (other.id == m.device)
                    name = other.name;

            return MidiDeviceWorker::baseDeviceName (name) == base;
        });

        if (mapped)
            continue;

        showPrompt (d.id, base);
        // Others that qualify stay in newlyConnected for the next check.
        return;
    }
}

void ControllerWatch::showPrompt (const juce::String& deviceId, const juce::String& baseName)
{
    auto* alert = new juce::AlertWindow ("Controller detected", promptText (baseName), juce::MessageBoxIconType::NoIcon,
                                         &dialogs.getOwner());
    alert->addButton ("Set up", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Not now", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutAlertWindow (*alert);

    // The strings are captured by value because the answer may come after this call has returned.
    dialogs.runModal (alert, [this, deviceId, baseName] (int result, juce::AlertWindow*)
    {
        if (result == 1 && onSetUp != nullptr)
            onSetUp (deviceId, baseName);
    });
}
