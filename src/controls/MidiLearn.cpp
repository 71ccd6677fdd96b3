/*
 * Runs one learn at a time and edits the mapping list with its result. begin() arms the state,
 * capture() judges messages until it reports committed, and commit() then changes the list and
 * ends the learn; capture() itself leaves it running. A hold learn passes through a middle state,
 * in which highSeen is true and pendingMapping holds the candidate. undo() works from the record
 * that commit() returns, and like setMappingTrigger() it uses none of the learn's state.
 */
#include "controls/MidiLearn.h"
#include <algorithm>

void MidiLearn::begin (const MidiControl::Command& command, MidiControl::Trigger trigger, bool footswitchOnly, int set)
{
    learnCommand = command;
    learnTrigger = trigger;
    learnFootswitchOnly = footswitchOnly;
    learnSet = juce::jlimit (0, 2, set);
    // pendingMapping may keep old contents, because it is not read until highSeen is true again.
    highSeen = noLowValue = false;
    lastCcNumber = lastCcValue = lastCcChannel = -1;
    learning = true;
}

void MidiLearn::cancel() noexcept
{
    learning = false;
    highSeen = false;
}

MidiLearn::Outcome MidiLearn::capture (const juce::String& device, const juce::MidiMessage& message,
                                       juce::uint32 now, MidiControl::Mapping& learned)
{
    if (! learning)
        return Outcome::ignored;

    const auto c = MidiControl::classify (message);

    if (! c.valid)
        return Outcome::ignored;

    if (learnTrigger != MidiControl::hold)
    {
        // A note with value 0 cannot start a binding, so letting go of a key that was already down
        // does not end the learn.
        if (c.type == MidiControl::note && c.value == 0)
            return Outcome::ignored;

        // With footswitchOnly a controller must send exactly 127: a pedal passing through 90 is
        // ignored. Notes are not held to this.
        if (learnFootswitchOnly && c.type == MidiControl::cc && c.value != 127)
            return Outcome::ignored;

        learned = {};
        learned.device = device;
        learned.channel = c.channel;
        learned.type = c.type;
        learned.number = c.number;
        learned.command = learnCommand;
        learned.trigger = learnTrigger;

        // A switch that sends its low value when pressed fires on that value.
        if (c.type == MidiControl::cc && learnTrigger == MidiControl::press && c.value < 64)
            learned.trigger = MidiControl::release;

        return Outcome::committed;
    }

    if (c.type != MidiControl::cc)
        return Outcome::ignored;

    // Recorded before the message is judged, so that the prompt can also show a controller that
    // does not advance the learn.
    lastCcNumber = c.number;
    lastCcValue = c.value;
    lastCcChannel = c.channel;

    if (! highSeen)
    {
        if (c.value >= 64)
        {
            pendingMapping = {};
            pendingMapping.device = device;
            pendingMapping.channel = c.channel;
            pendingMapping.type = MidiControl::cc;
            pendingMapping.number = c.number;
            pendingMapping.command = learnCommand;
            pendingMapping.trigger = MidiControl::hold;
            highSeen = true;
            noLowValue = false;
            // checkTimeout() counts from this first high value; later high values do not restart
            // it.
            highTimeMs = now;
        }

        return Outcome::progressed;
    }

    // A second switch pressed meanwhile does not replace the pending one.
    if (c.value < 64 && device == pendingMapping.device && c.channel == pendingMapping.channel
        && c.number == pendingMapping.number)
    {
        // The low value just confirms the switch: CC 20 at 127 and then at 0 on the same device
        // and channel yields the mapping built from the 127.
        learned = pendingMapping;
        return Outcome::committed;
    }

    return Outcome::progressed;
}

MidiControl::LearnedChange MidiLearn::commit (std::vector<MidiControl::Mapping>& mappings, MidiControl::Mapping m)
{
    // The set given to begin() wins over whatever the learned mapping carries.
    m.set = learnSet;
    m.clearRuntime();

    MidiControl::LearnedChange change;

    auto bindsTheSame = [&m] (const MidiControl::Mapping& other)
    {
        return other.command == m.command || other.hasSameSource (m);
    };

    // A set-0 binding keeps working in the other set.
    if (m.set != 0)
        for (auto& other : mappings)
            if (other.set == 0 && bindsTheSame (other))
            {
                // The copy is taken before the set changes, so undo() can read the old set from
                // it. 3 - m.set turns 1 into 2 and 2 into 1. This must come before the overlap
                // check, which would otherwise still see these bindings in set 0.
                change.moved.push_back (other);
                other.set = 3 - m.set;
            }

    for (const auto& other : mappings)
        if (other.sharesSetWith (m.set) && bindsTheSame (other))
            change.replaced.push_back (other);

    // The condition must stay the same as in the loop above, or a binding would vanish without a
    // record for undo().
    mappings.erase (std::remove_if (mappings.begin(), mappings.end(),
                                    [&] (const MidiControl::Mapping& other)
                                    {
                                        return other.sharesSetWith (m.set) && bindsTheSame (other);
                                    }),
                    mappings.end());

    mappings.push_back (m);
    change.added = m;
    learning = false;
    highSeen = false;
    return change;
}

