// Which messages fire which mapping: triggers, knobs and switches, notes,
// control sets, and a switch with both a tap and a hold command.

#include "controls/MidiMatcher.h"
#include "controls/ShortcutManager.h"
#include "MidiMessages.h"
#include <gtest/gtest.h>

using namespace midimsg;
using MC = MidiControl;

namespace
{
    // Builds a mapping on the pedal that answers the messages messageFor makes. MMC is system
    // exclusive and carries no channel, so its mapping gets channel 0; the others listen on
    // channel 1. Set 0 applies in every control set.
    MC::Mapping mapping (MC::MessageType type, int number, MC::Trigger trigger, int action, int set = 0)
    {
        MC::Mapping m;
        m.device = "alsa:Pedal:0";
        m.channel = type == MC::mmc ? 0 : 1;
        m.type = type;
        m.number = number;
        m.trigger = trigger;
        m.command.action = action;
        m.set = set;
        return m;
    }

    // Turns a table value into a message on channel 1. For a note, 0 becomes a real note-off;
    // program changes and MMC carry no value, so there it only counts repetitions.
    juce::MidiMessage messageFor (MC::MessageType type, int number, int value)
    {
        switch (type)
        {
            case MC::cc:   return cc (1, number, value);
            case MC::pc:   return program (1, number);
            case MC::note: return value > 0 ? noteOn (1, number, value) : noteOff (1, number);
            case MC::mmc:  return mmc (number);
        }
        // Reached only for a type without a case above.
        return {};
    }
}

