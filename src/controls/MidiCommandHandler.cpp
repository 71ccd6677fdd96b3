/*
 * Routes each fired MIDI command to the action dispatcher, the preset controller or the guitar
 * chain's view. Preset commands and the previous and next preset actions take different routes but
 * share one time stamp, so either kind holds off the other.
 */
#include "controls/MidiCommandHandler.h"
#include "controls/ShortcutManager.h"
#include "audio/PluginChain.h"
#include "ui/main/PresetController.h"
#include "rig/PresetLibrary.h"
#include "ui/PluginChainComponent.h"

MidiCommandHandler::MidiCommandHandler (PresetLibrary& l, PresetController& p, PluginChain& chain,
                                        PluginChainComponent& view)
    : library (l), presets (p), guitarChain (chain), guitarView (view)
{
}

void MidiCommandHandler::handle (const MidiControl::CommandEvent& e)
{
    if (isStartupDeferred != nullptr && isStartupDeferred())
        return;

    const bool changesPreset = e.kind == MidiControl::preset
                               || (e.kind == MidiControl::shortcut
                                   && (e.action == ShortcutManager::previousPreset || e.action == ShortcutManager::nextPreset));

    // The unsigned subtraction stays right when the millisecond counter wraps. The stamp is taken
    // after loading: a load from 1000 to 1600 ms drops a repeat handled at 1700, and a dropped
    // repeat does not extend the wait.
    if (changesPreset && juce::Time::getMillisecondCounter() - lastPresetChangeMs < presetDebounceMs)
        return;

    if (e.kind == MidiControl::shortcut)
    {
        if (performAction != nullptr)
            performAction (e.action);
    }
    else if (e.kind == MidiControl::preset)
    {
        for (int i = 0; i < library.getNumPresets(); ++i)
        {
            if (library.getPresetName (i) == e.preset)
            {
                presets.loadPreset (i);
                break;
            }
        }
    }
    else if (e.kind == MidiControl::bypass)
    {
        if (guitarChain.getInstance (e.slot) != nullptr)
            guitarView.toggleSlotBypass (e.slot);
    }

    // Also when no preset of that name exists: the switch has been used.
    if (changesPreset)
        lastPresetChangeMs = juce::Time::getMillisecondCounter();
}
