// The chain's edits publish the slots the audio thread plays: a block always
// plays a whole rig (the one before an edit or the one after it), never
// waits and is never left unprocessed, and a slot an edit took out is
// released only after the audio thread let go of it.

#include "audio/ChainPublication.h"
#include "audio/PluginChain.h"
#include "AudioThreadGuard.h"
#include "audio/InsertFixture.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

using namespace testsupport;

TEST (ChainPublication, ABlockKeepsItsListsUntilItEndsAndTheNextTakesTheNewest)
{
    juce::OwnedArray<ChainSlot> slots, tail;
    slots.add (new ChainSlot());
    ChainPublication publication;
    EXPECT_TRUE (publication.latest().slots.isEmpty());

    publication.publish (slots, tail, 1, true);
    ASSERT_EQ (publication.latest().slots.size(), 1);
    EXPECT_EQ (publication.latest().crossfade, 1u);

    // A block in progress holds the lists it took: publishing waits for its end.
    std::atomic<bool> published { false };
    const auto& held = publication.beginBlock();
    std::thread editor ([&]
    {
        slots.add (new ChainSlot());
        publication.publish (slots, tail, 2, false);
        published = true;
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (published.load());
    EXPECT_EQ (held.slots.size(), 1);
    publication.endBlock();
    editor.join();
    EXPECT_TRUE (published.load());

    const ChainPublication::ScopedBlock next (publication);
    EXPECT_EQ (next.lists.slots.size(), 2);
    EXPECT_FALSE (next.lists.crossfadeRuns);
}

TEST (ChainPublication, EditsHeldBusyForTenSecondsNeverLeaveABlockUnprocessed)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    PluginChain chain (PluginChain::guitar);
    chain.prepareToPlay (48000.0, 128, 2);

    // The rig halves the signal (the gain plug-in's default); the slots the
    // edits add and take out again play at unity.
    insert (chain, fixture ("TonmarrTestGain"), formats);
    juce::MemoryBlock half, unity;
    chain.getSlotState (0, half);
    insert (chain, fixture ("TonmarrTestGain"), formats);
    chain.getInstance (1)->getParameters()[0]->setValueNotifyingHost (0.5f);
    chain.getSlotState (1, unity);
    chain.removeSlot (1);
    juce::PluginDescription description;
    ASSERT_TRUE (chain.getSlotDescription (0, description));

    std::atomic<bool> editing { true };
    std::atomic<long> blocks { 0 }, unprocessed { 0 }, wrong { 0 };
    AudioThreadGuard::Thread audio;
    const AudioThreadGuard guard;

    std::thread device ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        midi.ensureSize (PluginChain::midiBufferBytes);

        const std::function<void()> block = [&]
        {
            for (int i = 0; i < 128; ++i)
            {
                buffer.setSample (0, i, 0.5f);
                buffer.setSample (1, i, -0.25f);
            }

            midi.clear();
            chain.process (buffer, midi, nullptr);

            for (int i = 0; i < 128; ++i)
            {
                if (buffer.getSample (0, i) == 0.5f && buffer.getSample (1, i) == -0.25f)
                {
                    ++unprocessed;
                    break;
                }

                if (buffer.getSample (0, i) != 0.25f || buffer.getSample (1, i) != -0.125f)
                {
                    ++wrong;
                    break;
                }
            }

            ++blocks;
        };

        while (editing.load())
            audio.run (block);
    });

    // Ten seconds of edits, one after the other, on the message thread.
    long edits = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    // A failed edit stops the loop rather than returning with the device
    // thread still running.
    juce::String failure;

    while (failure.isEmpty() && std::chrono::steady_clock::now() < end)
    {
        if (const auto error = chain.insertPlugin (description, formats, unity, false, -1); error.isNotEmpty())
        {
            failure = "insert: " + error;
            break;
        }

        chain.moveSlot (1, 0);
        chain.addUnavailableSlot (description, unity, false, "Not installed", 1);

        if (! chain.setSlotState (2, half))
            failure = "the state of slot 3 was refused";

        chain.setSlotBypassed (1, true);
        chain.removeSlot (1);
        chain.moveSlot (1, 0);
        chain.removeSlot (1);
        chain.getLatencySamples();
        edits += 8;
    }

    editing = false;
    device.join();

    ASSERT_TRUE (failure.isEmpty()) << failure;
    EXPECT_GT (edits, 100);
    EXPECT_GT (blocks.load(), 1000);
    EXPECT_EQ (unprocessed.load(), 0) << "of " << blocks.load() << " blocks";
    EXPECT_EQ (wrong.load(), 0) << "of " << blocks.load() << " blocks";
    EXPECT_EQ (chain.getNumSlots(), 1);
    EXPECT_TRUE (guard.counts().isClean()) << guard.counts().describe();
}
