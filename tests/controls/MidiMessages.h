/*
 * Wraps juce::MidiMessage factories in inline functions taking plain ints, so several test files
 * can include them; channels count from 1, as in JUCE.
 */
#pragma once

// Short names for the MIDI messages the control tests play.

#include <juce_audio_basics/juce_audio_basics.h>

namespace midimsg
{
    inline juce::MidiMessage cc (int channel, int number, int value)
    {
        return juce::MidiMessage::controllerEvent (channel, number, value);
    }

    // The cast selects JUCE's overload for velocities of 0 to 127 rather than the float one, which
    // expects 0 to 1.
    inline juce::MidiMessage noteOn (int channel, int note, int velocity = 100)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    inline juce::MidiMessage noteOff (int channel, int note)
    {
        return juce::MidiMessage::noteOff (channel, note);
    }

    inline juce::MidiMessage program (int channel, int number)
    {
        return juce::MidiMessage::programChange (channel, number);
    }

    inline juce::MidiMessage mmc (int command)
    {
        return juce::MidiMessage::midiMachineControlCommand ((juce::MidiMessage::MidiMachineControlCommand) command);
    }
}