void MidiLearn::undo (std::vector<MidiControl::Mapping>& mappings, const MidiControl::LearnedChange& change)
{
    // The sets may have been collapsed since: a binding is found in any set.
    const auto sameBinding = [] (const MidiControl::Mapping& a, const MidiControl::Mapping& b)
    {
        return a.hasSameControl (b) && a.trigger == b.trigger && a.command == b.command;
    };

    // The learned mapping goes first; left in the list, it would count as having taken the place
    // of the bindings restored below.
    mappings.erase (std::remove_if (mappings.begin(), mappings.end(),
                                    [&] (const MidiControl::Mapping& m) { return sameBinding (m, change.added); }),
                    mappings.end());

    for (const auto& before : change.moved)
        for (auto& m : mappings)
            if (sameBinding (m, before))
                m.set = before.set;

    for (auto old : change.replaced)
    {
        // Bindings put back earlier in this loop count too, so two old ones that clash do not both
        // return.
        const auto taken = std::any_of (mappings.begin(), mappings.end(), [&old] (const MidiControl::Mapping& m)
        {
            return m.sharesSetWith (old.set) && (m.command == old.command || m.hasSameSource (old));
        });

        if (! taken)
        {
            old.clearRuntime();
            mappings.push_back (old);
        }
    }
}

bool MidiLearn::checkTimeout (juce::uint32 now) noexcept
{
    // The unsigned difference survives the wrap of the millisecond counter: a high value at
    // 4294967196 and now at 100 give 200. At 2999 ms the answer is still false, at 3000 true.
    if (! learning || ! highSeen || noLowValue || now - highTimeMs < noLowValueMs)
        return false;

    noLowValue = true;
    return true;
}

juce::String MidiLearn::getPrompt() const
{
    if (! learning || learnTrigger != MidiControl::hold)
        return {};

    const juce::String prefix ("Move a MIDI control: ");

    if (lastCcNumber < 0)
        return prefix + "press and release a Momentary CC switch.";

    if (! highSeen)
        return prefix + "CC " + juce::String (lastCcNumber) + " = " + juce::String (lastCcValue)
               + "; waiting for a high value.";

    const auto source = "CC " + juce::String (pendingMapping.number) + " ch " + juce::String (pendingMapping.channel);

    // This comes before the last controller is looked at, so once the time has run out the advice
    // stays until the learn ends.
    if (noLowValue)
        return prefix + "no low value for " + source + "; set FBV to Momentary.";

    if (lastCcNumber == pendingMapping.number && lastCcChannel == pendingMapping.channel)
        return prefix + source + " = " + juce::String (lastCcValue) + "; release the same button.";

    return prefix + "waiting for " + source + " low; last CC " + juce::String (lastCcNumber) + " = "
           + juce::String (lastCcValue) + ".";
}

bool MidiLearn::setMappingTrigger (std::vector<MidiControl::Mapping>& mappings, int index, MidiControl::Trigger trigger)
{
    if (! juce::isPositiveAndBelow (index, (int) mappings.size()))
        return false;

    auto& target = mappings[(size_t) index];

    if (trigger == MidiControl::hold && target.type != MidiControl::cc)
        return false;

    target.trigger = trigger;
    target.clearRuntime();
    // A copy, because erasing moves elements and the reference could then show another mapping. It
    // is taken after the trigger is set, since a hold and a plain trigger on one control are
    // different sources.
    const auto changed = target;

    // From the back, an erase below index shifts the kept mapping down, but never to a position
    // still to be visited: with index 2, erasing 1 puts it at 1 and the loop goes on at 0.
    for (int i = (int) mappings.size(); --i >= 0;)
        if (i != index && mappings[(size_t) i].hasSameSource (changed))
            mappings.erase (mappings.begin() + i);

    return true;
}
