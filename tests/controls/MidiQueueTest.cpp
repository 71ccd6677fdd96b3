// The lock-free queues to the chains: order, overflow with its panic, and the
// keys panic's silencing messages.

#include "controls/MidiQueue.h"
#include "MidiMessages.h"
#include <gtest/gtest.h>

using namespace midimsg;

namespace
{
    std::vector<juce::MidiMessage> messagesOf (const juce::MidiBuffer& buffer)
    {
        std::vector<juce::MidiMessage> out;
        for (const auto meta : buffer)
        {
            EXPECT_EQ (meta.samplePosition, 0);
            out.push_back (meta.getMessage());
        }
        return out;
    }
}

TEST (MidiQueue, AFullQueueDropsWhatWaitsAndRaisesAPanic)
{
    MidiQueue queue;
    juce::MidiBuffer buffer;

    for (int i = 0; i < 1023; ++i)
        ASSERT_TRUE (queue.push (noteOn (1, i % 128)));

    EXPECT_FALSE (queue.push (noteOn (1, 1)));   // the 1024th overflows
    EXPECT_TRUE (queue.take (buffer, false));
    EXPECT_TRUE (buffer.isEmpty());

    // What comes after the read goes through, in order.
    ASSERT_TRUE (queue.push (noteOn (2, 60)));
    ASSERT_TRUE (queue.push (noteOff (2, 60)));
    EXPECT_FALSE (queue.take (buffer, false));
    const auto got = messagesOf (buffer);
    ASSERT_EQ (got.size(), 2u);
    EXPECT_TRUE (got[0].isNoteOn());
    EXPECT_TRUE (got[1].isNoteOff());

    // Only 1 to 3 bytes fit.
    EXPECT_FALSE (queue.push (mmc (2)));
    EXPECT_FALSE (queue.push (nullptr, 0));
}

TEST (MidiQueue, AKeysPanicSilencesEveryChannelBeforeTheQueuedNotes)
{
    MidiQueue queue;
    queue.flush (true);
    ASSERT_TRUE (queue.push (noteOn (1, 64)));   // written after the flush: delivered

    juce::MidiBuffer buffer;
    ASSERT_TRUE (queue.take (buffer, true));
    const auto got = messagesOf (buffer);
    ASSERT_EQ (got.size(), 65u);

    for (int channel = 1; channel <= 16; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto base = (size_t) (channel - 1) * 4;
        const int controllers[] = { 64, 120, 123, 121 };

        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_TRUE (got[base + k].isControllerOfType (controllers[k]));
            EXPECT_EQ (got[base + k].getChannel(), channel);
            EXPECT_EQ (got[base + k].getControllerValue(), 0);
        }
    }

    EXPECT_TRUE (got[64].isNoteOn());

    // A flush without panic drops silently.
    buffer.clear();
    queue.push (noteOn (1, 65));
    queue.flush (false);
    EXPECT_FALSE (queue.take (buffer, true));
    EXPECT_TRUE (buffer.isEmpty());
}
