/*
 * Decides which command a MIDI message fires and updates the matched mappings in place. For a cc
 * hold, match() records the press, and fireHeldMappings() fires later, once the switch has been
 * down for holdMs; both must be given the same clock. isHoldPending() tells whether a held switch
 * still has a command to come. The two firing paths share holdFired, so one press runs at most one
 * command.
 */
#include "controls/MidiMatcher.h"

namespace
{
    // Set 0 belongs to every control set; with set 2 current, mappings of sets 0 and 2 match.
    bool inSet (const MidiControl::Mapping& m, int controlSet) noexcept
    {
        return m.set == 0 || m.set == controlSet;
    }
}

MidiMatcher::Result MidiMatcher::match (std::vector<MidiControl::Mapping>& mappings, const juce::String& device,
                                        const juce::MidiMessage& message, juce::uint32 now, int controlSet)
{
    Result result;
    const auto c = MidiControl::classify (message);

    if (! c.valid)
        return result;

    MidiControl::Mapping* tap = nullptr;
    MidiControl::Mapping* holdMapping = nullptr;

    for (auto& m : mappings)
    {
        if (m.type != c.type || m.number != c.number || m.channel != c.channel || ! inSet (m, controlSet)
            || m.device != device)
            continue;

        if (m.trigger == MidiControl::hold && m.type == MidiControl::cc)
            holdMapping = &m;
        else if (tap == nullptr)
            tap = &m;
    }

    if (tap == nullptr && holdMapping == nullptr)
        return result;

    // Consumed even when nothing fires, so a switch's release is kept back together with its
    // press.
    result.consumed = true;
    const int v = c.value;

    if (holdMapping != nullptr)
    {
        // Only a crossing of 64 counts: a repeated high value must not restart the press time.
        const bool wasHigh = holdMapping->hasLastValue && holdMapping->lastValue >= 64;

        if (v >= 64 && ! wasHigh)
        {
            holdMapping->pressedAtMs = now;
            holdMapping->holdFired = false;
        }
        else if (v < 64 && wasHigh)
        {
            if (! holdMapping->holdFired)
            {
                // The release can arrive before the timer has fired the hold. Pressed at 1000 ms,
                // a release at 2500 runs the tap command (1500 < 2000), and one at 3200 runs the
                // hold command here.
                if (now - holdMapping->pressedAtMs >= holdMs)
                {
                    result.fire = true;
                    result.command = holdMapping->command;
                    result.fromHold = true;
                }
                else if (tap != nullptr)
                {
                    result.fire = true;
                    result.command = tap->command;
                }
            }

            holdMapping->holdFired = false;
        }

        holdMapping->hasLastValue = true;
        holdMapping->lastValue = v;

        // The tap's value is not tracked on this path, so it is forgotten rather than left stale.
        if (tap != nullptr)
            tap->hasLastValue = false;

        return result;
    }

    auto& m = *tap;
    // Filled in even when fire stays false, so callers must test fire first.
    result.command = m.command;

    switch (m.type)
    {
        case MidiControl::pc:
        case MidiControl::mmc:
            result.fire = true;
            return result;

        case MidiControl::note:
            // Velocities 100, 90, 0, 80 fire on 100 and 80: a note must return to zero before it
            // fires again.
            result.fire = v != 0 && ! (m.hasLastValue && m.lastValue != 0);
            m.hasLastValue = true;
            m.lastValue = v;
            return result;

        case MidiControl::cc:
            switch (m.trigger)
            {
                case MidiControl::press:
                    // A knob rising through 64 fires once; a switch that sends
                    // the same high value on every press fires every time.
                    result.fire = v >= 64 && (! m.hasLastValue || m.lastValue < 64 || m.lastValue == v);
                    break;
                case MidiControl::release:
                    result.fire = v < 64;
                    break;
                case MidiControl::change:
                    result.fire = ! m.hasLastValue || v != m.lastValue;
                    break;
                // A cc hold mapping never becomes the tap, so this case only completes the switch.
                case MidiControl::hold:
                    break;
            }

            m.hasLastValue = true;
            m.lastValue = v;
            return result;
    }

    return result;
}

void MidiMatcher::fireHeldMappings (std::vector<MidiControl::Mapping>& mappings, juce::uint32 now, int controlSet,
                                    const std::function<bool (const juce::String&)>& hasHost,
                                    const std::function<void (const MidiControl::CommandEvent&)>& fired)
{
    for (auto& m : mappings)
    {
        if (m.trigger != MidiControl::hold || ! m.hasLastValue || m.lastValue < 64 || m.holdFired
            || now - m.pressedAtMs < holdMs || ! inSet (m, controlSet) || ! hasHost (m.device))
            continue;

        // Marked before the callback, which runs inside the loop and must not add or remove
        // mappings.
        m.holdFired = true;
        fired (MidiControl::eventFor (m.command, true));
    }
}

bool MidiMatcher::isHoldPending (const std::vector<MidiControl::Mapping>& mappings)
{
    for (const auto& m : mappings)
        if (m.trigger == MidiControl::hold && m.hasLastValue && m.lastValue >= 64 && ! m.holdFired)
            return true;

    return false;
}
