/*
 * Converts between raw MIDI messages, stored commands and readable text. classify reduces a
 * message to a type, channel, number and value, eventFor turns a bound command into an event, and
 * the remaining functions supply page texts and the names used in the settings file. All are
 * static and keep no state between calls.
 */
#include "controls/MidiControl.h"
#include "controls/ShortcutManager.h"

MidiControl::CommandEvent MidiControl::eventFor (const Command& command, bool fromHold)
{
    // The fields are copied, preset name included, so the event stays valid when the mapping list
    // changes before it is handled.
    CommandEvent event;
    event.kind = command.kind;
    event.action = command.action;
    event.preset = command.preset;
    event.slot = command.slot;
    event.fromHold = fromHold;
    return event;
}

MidiControl::Classified MidiControl::classify (const juce::MidiMessage& m)
{
    Classified c;

    if (m.isController())
    {
        c = { true, cc, m.getChannel(), m.getControllerNumber(), m.getControllerValue() };
    }
    else if (m.isProgramChange())
    {
        c = { true, pc, m.getChannel(), m.getProgramChangeNumber(), 1 };
    }
    else if (m.isNoteOn (false))
    {
        // The velocity is dropped in favour of 127 or 0, so a softly played note counts as fully
        // on. A note-on with velocity 0 fails this test and is caught by the note-off test below.
        c = { true, note, m.getChannel(), m.getNoteNumber(), 127 };
    }
    else if (m.isNoteOff (true))
    {
        c = { true, note, m.getChannel(), m.getNoteNumber(), 0 };
    }
    else if (m.isMidiMachineControlMessage())
    {
        // F0 7F <device> 06 <command> ... F7
        c = { true, mmc, 0, m.getRawData()[4], 127 };
    }

    return c;
}

juce::String MidiControl::describeCommand (const Command& command)
{
    switch (command.kind)
    {
        case shortcut:  return ShortcutManager::getActionLabel (command.action);
        case preset:    return "Load preset: " + command.preset;
        // Slots count from 0 in the command and from 1 on the page, so slot 1 reads "Bypass slot
        // 2".
        case bypass:    return "Bypass slot " + juce::String (command.slot + 1);
        default:        return {};
    }
}

juce::String MidiControl::describeSource (const Mapping& mapping)
{
    switch (mapping.type)
    {
        case cc:    return "CC " + juce::String (mapping.number) + " | ch " + juce::String (mapping.channel);
        case pc:    return "Program " + juce::String (mapping.number) + " | ch " + juce::String (mapping.channel);
        case note:  return "Note " + juce::String (mapping.number) + " | ch " + juce::String (mapping.channel);
        case mmc:   return "MMC " + mmcCommandName (mapping.number);
        default:    return {};
    }
}

juce::String MidiControl::mmcCommandName (int command)
{
    switch (command)
    {
        case 1:  return "Stop";
        case 2:  return "Play";
        case 3:  return "Play (deferred)";
        case 4:  return "Fast forward";
        case 5:  return "Rewind";
        case 6:  return "Record";
        case 7:  return "Record exit";
        case 9:  return "Pause";
        default: return juce::String (command);
    }
}

const char* MidiControl::typeName (MessageType type)
{
    // The names are indexed by the enumeration's value, so their order must follow it. A value
    // outside the range, such as one cast from a bad number, gives an empty string instead of
    // reading past the array.
    static const char* const names[] = { "cc", "pc", "note", "mmc" };
    return juce::isPositiveAndBelow ((int) type, 4) ? names[type] : "";
}

const char* MidiControl::triggerName (Trigger trigger)
{
    static const char* const names[] = { "press", "release", "change", "hold" };
    return juce::isPositiveAndBelow ((int) trigger, 4) ? names[trigger] : "";
}

const char* MidiControl::kindName (int kind)
{
    static const char* const names[] = { "shortcut", "preset", "bypass" };
    return juce::isPositiveAndBelow (kind, 3) ? names[kind] : "";
}