TEST (MidiMatcher, TriggersFireAsSwitchesAndKnobsMove)
{
    // One digit in fires per value sent: 1 where the command must run, 0 where it must not.
    struct Case { const char* name; MC::MessageType type; MC::Trigger trigger; std::vector<int> values; const char* fires; };
    // The rising knob fires only at 70, the first value past the middle, while a repeated 127
    // fires each time, since some switches never send 0. The falling knob needs no high value
    // before its releases. For change, the first value counts as a change: 10, 10, 11 gives 101.
    const Case cases[] = {
        { "switch 127 then 0, press", MC::cc, MC::press, { 127, 0 }, "10" },
        { "switch 127 then 0, release", MC::cc, MC::release, { 127, 0 }, "01" },
        { "switch 127 then 0, change", MC::cc, MC::change, { 127, 0 }, "11" },
        { "knob rising through 64, press", MC::cc, MC::press, { 60, 70, 80, 90 }, "0100" },
        { "knob falling, release", MC::cc, MC::release, { 50, 40, 30 }, "111" },
        { "switch sending 127 on every press", MC::cc, MC::press, { 127, 127, 127 }, "111" },
        { "change repeats nothing", MC::cc, MC::change, { 10, 10, 11 }, "101" },
        { "note on, off, on, on again", MC::note, MC::press, { 100, 0, 100, 90 }, "1010" },
        { "program changes always", MC::pc, MC::press, { 1, 1 }, "11" },
        { "MMC always", MC::mmc, MC::press, { 127, 127 }, "11" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Made anew for each case, because the matcher keeps the control's last state in the
        // mapping and one case would otherwise colour the next.
        std::vector<MC::Mapping> mappings { mapping (c.type, c.type == MC::mmc ? 2 : 20, c.trigger, ShortcutManager::sceneB) };
        juce::String fired;

        for (const auto v : c.values)
        {
            const auto r = MidiMatcher::match (mappings, "alsa:Pedal:0", messageFor (c.type, c.type == MC::mmc ? 2 : 20, v),
                                               1000, 1);
            // A message that belongs to a mapping is consumed even when it runs nothing.
            EXPECT_TRUE (r.consumed);
            fired << (r.fire ? "1" : "0");

            if (r.fire)
                EXPECT_EQ (r.command.action, ShortcutManager::sceneB);
        }

        EXPECT_EQ (fired, c.fires);
    }
}

TEST (MidiMatcher, OnlyTheSameControlOfTheCurrentSetMatches)
{
    std::vector<MC::Mapping> mappings { mapping (MC::cc, 20, MC::press, ShortcutManager::sceneA, 2),
                                        mapping (MC::cc, 21, MC::press, ShortcutManager::sceneB, 0) };

    // Returns consumed and fire together. The mappings are captured by reference, so what one call
    // leaves in them carries over to the next.
    auto fires = [&] (const juce::String& device, const juce::MidiMessage& m, int set)
    {
        const auto r = MidiMatcher::match (mappings, device, m, 1000, set);
        return std::make_pair (r.consumed, r.fire);
    };

    EXPECT_EQ (fires ("alsa:Pedal:0", cc (1, 20, 127), 1), std::make_pair (false, false));   // set 2 sleeps in set 1
    EXPECT_EQ (fires ("alsa:Pedal:0", cc (1, 20, 127), 2), std::make_pair (true, true));
    EXPECT_EQ (fires ("alsa:Pedal:0", cc (1, 21, 127), 1), std::make_pair (true, true));     // set 0 fires in both
    // The release belongs to the press mapping: taken, but without a command.
    EXPECT_EQ (fires ("alsa:Pedal:0", cc (1, 21, 0), 2), std::make_pair (true, false));
    EXPECT_EQ (fires ("alsa:Pedal:0", cc (1, 21, 127), 2), std::make_pair (true, true));
    EXPECT_EQ (fires ("alsa:Pedal:0", cc (2, 21, 127), 1), std::make_pair (false, false));   // another channel
    EXPECT_EQ (fires ("alsa:Keys:0", cc (1, 21, 127), 1), std::make_pair (false, false));    // another device
    EXPECT_EQ (fires ("alsa:Pedal:0", juce::MidiMessage::pitchWheel (1, 100), 1), std::make_pair (false, false));
}

TEST (MidiMatcher, ASwitchRunsItsTapCommandOnAShortPressAndItsHoldCommandAfterTwoSeconds)
{
    // Both mappings share one control, so a press alone cannot tell which is meant and the tap has
    // to wait for the release.
    std::vector<MC::Mapping> mappings { mapping (MC::cc, 20, MC::press, ShortcutManager::sceneA),
                                        mapping (MC::cc, 20, MC::hold, ShortcutManager::sceneD) };
    std::vector<MC::CommandEvent> fromTimer;
    // Plays the manager's timer at time t, in set 1, with every device allowed to run commands.
    auto tick = [&] (juce::uint32 t)
    {
        MidiMatcher::fireHeldMappings (mappings, t, 1, [] (const juce::String&) { return true; },
                                       [&] (const MC::CommandEvent& e) { fromTimer.push_back (e); });
    };
    auto send = [&] (int value, juce::uint32 t) { return MidiMatcher::match (mappings, "alsa:Pedal:0", cc (1, 20, value), t, 1); };

    // Released after 500 ms: the tap command, on the release.
    EXPECT_FALSE (send (127, 1000).fire);
    // Only 400 ms into the press: too early for the hold. The empty check further down covers this
    // tick too.
    tick (1400);
    auto r = send (0, 1500);
    ASSERT_TRUE (r.fire);
    EXPECT_EQ (r.command.action, ShortcutManager::sceneA);
    EXPECT_FALSE (r.fromHold);

    // Held for 2 s: the hold command once, from the timer, and the release runs nothing.
    // Only while the switch is down and has not fired is a hold pending (the
    // manager's timer then runs fast).
    EXPECT_FALSE (MidiMatcher::isHoldPending (mappings));
    EXPECT_FALSE (send (127, 3000).fire);
    EXPECT_TRUE (MidiMatcher::isHoldPending (mappings));
    // 1999 ms after the press at 3000, one short of the limit; the tick at 5000 reaches exactly
    // 2000.
    tick (4999);
    EXPECT_TRUE (fromTimer.empty());
    tick (5000);
    EXPECT_FALSE (MidiMatcher::isHoldPending (mappings));
    // Still held, but the hold has already run, so the count below must stay at one.
    tick (5025);
    ASSERT_EQ (fromTimer.size(), 1u);
    EXPECT_EQ (fromTimer[0].action, ShortcutManager::sceneD);
    EXPECT_TRUE (fromTimer[0].fromHold);
    EXPECT_FALSE (send (0, 6000).fire);

    // Without a timer tick in between, a long press fires the hold on its release;
    // the millisecond counter may wrap meanwhile.
    const juce::uint32 nearWrap = 0xffffff00u;
    EXPECT_FALSE (send (127, nearWrap).fire);
    // The press came 256 ms before the counter wraps, so this time is 1844, smaller than the press
    // time. Unsigned subtraction still gives 2100 ms, enough for a hold.
    r = send (0, nearWrap + 2100);
    ASSERT_TRUE (r.fire);
    EXPECT_EQ (r.command.action, ShortcutManager::sceneD);
    EXPECT_TRUE (r.fromHold);

    // A held switch of another set, or of a device without Host, fires nothing from the timer.
    fromTimer.clear();
    send (127, 10000);
    // Moved after the press was recorded, so the switch is down while its hold mapping sleeps in
    // set 1.
    mappings[1].set = 2;
    tick (13000);
    // Right set and 3000 ms held, but the device is refused.
    MidiMatcher::fireHeldMappings (mappings, 13000, 2, [] (const juce::String&) { return false; },
                                   [&] (const MC::CommandEvent& e) { fromTimer.push_back (e); });
    EXPECT_TRUE (fromTimer.empty());
    // The refusals did not use up the hold: once set and device both fit, the same press still
    // fires.
    MidiMatcher::fireHeldMappings (mappings, 13000, 2, [] (const juce::String&) { return true; },
                                   [&] (const MC::CommandEvent& e) { fromTimer.push_back (e); });
    EXPECT_EQ (fromTimer.size(), 1u);
}
