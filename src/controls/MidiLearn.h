#pragma once

#include "controls/MidiControl.h"
#include <vector>

// MIDI learn: binds a command to the next control the player moves on a Host
// input. A plain learn takes the first suitable message; a momentary-switch
// learn (the hold trigger) waits for a controller to go high and then low
// again, and says in its prompt what it has seen.
//
// The state lives in the MIDI manager and is guarded by its lock: begin,
// cancel and the prompt run on the message thread, capture runs on the MIDI
// callback thread inside the manager's message processing, and commit edits
// the manager's mapping list. Nothing here saves or calls back; the manager
// does that on the message thread.
class MidiLearn
{
public:
    static constexpr juce::uint32 noLowValueMs = 3000;

    enum class Outcome { ignored, progressed, committed };

    void begin (const MidiControl::Command& command, MidiControl::Trigger trigger, bool footswitchOnly, int set);
    void cancel() noexcept;
    bool isLearning() const noexcept   { return learning; }

    // One message of a Host device while learning. On committed, the new
    // mapping is in learned; progressed means the prompt changed.
    Outcome capture (const juce::String& device, const juce::MidiMessage& message, juce::uint32 nowMs,
                     MidiControl::Mapping& learned);

    // Puts the learned mapping into the list: it takes the learn set; set-0
    // bindings of its command or source move to the other set when it is of
    // set 1 or 2; every overlapping binding of the same command or source
    // goes. Ends the learn; what it changed comes back.
    MidiControl::LearnedChange commit (std::vector<MidiControl::Mapping>& mappings, MidiControl::Mapping learned);

    // Takes one learn back, leaving everything else in the list as it is: its
    // mapping goes, the moved ones return to their set, and the replaced ones
    // come back unless a later binding took their command or control.
    static void undo (std::vector<MidiControl::Mapping>& mappings, const MidiControl::LearnedChange&);

    // The momentary learn's time-out: true once, when 3 s passed after the
    // high value without the low one. The learn goes on.
    bool checkTimeout (juce::uint32 nowMs) noexcept;

    // The progress text of a momentary-switch learn; empty otherwise.
    juce::String getPrompt() const;

    // Gives an existing mapping another trigger and removes every other
    // mapping of the same control and hold-ness, in any set. False (nothing
    // changed) for an index outside the list or a hold for a non-cc mapping.
    static bool setMappingTrigger (std::vector<MidiControl::Mapping>& mappings, int index, MidiControl::Trigger);

private:
    bool learning = false;
    MidiControl::Command learnCommand;
    MidiControl::Trigger learnTrigger = MidiControl::press;
    bool learnFootswitchOnly = false;
    int learnSet = 0;

    MidiControl::Mapping pendingMapping;
    bool highSeen = false, noLowValue = false;
    juce::uint32 highTimeMs = 0;
    int lastCcNumber = -1, lastCcValue = -1, lastCcChannel = -1;
};
