// The lock-free queues to the chains: order, overflow with its panic, and the
// keys panic's silencing messages, and a writer and a reader at once.

#include "controls/MidiQueue.h"
#include "MidiMessages.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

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

// The writer and the reader at once, as the MIDI manager and the audio thread
// run: every message arrives once, whole and in order. Message i carries i in
// its bytes (three-byte controllers and two-byte program changes in turn), so
// a lost, doubled, reordered or torn message shows as the wrong bytes.
TEST (MidiQueue, AWriterAndAReaderAtOnceLoseAndTearNothing)
{
    constexpr int count = 200000;

    auto messageFor = [] (int i)
    {
        if (i % 2 == 0)
            return cc (1 + (i >> 14) % 16, (i >> 7) & 127, i & 127);

        return program (1 + (i >> 7) % 16, i & 127);
    };

    MidiQueue queue;
    std::atomic<bool> pushFailed { false };

    std::thread writer ([&]
    {
        for (int i = 0; i < count; ++i)
        {
            // Never more than the queue holds, so nothing is dropped on purpose.
            while (queue.getNumWaiting() >= MidiQueue::capacity - 1)
                std::this_thread::yield();

            if (! queue.push (messageFor (i)))
                pushFailed = true;
        }
    });

    juce::MidiBuffer buffer;
    buffer.ensureSize ((size_t) MidiQueue::capacity * 8);
    int received = 0;
    bool panicked = false;
    std::string firstFault;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;

    while (received < count && firstFault.empty() && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        buffer.clear();
        panicked = queue.take (buffer, false) || panicked;

        for (const auto meta : buffer)
        {
            const auto expected = messageFor (received);
            const auto got = meta.getMessage();

            if (got.getRawDataSize() != expected.getRawDataSize()
                || std::memcmp (got.getRawData(), expected.getRawData(), (size_t) got.getRawDataSize()) != 0)
            {
                firstFault = "message " + std::to_string (received) + " arrived as " + got.getDescription().toStdString();
                break;
            }

            ++received;
        }
    }

    writer.join();
    EXPECT_TRUE (firstFault.empty()) << firstFault;
    EXPECT_FALSE (pushFailed.load());
    EXPECT_FALSE (panicked);
    EXPECT_EQ (received, count);
}
