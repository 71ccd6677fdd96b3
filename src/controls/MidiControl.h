#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <bitset>

// The records of MIDI control: what a MIDI control runs (Command), one
// binding of a control to a command (Mapping), one MIDI input with its roles
// (Device) and a fired command on its way to the message thread
// (CommandEvent); with the classification of incoming messages and the texts
// the pages show. MidiManager holds the lists; the settings file, the matcher
// and MIDI learn work on them. Plain values, no thread of their own: whoever
// holds a list guards it.
struct MidiControl
{
    enum MessageType { cc = 0, pc = 1, note = 2, mmc = 3 };
    enum Trigger { press = 0, release = 1, change = 2, hold = 3 };
    enum CommandKind { shortcut = 0, preset = 1, bypass = 2 };

    // The action a default command runs: none (ShortcutManager::noAction).
    static constexpr int noAction = 39;

    struct Command
    {
        int kind = shortcut;
        int action = noAction;
        juce::String preset;
        int slot = -1;

        bool operator== (const Command& other) const
        {
            return kind == other.kind && action == other.action && preset == other.preset && slot == other.slot;
        }
        bool operator!= (const Command& other) const   { return ! operator== (other); }
    };

    struct Mapping
    {
        juce::String device;
        int channel = 1;            // 1-16; 0 for mmc
        MessageType type = cc;
        int number = 0;             // 0-127
        Trigger trigger = press;
        Command command;
        int set = 0;                // 0 every control set, else 1 or 2

        // Runtime state, never saved.
        bool hasLastValue = false;
        int lastValue = 0;
        juce::uint32 pressedAtMs = 0;
        bool holdFired = false;

        bool isHold() const noexcept   { return trigger == hold; }

        // Same device, channel, type and number, and both or neither hold.
        bool hasSameSource (const Mapping& other) const
        {
            return hasSameControl (other) && isHold() == other.isHold();
        }
        bool hasSameControl (const Mapping& other) const
        {
            return device == other.device && channel == other.channel && type == other.type && number == other.number;
        }
        // Sets 0 and n overlap, as do equal sets.
        bool sharesSetWith (int otherSet) const noexcept
        {
            return set == otherSet || set == 0 || otherSet == 0;
        }
        void clearRuntime() noexcept
        {
            hasLastValue = false;
            holdFired = false;
        }
    };

    // What one learn did to the mapping list, so that it can be undone
    // alone: the mapping added, the ones it replaced and the ones it moved
    // to the other set (as they were before).
    struct LearnedChange
    {
        Mapping added;
        std::vector<Mapping> replaced, moved;
    };

    // Notes forwarded to one queue and not released yet, by (channel - 1) * 128 + note.
    using NoteSet = std::bitset<16 * 128>;

    struct Device
    {
        juce::String id, name;
        bool connected = false;
        bool host = false, plugin = false;
        bool setupOffered = false;
        // Host is on for the run only (the footswitch wizard asked): saved as off.
        bool temporaryHost = false;

        // Runtime, never saved: notes and sustain forwarded per queue.
        NoteSet pluginNotes, keysNotes;
        juce::uint16 pluginSustain = 0, keysSustain = 0;
    };

    struct CommandEvent
    {
        int kind = shortcut;
        int action = noAction;
        juce::String preset;
        int slot = -1;
        bool fromHold = false;      // fired by a switch held for 2 s
    };

    static CommandEvent eventFor (const Command& command, bool fromHold);

    // What a message is to the matcher: cc (controller number and value), pc
    // (program, value 1), note (127 on, 0 off; a note-on of velocity 0 is
    // off) or mmc (command byte, value 127, channel 0). Other messages are
    // not classified.
    struct Classified
    {
        bool valid = false;
        MessageType type = cc;
        int channel = 0;
        int number = 0;
        int value = 0;
    };

    static Classified classify (const juce::MidiMessage&);

    // The texts of the pages: "Load preset: Clean", "Bypass slot 2", the
    // action's label; "CC 20 | ch 1", "Note 60 | ch 10", "MMC Play".
    static juce::String describeCommand (const Command&);
    static juce::String describeSource (const Mapping&);
    static juce::String mmcCommandName (int command);

    // The names midi_settings.xml stores the enumerations by.
    static const char* typeName (MessageType);
    static const char* triggerName (Trigger);
    static const char* kindName (int kind);

private:
    MidiControl() = delete;
};
