// MIDI learn: what a plain learn and a momentary-switch learn accept, the
// prompt of the momentary learn, and how a learned mapping replaces the
// bindings it competes with in its control set.

#include "controls/MidiLearn.h"
#include "controls/ShortcutManager.h"
#include "MidiMessages.h"
#include <gtest/gtest.h>

using namespace midimsg;
using MC = MidiControl;
using SM = ShortcutManager;

namespace
{
    // Plays hand-made MIDI messages into a MidiLearn and checks which control it takes, what it
    // prompts and how the result changes a list of mappings. A learn starts with begin, which sets
    // the command, trigger, footswitch filter and control set; capture then looks at one message
    // at a time until it reports a commit, and commit merges a mapping into the list. Times are
    // passed in as milliseconds, so the timeout is tested without waiting. Changing the trigger of
    // an existing mapping needs no learn at all.
    const juce::String pedal ("alsa:Pedal:0");

    MC::Command shortcut (int action)
    {
        MC::Command c;
        c.action = action;
        return c;
    }

    MC::Mapping binding (int number, int action, int set, MC::Trigger trigger = MC::press)
    {
        // Message type and channel keep their defaults and the device is always the same, so two
        // bindings with equal numbers stand for the same control.
        MC::Mapping m;
        m.device = pedal;
        m.number = number;
        m.command = shortcut (action);
        m.set = set;
        m.trigger = trigger;
        return m;
    }

    // Plays messages into a learn; the mapping it commits, if any.
    std::optional<MC::Mapping> learnFrom (MidiLearn& learn, std::initializer_list<juce::MidiMessage> messages,
                                          juce::uint32 t = 1000)
    {
        // Playing stops at the first commit and the rest are dropped. The learn is not restarted
        // here, so several calls in a row continue one learn; all messages of a call share the
        // time t.
        for (const auto& m : messages)
        {
            MC::Mapping learned;

            if (learn.capture (pedal, m, t, learned) == MidiLearn::Outcome::committed)
                return learned;
        }

        return std::nullopt;
    }

    juce::String describe (const std::vector<MC::Mapping>& mappings)
    {
        // Writes the mappings in list order, so order is compared too: "20h:sceneA@1" is control
        // 20 on hold for sceneA in set 1. Device, type and channel are left out and therefore not
        // compared.
        juce::StringArray out;
        for (const auto& m : mappings)
            out.add (juce::String (m.number) + (m.isHold() ? "h" : "") + ":" + SM::getActionId (m.command.action)
                     + "@" + juce::String (m.set));
        return out.joinIntoString (" ");
    }
}

TEST (MidiLearn, APlainLearnTakesTheFirstSuitableControl)
{
    struct Case { const char* name; bool footswitchOnly; std::vector<juce::MidiMessage> messages;
                  MC::MessageType type; int number; int channel; MC::Trigger trigger; };
    const Case cases[] = {
        { "a switch that sends 0 when pressed fires on release", false, { cc (1, 20, 0) }, MC::cc, 20, 1, MC::release },
        { "a switch sending 127", false, { cc (3, 21, 127) }, MC::cc, 21, 3, MC::press },
        { "footswitch-only skips a turning knob", true, { cc (1, 7, 40), cc (1, 7, 90), cc (1, 64, 127) },
          MC::cc, 64, 1, MC::press },
        { "a note-off is skipped, the note-on taken", false, { noteOff (1, 60), noteOn (1, 62) }, MC::note, 62, 1, MC::press },
        { "footswitch-only takes program changes", true, { program (2, 5) }, MC::pc, 5, 2, MC::press },
        { "MMC has channel 0", false, { juce::MidiMessage::pitchWheel (1, 3), mmc (2) }, MC::mmc, 2, 0, MC::press },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiLearn learn;
        // Each learn asks for press, yet the first case expects release: a controller whose first
        // message has value 0 makes the learn change the trigger.
        learn.begin (shortcut (SM::sceneB), MC::press, c.footswitchOnly, 1);
        std::optional<MC::Mapping> learned;

        // Nothing is played after a commit; a further message that commits nothing would overwrite
        // the learned mapping with an empty result.
        for (const auto& m : c.messages)
            if (! learned)
                learned = learnFrom (learn, { m });

        ASSERT_TRUE (learned.has_value());
        EXPECT_EQ (learned->device, pedal);
        EXPECT_EQ (learned->type, c.type);
        EXPECT_EQ (learned->number, c.number);
        EXPECT_EQ (learned->channel, c.channel);
        EXPECT_EQ (learned->trigger, c.trigger);
        EXPECT_EQ (learned->command, shortcut (SM::sceneB));
    }
}

