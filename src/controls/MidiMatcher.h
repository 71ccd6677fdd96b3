#pragma once

#include "controls/MidiControl.h"
#include <functional>
#include <vector>

// Matches incoming MIDI against the mappings of the current control set and
// keeps each mapping's runtime state (last value, press time, hold fired):
// which message fires which command, which is consumed and kept from the
// plug-ins, and which held switches fire from the timer. Elapsed times are
// unsigned differences of JUCE's millisecond counter, so a wrap of the
// counter does not break them.
//
// Pure functions over the caller's list: the MIDI manager calls them under
// its lock, on the MIDI callback thread and the message thread.
class MidiMatcher
{
public:
    static constexpr juce::uint32 holdMs = 2000;

    struct Result
    {
        bool consumed = false;      // the message belongs to a mapping
        bool fire = false;
        MidiControl::Command command;
        bool fromHold = false;
    };

    // The result of one message from a Host device. The tap mapping of a
    // control is its first one that is not a cc hold; its hold mapping is the
    // last cc hold.
    static Result match (std::vector<MidiControl::Mapping>& mappings, const juce::String& device,
                         const juce::MidiMessage& message, juce::uint32 nowMs, int controlSet);

    // Fires every hold mapping of the control set whose switch has been down
    // for holdMs without firing yet, and whose device hasHost accepts.
    static void fireHeldMappings (std::vector<MidiControl::Mapping>& mappings, juce::uint32 nowMs, int controlSet,
                                  const std::function<bool (const juce::String& device)>& hasHost,
                                  const std::function<void (const MidiControl::CommandEvent&)>& fired);

    // A hold mapping's switch is down and has not fired yet.
    static bool isHoldPending (const std::vector<MidiControl::Mapping>& mappings);

private:
    MidiMatcher() = delete;
};
