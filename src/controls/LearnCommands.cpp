/*
 * Turns an action number from a learn menu into a MIDI learn request or, for a key, into a log
 * entry; numbers outside the action table are ignored.
 */
#include "controls/LearnCommands.h"
#include "app/Diagnostics.h"
#include "controls/MidiManager.h"
#include "controls/ShortcutManager.h"
#include "ui/DialogHost.h"

LearnCommands::LearnCommands (MidiManager& manager) : midi (manager) {}

int LearnCommands::setForAction (int action, bool hasControlSetSwitch)
{
    if (action == ShortcutManager::switchControlSet)
        return 0;

    return hasControlSetSwitch ? 1 : 0;
}

bool LearnCommands::learnMidi (int action)
{
    if (! juce::isPositiveAndBelow (action, (int) ShortcutManager::numActions))
        return false;

    // preset and slot keep their defaults: Command equality compares them too, so a leftover value
    // would make two commands for one action differ.
    MidiControl::Command command;
    command.kind = MidiControl::shortcut;
    command.action = action;
    midi.beginLearn (command, MidiControl::press, false, setForAction (action, midi.hasControlSetSwitch()));
    Diagnostics::log ("MIDI learn: move a control for " + ShortcutManager::getActionLabel (action));
    return true;
}

void LearnCommands::learnKey (int action)
{
    if (juce::isPositiveAndBelow (action, (int) ShortcutManager::numActions))
        DialogHost::logNotBuilt ("Learning a key for " + ShortcutManager::getActionLabel (action), "Controls window");
}