TEST (MidiLearn, AMomentaryLearnWaitsForTheSameSwitchToGoHighAndLow)
{
    MidiLearn learn;
    learn.begin (shortcut (SM::nextPreset), MC::hold, false, 0);
    EXPECT_EQ (learn.getPrompt(), "Move a MIDI control: press and release a Momentary CC switch.");

    // Programs and notes are ignored; a low controller only shows.
    EXPECT_FALSE (learnFrom (learn, { program (1, 3), noteOn (1, 60), cc (1, 20, 10) }));
    // A value of 10 is shown but does not tie the learn to this controller; the 127 below does.
    EXPECT_EQ (learn.getPrompt(), "Move a MIDI control: CC 20 = 10; waiting for a high value.");

    EXPECT_FALSE (learnFrom (learn, { cc (1, 20, 127) }, 2000));
    EXPECT_EQ (learn.getPrompt(), "Move a MIDI control: CC 20 ch 1 = 127; release the same button.");

    // Another switch's low value binds nothing, and does not take over.
    EXPECT_FALSE (learnFrom (learn, { cc (1, 21, 127), cc (1, 21, 0) }));
    EXPECT_EQ (learn.getPrompt(), "Move a MIDI control: waiting for CC 20 ch 1 low; last CC 21 = 0.");

    // 3 s without the low value: the prompt says so once, and the learn goes on.
    EXPECT_FALSE (learn.checkTimeout (4999));
    // The high value came at 2000, so the 3000 ms are up at exactly 5000: 4999 is too early, and
    // 5100 returns false because the timeout was already told. The CC 21 messages, played at 1000,
    // did not restart the count; counted from there it would have ended at 4000 and the check at
    // 4999 would have returned true.
    EXPECT_TRUE (learn.checkTimeout (5000));
    EXPECT_FALSE (learn.checkTimeout (5100));
    EXPECT_EQ (learn.getPrompt(), "Move a MIDI control: no low value for CC 20 ch 1; set FBV to Momentary.");

    // The timeout changed only the prompt, so the low value of CC 20 still completes the pair.
    const auto learned = learnFrom (learn, { cc (1, 20, 0) });
    ASSERT_TRUE (learned.has_value());
    EXPECT_EQ (learned->number, 20);
    EXPECT_EQ (learned->trigger, MC::hold);
    EXPECT_EQ (learned->command, shortcut (SM::nextPreset));

    // A plain learn shows no prompt.
    learn.begin (shortcut (SM::sceneA), MC::press, false, 0);
    EXPECT_EQ (learn.getPrompt(), "");
}

TEST (MidiLearn, ALearnedBindingReplacesWhatCompetesWithItInItsSet)
{
    struct Case { const char* name; std::vector<MC::Mapping> before; MC::Mapping learned; int set; const char* after; };
    // The learned mappings carry set 0, but the result takes the set given to begin. A set-0
    // binding reaches every set: left alone it would compete in set 1, and deleted it would be
    // lost in set 2, hence the move. Survivors keep their order and the new binding goes last. In
    // the last case the hold for sceneD goes, while sceneC stays because its trigger is press.
    const Case cases[] = {
        // Control 20 for sceneA in set 1: the old set-1 bindings of sceneA and
        // of control 20 go; set-0 ones move to set 2; other sets stay.
        { "set 1",
          { binding (30, SM::sceneA, 1), binding (20, SM::sceneC, 1), binding (31, SM::sceneA, 0),
            binding (20, SM::sceneD, 0), binding (32, SM::sceneA, 2), binding (33, SM::sceneB, 1) },
          binding (20, SM::sceneA, 0), 1,
          "31:sceneA@2 20:sceneD@2 32:sceneA@2 33:sceneB@1 20:sceneA@1" },
        { "set 0 reaches every set",
          { binding (30, SM::sceneA, 1), binding (20, SM::sceneC, 2), binding (33, SM::sceneB, 1) },
          binding (20, SM::sceneA, 0), 0,
          "33:sceneB@1 20:sceneA@0" },
        { "a hold keeps the same switch's tap binding",
          { binding (20, SM::sceneC, 1), binding (20, SM::sceneD, 1, MC::hold) },
          binding (20, SM::nextPreset, 0, MC::hold), 1,
          "20:sceneC@1 20h:nextPreset@1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiLearn learn;
        learn.begin (c.learned.command, c.learned.trigger, false, c.set);
        // commit edits the list in place, so it works on a copy of the constant case. It is called
        // without any capture before it, which tests the merging by itself.
        auto mappings = c.before;
        learn.commit (mappings, c.learned);
        EXPECT_EQ (describe (mappings), c.after);
        EXPECT_FALSE (learn.isLearning());
    }
}

TEST (MidiLearn, ChangingATriggerRemovesTheOtherBindingsOfThatControlAndKind)
{
    std::vector<MC::Mapping> mappings { binding (20, SM::sceneA, 1), binding (20, SM::sceneB, 2, MC::hold),
                                        binding (20, SM::sceneC, 1, MC::hold), binding (21, SM::sceneD, 1, MC::hold) };

    // Index 4 is one past the last of the four mappings and is refused.
    EXPECT_FALSE (MidiLearn::setMappingTrigger (mappings, 4, MC::press));
    ASSERT_TRUE (MidiLearn::setMappingTrigger (mappings, 0, MC::hold));
    // Control 20 turns into a hold for sceneA, so its other holds, sceneB and sceneC, go, even
    // though sceneB is in set 2. Control 21 is untouched but moves from index 3 to 1, so indexes
    // from before the call no longer fit.
    EXPECT_EQ (describe (mappings), "20h:sceneA@1 21h:sceneD@1");

    // A hold only exists for controllers.
    mappings[1].type = MC::note;
    EXPECT_FALSE (MidiLearn::setMappingTrigger (mappings, 1, MC::hold));
    EXPECT_EQ (mappings[1].trigger, MC::hold);   // unchanged as it was
}
