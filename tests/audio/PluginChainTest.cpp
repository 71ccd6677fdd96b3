// The plug-in chain hosting the test kit for real: edits, bus layouts,
// placeholders, processing with MIDI and the play head, the crash and
// non-finite guards, latency, the preset crossfade with its tail, and the
// scene duck.

#include "audio/PluginChain.h"
#include "AllocationCounter.h"
#include "audio/Transport.h"
#include "rig/Preset.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <map>

using namespace testsupport;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

// The scanned list the chains load from, made once for the whole suite.
PluginKit& kit()
{
    static PluginKit k { "TonmarrTestGain", "TonmarrTestLatency", "TonmarrTestMono", "TonmarrTestSynth",
                         "TonmarrTestNaN", "TonmarrTestCrash", "TonmarrTestThrow", "TonmarrTestState",
                         "TonmarrTestProbe" };
    return k;
}

std::unique_ptr<PluginChain> makeChain (int kind, bool prepared = true)
{
    auto chain = std::make_unique<PluginChain> (kind);
    chain->setPluginLookup (PluginChain::lookupIn (kit().known));

    if (prepared)
        chain->prepareToPlay (rate, blockSize, 2);

    return chain;
}

juce::String insert (PluginChain& chain, const juce::String& name, int index = -1, const juce::MemoryBlock& state = {})
{
    return chain.insertPlugin (kit().get (name), kit().formats, state, false, index);
}

// A real state of the gain plug-in at the given gain (0 to 2), as its host gives it.
juce::MemoryBlock gainState (double gain)
{
    PluginChain chain (PluginChain::guitar);
    chain.setPluginLookup (PluginChain::lookupIn (kit().known));
    EXPECT_EQ (chain.insertPlugin (kit().get ("TonmarrTestGain"), kit().formats, {}, false, -1), "");
    chain.getInstance (0)->getParameters()[0]->setValueNotifyingHost ((float) gain / 2.0f);
    juce::MemoryBlock state;
    chain.getSlotState (0, state);
    return state;
}

float gainOf (PluginChain& chain, int index)
{
    auto* instance = chain.getInstance (index);
    return instance != nullptr ? instance->getParameters()[0]->getValue() * 2.0f : -1.0f;
}

// The plug-in's own state inside the VST3 host's wrapper, as XML.
std::unique_ptr<juce::XmlElement> pluginXml (const juce::MemoryBlock& hostState)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock raw;
    raw.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (raw.getData(), (int) raw.getSize());
}

juce::AudioBuffer<float> constant (float left, float right, int samples = blockSize)
{
    juce::AudioBuffer<float> buffer (2, samples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, samples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, samples);
    return buffer;
}

// One block of DC through the chain; returns the output.
juce::AudioBuffer<float> run (PluginChain& chain, float in = 1.0f, const juce::MidiBuffer* device = nullptr)
{
    auto buffer = constant (in, in);
    juce::MidiBuffer midi;
    chain.process (buffer, midi, device);
    return buffer;
}

// Processes n samples of DC in blocks; returns channel 0 of the output.
std::vector<float> runSamples (PluginChain& chain, int n, float in = 1.0f)
{
    std::vector<float> out;
    out.reserve ((size_t) n);

    while ((int) out.size() < n)
    {
        auto b = run (chain, in);
        out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + blockSize);
    }

    out.resize ((size_t) n);
    return out;
}

std::unique_ptr<juce::XmlElement> probeRecord (PluginChain& chain, int index)
{
    juce::MemoryBlock state;
    chain.getSlotState (index, state);
    return pluginXml (state);
}

}

TEST (PluginChain, EditsKeepTheSlotsInOrder)
{
    auto chain = makeChain (PluginChain::guitar);

    ASSERT_EQ (insert (*chain, "TonmarrTestGain"), "");
    ASSERT_EQ (insert (*chain, "TonmarrTestMono", 99), "");       // beyond the end appends
    ASSERT_EQ (insert (*chain, "TonmarrTestLatency", 0), "");
    ASSERT_EQ (chain->getNumSlots(), 3);

    const auto titles = [&]
    {
        juce::StringArray t;
        for (int i = 0; i < chain->getNumSlots(); ++i)
            t.add (chain->getSlotTitle (i));
        return t.joinIntoString (",");
    };

    EXPECT_EQ (titles(), "TonmarrTestLatency,TonmarrTestGain,TonmarrTestMono");
    EXPECT_TRUE (chain->isSlotPrepared (0));

    chain->setSlotDisplayName (1, "  Boost  ");
    EXPECT_EQ (chain->getSlotDisplayName (1), "Boost");
    EXPECT_EQ (chain->getSlotTitle (1), "Boost");

    chain->moveSlot (0, 17);   // clamped to the last position
    EXPECT_EQ (titles(), "Boost,TonmarrTestMono,TonmarrTestLatency");
    chain->moveSlot (2, -4);
    EXPECT_EQ (titles(), "TonmarrTestLatency,Boost,TonmarrTestMono");

    chain->removeSlot (2);
    chain->removeSlot (7);
    EXPECT_EQ (titles(), "TonmarrTestLatency,Boost");

    // State in and out of a live plug-in, and a bad index.
    EXPECT_TRUE (chain->setSlotState (1, gainState (2.0)));
    EXPECT_FLOAT_EQ (gainOf (*chain, 1), 2.0f);
    juce::MemoryBlock state;
    chain->getSlotState (1, state);
    auto xml = pluginXml (state);
    ASSERT_NE (xml, nullptr);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("gain"), 2.0);
    EXPECT_FALSE (chain->setSlotState (1, {}));
    EXPECT_FALSE (chain->setSlotState (5, gainState (1.0)));
    chain->getSlotState (5, state);
    EXPECT_TRUE (state.isEmpty());
    EXPECT_EQ (chain->getSlotTitle (5), "");
    EXPECT_EQ (chain->getInstance (-1), nullptr);

    // A loaded slot is not retried.
    auto* before = chain->getInstance (1);
    EXPECT_EQ (chain->retrySlot (1, kit().formats), "");
    EXPECT_EQ (chain->getInstance (1), before);

    chain->releaseAllPlugins();
    EXPECT_EQ (chain->getNumSlots(), 0);
}

TEST (PluginChain, KeysChainKeepsItsInstrumentFirst)
{
    auto chain = makeChain (PluginChain::keys);

    EXPECT_EQ (insert (*chain, "TonmarrTestGain"), "Choose an instrument for the first slot");
    ASSERT_EQ (insert (*chain, "TonmarrTestSynth"), "");
    EXPECT_EQ (insert (*chain, "TonmarrTestSynth"), "Add audio effects after the instrument");
    EXPECT_TRUE (chain->hasInstrument());

    ASSERT_EQ (insert (*chain, "TonmarrTestGain", 0), "");    // effects never go before the instrument
    ASSERT_EQ (insert (*chain, "TonmarrTestMono"), "");
    chain->setSlotDisplayName (1, "one");
    chain->setSlotDisplayName (2, "two");

    EXPECT_EQ (chain->getSlotTitle (0), "TonmarrTestSynth");
    chain->moveSlot (2, 0);
    chain->moveSlot (0, 1);
    EXPECT_EQ (chain->getSlotTitle (0), "TonmarrTestSynth");
    EXPECT_EQ (chain->getSlotTitle (1), "one");
    chain->moveSlot (1, 2);
    EXPECT_EQ (chain->getSlotTitle (1), "two");
    EXPECT_EQ (chain->getSlotTitle (2), "one");

    auto guitar = makeChain (PluginChain::guitar);
    EXPECT_FALSE (guitar->hasInstrument());
}

TEST (PluginChain, ChoosesMonoOrStereoBusesAndRefusesTheRest)
{
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestMono"), "");
    ASSERT_EQ (insert (*chain, "TonmarrTestGain", -1, gainState (1.0)), "");
    EXPECT_EQ (chain->getSlotMainBusChannels (0), 1);
    EXPECT_EQ (chain->getSlotMainBusChannels (1), 2);

    // The mono effect hears the average of both sides, and both sides hear it.
    auto buffer = constant (0.2f, 0.6f);
    juce::MidiBuffer midi;
    chain->process (buffer, midi, nullptr);
    EXPECT_NEAR (buffer.getSample (0, 5), -0.4f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, 5), -0.4f, 1e-6f);

    // An instrument has no input bus for an effect slot.
    EXPECT_EQ (insert (*chain, "TonmarrTestSynth"), "Plugin does not support a compatible mono or stereo main-bus layout");
    EXPECT_EQ (chain->getNumSlots(), 2);
}

TEST (PluginChain, RestoresPlaceholdersThatKeepTheirSlot)
{
    auto chain = makeChain (PluginChain::guitar);
    const juce::MemoryBlock state ("keep me", 7);

    struct Case { juce::String format, file, name, status, message; };
    const Case cases[] = {
        { "VST3", "/nowhere/Gone.vst3", "Gone", "Not installed", "Gone is not installed (Gone.vst3)" },
        { "VST3", "C:\\Plugins\\Old.vst3", "Old", "Not installed", "Old is not installed (Old.vst3)" },
        { "AudioUnit", "AudioUnit:Effects/aufx,dely,appl", "AUDelay", "Mac only", "AUDelay is an Audio Unit, which runs only on macOS" },
    };

    for (const auto& c : cases)
    {
        PresetSlot p;
        p.description.pluginFormatName = c.format;
        p.description.fileOrIdentifier = c.file;
        p.description.name = c.name;
        p.displayName = "Mine";
        p.icon = "delay";
        p.midiRouted = true;

        const auto result = chain->restoreSlot (kit().formats, p, state, true, {});
        EXPECT_FALSE (result.loaded);
        EXPECT_EQ (result.status, c.status);
        EXPECT_EQ (result.message, c.message);

        const int last = chain->getNumSlots() - 1;
        EXPECT_TRUE (chain->isSlotUnavailable (last));
        EXPECT_EQ (chain->getSlotStatus (last), c.status);
        EXPECT_TRUE (chain->isSlotBypassed (last));
        EXPECT_TRUE (chain->isSlotMidiRouted (last));
        EXPECT_EQ (chain->getSlotIcon (last), "delay");
        EXPECT_EQ (chain->getSlotTitle (last), "Mine");
        juce::MemoryBlock kept;
        chain->getSlotState (last, kept);
        EXPECT_EQ (kept, state);
    }

    // A real bundle, but not in the scanned list: never loaded from the rig file alone.
    PresetSlot unlisted;
    unlisted.description = kit().get ("TonmarrTestGain");
    unlisted.description.name = "Unlisted";
    unlisted.description.uniqueId = 0x7777;
    unlisted.description.deprecatedUid = 0x7777;
    auto result = chain->restoreSlot (kit().formats, unlisted, state, false, {});
    EXPECT_FALSE (result.loaded);
    EXPECT_EQ (result.status, "Not installed");

    // Deferred loading, then a retry that keeps the placeholder's settings.
    PluginChain::RestoreOptions deferred;
    deferred.deferLoading = true;
    PresetSlot gain;
    gain.description = kit().get ("TonmarrTestGain");
    gain.displayName = "Later";
    result = chain->restoreSlot (kit().formats, gain, gainState (1.5), false, deferred);
    EXPECT_EQ (result.status, "Loading...");
    const int later = chain->getNumSlots() - 1;
    EXPECT_EQ (chain->getInstance (later), nullptr);
    EXPECT_EQ (chain->retrySlot (later, kit().formats), "");
    ASSERT_NE (chain->getInstance (later), nullptr);
    EXPECT_EQ (chain->getSlotTitle (later), "Later");
    EXPECT_NEAR (gainOf (*chain, later), 1.5f, 1e-4f);

    // Pre-check and disabled test come first.
    PluginChain::RestoreOptions options;
    options.preCheck = [] (const juce::PluginDescription&) { return juce::String ("Blocked for now"); };
    result = chain->restoreSlot (kit().formats, gain, {}, false, options);
    EXPECT_EQ (result.status, "Blocked for now");
    EXPECT_EQ (result.message, "TonmarrTestGain: Blocked for now");
    options.preCheck = nullptr;
    options.isDisabled = [] (const juce::PluginDescription&) { return true; };
    result = chain->restoreSlot (kit().formats, gain, {}, false, options);
    EXPECT_EQ (result.status, "Disabled");
    EXPECT_EQ (result.message, "");

    // A loaded slot turned into a placeholder keeps its live state.
    chain->makeSlotUnavailable (later, "");
    EXPECT_EQ (chain->getSlotStatus (later), "Unavailable");
    EXPECT_EQ (chain->getInstance (later), nullptr);
    juce::MemoryBlock kept;
    chain->getSlotState (later, kept);
    auto xml = pluginXml (kept);
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getDoubleAttribute ("gain"), 1.5, 1e-4);
}

TEST (PluginChain, RigStatesRoundTripThroughThePresetElement)
{
    // A large state goes through the PRESET text form into a new chain.
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestState"), "");
    chain->getInstance (0)->getParameters()[0]->setValueNotifyingHost (0.8f);

    Preset preset;
    PresetSlot slot;
    ASSERT_TRUE (chain->getSlotDescription (0, slot.description));
    chain->getSlotState (0, slot.state);
    EXPECT_GT (slot.state.getSize(), (size_t) 4 * 1024 * 1024);
    preset.guitarSlots.add (slot);

    juce::XmlElement parent ("PRESETS");
    writePresetElement (parent, preset);
    Preset back;
    ASSERT_TRUE (readPresetElement (*parent.getFirstChildElement(), back));

    auto restored = makeChain (PluginChain::guitar);
    const auto& s = back.guitarSlots.getReference (0);
    EXPECT_TRUE (restored->restoreSlot (kit().formats, s, s.state, false, {}).loaded);
    EXPECT_NEAR (restored->getInstance (0)->getParameters()[0]->getValue(), 0.8f, 1e-6f);

    // A foreign state is refused by the plug-in itself: its level stays.
    EXPECT_TRUE (restored->setSlotState (0, gainState (0.1)));
    EXPECT_NEAR (restored->getInstance (0)->getParameters()[0]->getValue(), 0.8f, 1e-6f);
}

TEST (PluginChain, CrashingPluginIsSwitchedOffWhilePlayingGoesOn)
{
    ScopedEnv crashAt ("TONMARR_FIXTURE_CRASH_AT", "3");
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestGain"), "");
    ASSERT_EQ (insert (*chain, "TonmarrTestCrash"), "");
    ASSERT_EQ (insert (*chain, "TonmarrTestGain"), "");
    chain->setSlotDisplayName (1, "Fragile");

    EXPECT_NEAR (run (*chain).getSample (0, 10), 0.25f, 1e-6f);
    EXPECT_NEAR (run (*chain).getSample (1, 10), 0.25f, 1e-6f);

    juce::StringArray names;
    EXPECT_FALSE (chain->takeNewlyCrashedNames (names));

    auto crashed = run (*chain);   // the third call faults
    EXPECT_EQ (crashed.getMagnitude (0, blockSize), 0.0f);
    EXPECT_TRUE (chain->isSlotCrashed (1));
    EXPECT_EQ (chain->getInstance (1), nullptr);
    EXPECT_NE (chain->getInstanceUnchecked (1), nullptr);
    EXPECT_EQ (chain->getSlotTitle (1), "Fragile (crashed)");

    EXPECT_NEAR (run (*chain).getSample (0, 10), 0.25f, 1e-6f);   // the gains keep playing

    EXPECT_TRUE (chain->takeNewlyCrashedNames (names));
    EXPECT_EQ (names, juce::StringArray ("Fragile"));
    EXPECT_FALSE (chain->takeNewlyCrashedNames (names));

    // The crashed plug-in is never called again: not for state, release or delete.
    juce::MemoryBlock state;
    chain->getSlotState (1, state);
    chain->prepareToPlay (rate, blockSize, 2);
    chain->releaseResources();
    chain->removeSlot (1);
    EXPECT_EQ (chain->getNumSlots(), 2);
    chain.reset();
}

TEST (PluginChain, NonFiniteOutputSwitchesThePluginOffUntilToggled)
{
    ScopedEnv nanAfter ("TONMARR_FIXTURE_NAN_AFTER", "1");
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestNaN"), "");
    ASSERT_EQ (insert (*chain, "TonmarrTestGain", -1, gainState (1.0)), "");

    EXPECT_FLOAT_EQ (run (*chain, 0.5f).getSample (0, 3), 0.5f);
    auto bad = run (*chain, 0.5f);
    EXPECT_EQ (bad.getMagnitude (0, blockSize), 0.0f);   // cleared, not NaN
    EXPECT_TRUE (chain->isSlotFaulty (0));
    EXPECT_FLOAT_EQ (run (*chain, 0.5f).getSample (1, 3), 0.5f);   // skipped from now on

    juce::StringArray names;
    EXPECT_TRUE (chain->takeNewlyFaultyNames (names));
    EXPECT_EQ (names, juce::StringArray ("TonmarrTestNaN"));
    EXPECT_FALSE (chain->takeNewlyFaultyNames (names));

    chain->setSlotBypassed (0, true);
    chain->setSlotBypassed (0, false);
    EXPECT_FALSE (chain->isSlotFaulty (0));
    EXPECT_EQ (run (*chain, 0.5f).getMagnitude (0, blockSize), 0.0f);   // it runs again
    EXPECT_TRUE (chain->isSlotFaulty (0));
}

TEST (PluginChain, ThrowingPrepareIsAnErrorNotACrash)
{
    auto chain = makeChain (PluginChain::guitar);
    EXPECT_EQ (insert (*chain, "TonmarrTestThrow"), "Plugin failed while preparing to play");
    EXPECT_EQ (chain->getNumSlots(), 0);

    PresetSlot p;
    p.description = kit().get ("TonmarrTestThrow");
    const auto result = chain->restoreSlot (kit().formats, p, {}, false, {});
    EXPECT_FALSE (result.loaded);
    EXPECT_EQ (result.status, "Could not load");
    EXPECT_EQ (result.message, "TonmarrTestThrow: Plugin failed while preparing to play");

    // Unprepared chains create it without preparing; preparing later bypasses it.
    auto later = makeChain (PluginChain::guitar, false);
    ASSERT_EQ (insert (*later, "TonmarrTestThrow"), "");
    EXPECT_FALSE (later->isSlotPrepared (0));
    later->prepareToPlay (rate, blockSize, 2);
    EXPECT_TRUE (later->isSlotBypassed (0));
    EXPECT_FALSE (later->isSlotPrepared (0));
}

TEST (PluginChain, ReportsLatencyOfThePlayingSlots)
{
    ScopedEnv latency ("TONMARR_FIXTURE_LATENCY", "100");
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestLatency"), "");
    ASSERT_EQ (insert (*chain, "TonmarrTestLatency"), "");
    ASSERT_EQ (insert (*chain, "TonmarrTestGain", -1, gainState (1.0)), "");
    EXPECT_EQ (chain->getLatencySamples(), 200);

    // The impulse really comes out 200 samples late.
    juce::AudioBuffer<float> buffer (2, blockSize);
    int found = -1;

    for (int block = 0; block < 4 && found < 0; ++block)
    {
        buffer.clear();
        if (block == 0)
            buffer.setSample (0, 0, 1.0f);

        juce::MidiBuffer midi;
        chain->process (buffer, midi, nullptr);

        for (int i = 0; i < blockSize; ++i)
            if (buffer.getSample (0, i) > 0.5f)
                found = block * blockSize + i;
    }

    EXPECT_EQ (found, 200);

    chain->setSlotBypassed (1, true);
    EXPECT_EQ (chain->getLatencySamples(), 100);
}

TEST (PluginChain, PluginsReadThePlayHeadAndGetTheirMidi)
{
    Transport transport;
    transport.prepare (rate);
    transport.setBpm (90.0);
    transport.setTimeSignature (3, 4);

    auto chain = makeChain (PluginChain::guitar);
    chain->setPlayHead (&transport);
    ASSERT_EQ (insert (*chain, "TonmarrTestProbe"), "");
    ASSERT_EQ (insert (*chain, "TonmarrTestProbe"), "");
    chain->setSlotMidiRouted (0, true);

    juce::MidiBuffer device;
    device.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 7);

    for (int i = 0; i < 3; ++i)
    {
        run (*chain, 0.1f, i == 1 ? &device : nullptr);
        transport.advance (blockSize);
    }

    auto record = probeRecord (*chain, 0);
    ASSERT_NE (record, nullptr);
    auto* third = record->getChildElement (2);
    ASSERT_NE (third, nullptr);
    EXPECT_TRUE (third->getBoolAttribute ("hasPosition"));
    EXPECT_NEAR (third->getDoubleAttribute ("ppq"), 2 * blockSize * 90.0 / (rate * 60.0), 1e-9);
    EXPECT_EQ (third->getStringAttribute ("samples"), juce::String (2 * blockSize));
    EXPECT_DOUBLE_EQ (third->getDoubleAttribute ("bpm"), 90.0);
    EXPECT_EQ (third->getIntAttribute ("numerator"), 3);
    EXPECT_TRUE (third->getBoolAttribute ("playing"));

    // The routed probe got the note; the unrouted one did not.
    auto* midi = record->getChildByName ("MIDI");
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->getIntAttribute ("block"), 1);
    EXPECT_EQ (midi->getIntAttribute ("offset"), 7);
    EXPECT_EQ (probeRecord (*chain, 1)->getChildByName ("MIDI"), nullptr);

    // Bypassing a slot sends the 48 notes-off to every slot, the bypassed one too.
    chain->setSlotBypassed (1, true);
    run (*chain);
    const auto countMidi = [&] (int slot)
    {
        int n = 0;
        auto record = probeRecord (*chain, slot);
        for (auto* e : record->getChildWithTagNameIterator ("MIDI")) { (void) e; ++n; }
        return n;
    };
    EXPECT_EQ (countMidi (0), 1 + 48);
    EXPECT_EQ (countMidi (1), 48);
}

TEST (PluginChain, MidiBeyondTheReserveIsDroppedNotAllocated)
{
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestGain"), "");
    chain->setSlotMidiRouted (0, true);

    // An event of three bytes takes nine in a MidiBuffer: time, size and data.
    const int fits = PluginChain::midiBufferBytes / 9;
    auto notes = [] (int count)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < count; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, i % 128, (juce::uint8) 100), i * blockSize / count);
        return midi;
    };
    const auto full = notes (fits), twice = notes (2 * fits);

    // Full blocks first: every buffer on the way, the host's and the
    // plug-in's, grows to what the reserve holds. What such a block still
    // allocates is the plug-in's own doing (JUCE's VST3 wrapper copies its
    // channel maps in every block).
    auto buffer = constant (0.5f, 0.5f);
    juce::MidiBuffer chainMidi;
    chainMidi.ensureSize (PluginChain::midiBufferBytes);
    auto allocationsOfABlock = [&] (const juce::MidiBuffer& device)
    {
        chainMidi.clear();
        const AllocationCounter counter;
        chain->process (buffer, chainMidi, &device);
        return counter.getAllocations();
    };
    allocationsOfABlock (full);
    const auto ownAllocations = allocationsOfABlock (full);

    // Twice as much: what does not fit is dropped, and nothing grows.
    EXPECT_EQ (allocationsOfABlock (twice), ownAllocations);
}

TEST (PluginChain, RoutedInstrumentPlaysTheDeviceMidi)
{
    auto chain = makeChain (PluginChain::keys);
    PresetSlot synth;
    synth.description = kit().get ("TonmarrTestSynth");
    synth.midiRouted = true;
    ASSERT_TRUE (chain->restoreSlot (kit().formats, synth, {}, false, {}).loaded);
    EXPECT_TRUE (chain->isSlotMidiRouted (0));

    juce::MidiBuffer device;
    device.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
    auto played = run (*chain, 0.0f, &device);
    EXPECT_GT (played.getMagnitude (0, blockSize), 0.1f);
    EXPECT_GT (played.getMagnitude (1, blockSize), 0.1f);

    chain->setSlotMidiRouted (0, false);   // un-routing sends notes-off: it falls silent
    EXPECT_EQ (run (*chain, 0.0f, &device).getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (run (*chain, 0.0f, &device).getMagnitude (0, blockSize), 0.0f);
}

//==============================================================================
namespace
{
// A staging chain with one gain slot, as the rig loader builds it.
std::unique_ptr<PluginChain> stagingWithGain (const PluginChain& engine, double gain)
{
    auto staging = std::make_unique<PluginChain> (engine.getKind());
    staging->copyPrepareSettingsFrom (engine);
    EXPECT_EQ (insert (*staging, "TonmarrTestGain", -1, gainState (gain)), "");
    return staging;
}
}

TEST (PluginChain, PresetSwitchCrossfadesIntoTheNewRig)
{
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestGain", -1, gainState (0.0)), "");   // old rig: silent

    auto staging = stagingWithGain (*chain, 1.0);                              // new rig: unity
    chain->adoptSlotsFrom (*staging);
    EXPECT_EQ (staging->getNumSlots(), 0);
    EXPECT_EQ (chain->getNumTailSlots(), 1);

    const auto out = runSamples (*chain, 8000);
    EXPECT_EQ (*std::max_element (out.begin(), out.begin() + 4801), 0.0f);   // muted for 100 ms
    EXPECT_NEAR (out[4800 + 720], 0.5f, 1e-3f);                             // half way up
    EXPECT_GT (out[6239], 0.99f);
    EXPECT_FLOAT_EQ (out[6240], 1.0f);                                       // full level at 130 ms
    EXPECT_FLOAT_EQ (out[7999], 1.0f);

    // The old rig was silent after 130 ms: it ends once quiet for 300 ms.
    runSamples (*chain, 6240 + 14400 - 8000 - 256);
    EXPECT_FALSE (chain->isTailFinished());
    runSamples (*chain, 512);
    EXPECT_TRUE (chain->isTailFinished());

    chain->disposeFinishedTail();
    EXPECT_EQ (chain->getNumTailSlots(), 0);
    EXPECT_EQ (chain->getNumSlots(), 1);
}

TEST (PluginChain, RingingTailEndsAtFiveSecondsWithAFade)
{
    // An old rig that rings for ever: an instrument holding a note. (The keys
    // chain stops its outgoing instrument, so a guitar-kind chain hosts it here.)
    auto chain = makeChain (PluginChain::guitar);
    PluginChain synthRig (PluginChain::keys);
    synthRig.setPluginLookup (PluginChain::lookupIn (kit().known));
    synthRig.prepareToPlay (rate, blockSize, 2);
    ASSERT_EQ (synthRig.insertPlugin (kit().get ("TonmarrTestSynth"), kit().formats, {}, false, -1), "");
    synthRig.setSlotMidiRouted (0, true);
    chain->adoptSlotsFrom (synthRig);
    runSamples (*chain, 20000);
    chain->disposeFinishedTail();

    juce::MidiBuffer device;
    device.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
    run (*chain, 0.0f, &device);

    auto staging = stagingWithGain (*chain, 0.0);   // the new rig is silent
    chain->adoptSlotsFrom (*staging);

    auto out = runSamples (*chain, 240000 - blockSize, 0.0f);
    EXPECT_FALSE (chain->isTailFinished());
    const auto last = runSamples (*chain, blockSize, 0.0f);
    out.insert (out.end(), last.begin(), last.end());
    EXPECT_TRUE (chain->isTailFinished());      // 5 s reached
    const auto peak = [&] (int from, int to)
    {
        float p = 0.0f;
        for (int i = from; i < to; ++i)
            p = juce::jmax (p, std::abs (out[(size_t) i]));
        return p;
    };

    EXPECT_NEAR (peak (230000, 237600), 0.25f, 0.01f);        // still ringing after 4.7 s
    EXPECT_NEAR (peak (238790, 238810), 0.125f, 0.005f);      // half way through the last 50 ms
    EXPECT_LT (peak (239950, 240000), 0.25f * 0.03f);
    EXPECT_EQ (run (*chain, 0.0f).getMagnitude (0, blockSize), 0.0f);
    chain->disposeFinishedTail();
    EXPECT_EQ (chain->getNumTailSlots(), 0);
}

TEST (PluginChain, SecondSwitchCutsTheOlderTailAndEmptyRigPassesDry)
{
    auto chain = makeChain (PluginChain::guitar);   // empty rig: the dry signal is the tail

    auto b = stagingWithGain (*chain, 0.0);
    chain->adoptSlotsFrom (*b);
    const auto out = runSamples (*chain, 4800);
    EXPECT_FLOAT_EQ (out[100], 1.0f);
    EXPECT_FLOAT_EQ (out[4799], 1.0f);

    // C comes within 100 ms: B becomes the tail, the empty rig goes back to the caller.
    auto c = stagingWithGain (*chain, 1.0);
    chain->adoptSlotsFrom (*c);
    EXPECT_EQ (c->getNumSlots(), 0);
    EXPECT_EQ (chain->getNumTailSlots(), 1);

    auto a = stagingWithGain (*chain, 0.5);
    a->insertPlugin (kit().get ("TonmarrTestGain"), kit().formats, {}, false, -1);
    chain->adoptSlotsFrom (*a);
    EXPECT_EQ (a->getNumSlots(), 1);   // B, cut off and handed back for release
    EXPECT_EQ (chain->getNumTailSlots(), 1);
    EXPECT_EQ (chain->getNumSlots(), 2);

    // The restart counts from the new switch: silent again for 100 ms.
    const auto again = runSamples (*chain, 4800);
    EXPECT_FLOAT_EQ (again[100], 1.0f);   // C is now the tail (unity gain)
    a.reset();
}

TEST (PluginChain, BypassChangesRampOverFiveMilliseconds)
{
    // The gain plug-in at 0.5: on, DC 1.0 comes out at 0.5; bypassed, at 1.0.
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestGain", -1, gainState (0.5)), "");
    chain->setSlotBypassed (0, true);   // before the first block: taken at once
    EXPECT_FLOAT_EQ (runSamples (*chain, blockSize)[0], 1.0f);

    struct Case { bool bypass; float from, to; };
    for (const auto c : { Case { false, 1.0f, 0.5f }, Case { true, 0.5f, 1.0f }, Case { false, 1.0f, 0.5f } })
    {
        chain->setSlotBypassed (0, c.bypass);
        const auto out = runSamples (*chain, 1024);
        float largestStep = std::abs (out[0] - c.from);

        for (size_t i = 1; i < out.size(); ++i)
            largestStep = juce::jmax (largestStep, std::abs (out[i] - out[i - 1]));

        EXPECT_LE (largestStep, 0.5f / 240.0f + 1.0e-5f) << c.bypass;   // a 5 ms ramp, no step
        EXPECT_NEAR (out[119], (c.from + c.to) / 2.0f, 0.01f) << c.bypass;
        EXPECT_FLOAT_EQ (out[239], c.to) << c.bypass;
        EXPECT_FLOAT_EQ (out[1023], c.to) << c.bypass;
    }

    // Switched on again mid-ramp, it turns back from where the ramp stood.
    chain->setSlotBypassed (0, true);
    const auto half = runSamples (*chain, blockSize);
    chain->setSlotBypassed (0, false);
    const auto back = runSamples (*chain, 1024);
    EXPECT_NEAR (back[0], half[blockSize - 1], 0.5f / 240.0f + 1.0e-5f);
    EXPECT_FLOAT_EQ (back[1023], 0.5f);
}

TEST (PluginChain, HeldCrossfadeKeepsTheOldRigUntilReleased)
{
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestGain", -1, gainState (0.5)), "");   // old rig at half

    // The new rig is held: its plug-ins may still be loading.
    auto staging = stagingWithGain (*chain, 1.0);
    chain->adoptSlotsFrom (*staging, true);
    EXPECT_TRUE (chain->isCrossfadeHeld());
    auto out = runSamples (*chain, 20000);
    EXPECT_FLOAT_EQ (*std::min_element (out.begin(), out.end()), 0.5f);
    EXPECT_FLOAT_EQ (*std::max_element (out.begin(), out.end()), 0.5f);
    EXPECT_FALSE (chain->isTailFinished());

    // Another held load meanwhile: the slots never heard go back, the old rig plays on.
    auto again = stagingWithGain (*chain, 1.0);
    chain->adoptSlotsFrom (*again, true);
    EXPECT_EQ (again->getNumSlots(), 1);
    EXPECT_EQ (chain->getNumTailSlots(), 1);
    EXPECT_FLOAT_EQ (runSamples (*chain, blockSize)[0], 0.5f);
    again.reset();

    // Released, it runs the preset crossfade from its start.
    chain->releaseCrossfade();
    EXPECT_FALSE (chain->isCrossfadeHeld());
    out = runSamples (*chain, 8000);
    EXPECT_FLOAT_EQ (out[4799], 0.5f);
    EXPECT_NEAR (out[4800 + 720], 0.75f, 1e-3f);
    EXPECT_FLOAT_EQ (out[6240], 1.0f);
}

TEST (PluginChain, PlugInsAreStoppedAndReleasedBeforeTheyAreDeleted)
{
    TempFolder folder;
    const auto log = folder / "lifecycle.txt";
    ScopedEnv logTo ("TONMARR_FIXTURE_LIFECYCLE_LOG", log.getFullPathName());
    PluginKit lifecycleKit { "TonmarrTestLifecycle" };

    auto chain = std::make_unique<PluginChain> (PluginChain::guitar);
    chain->setPluginLookup (PluginChain::lookupIn (lifecycleKit.known));
    chain->prepareToPlay (rate, blockSize, 2);

    // Two plug-ins playing, a third in a staging chain never prepared; the
    // rig is replaced, its tail disposed, and the chain destroyed.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ (chain->insertPlugin (lifecycleKit.get ("TonmarrTestLifecycle"), lifecycleKit.formats, {}, false, -1), "");
    runSamples (*chain, 1024);

    PluginChain staging (PluginChain::guitar);
    staging.copyPrepareSettingsFrom (*chain);
    ASSERT_EQ (staging.insertPlugin (lifecycleKit.get ("TonmarrTestLifecycle"), lifecycleKit.formats, {}, false, -1), "");
    chain->adoptSlotsFrom (staging);
    chain->releaseResources();   // the crossfade ends with the device
    chain->disposeFinishedTail();
    runSamples (*chain, 1024);
    chain.reset();

    // Per instance, what the host did: at least one prepare; then, before it
    // was deleted, processing stopped and the plug-in deactivated.
    // (The scan that listed the plug-in made an instance of its own, never prepared.)
    std::map<int, juce::StringArray> events;
    for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
        if (line.isNotEmpty())
            events[line.upToFirstOccurrenceOf (" ", false, false).getIntValue()].add (line.fromFirstOccurrenceOf (" ", false, false));

    for (auto it = events.begin(); it != events.end();)
        it = it->second.contains ("prepare") ? std::next (it) : events.erase (it);

    ASSERT_EQ (events.size(), 3u) << log.loadFileAsString();
    for (const auto& [id, seen] : events)
    {
        const auto destroyed = seen.indexOf ("destroy");
        ASSERT_EQ (destroyed, seen.size() - 1) << id << ": " << seen.joinIntoString (", ");
        int lastPrepare = -1;
        for (int i = 0; i < destroyed; ++i)
            if (seen[i] == "prepare")
                lastPrepare = i;
        ASSERT_GE (lastPrepare, 0) << id;
        auto after = [&] (const char* event)
        {
            for (int i = lastPrepare + 1; i < destroyed; ++i)
                if (seen[i] == event)
                    return i;
            return -1;
        };
        EXPECT_GT (after ("reset"), lastPrepare) << id << ": " << seen.joinIntoString (", ");
        EXPECT_GT (after ("release"), after ("reset")) << id << ": " << seen.joinIntoString (", ");
    }
}

TEST (PluginChain, SceneSwitchDucksTheChain)
{
    auto chain = makeChain (PluginChain::guitar);
    ASSERT_EQ (insert (*chain, "TonmarrTestGain", -1, gainState (1.0)), "");

    // No audio thread runs here: the wait gives up, the fade then runs with the blocks.
    const auto start = juce::Time::getMillisecondCounter();
    chain->fadeOutAndWait();
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 39u);

    auto out = runSamples (*chain, 1024);
    EXPECT_GT (out[0], 0.99f);
    EXPECT_NEAR (out[120], 0.5f, 0.01f);
    EXPECT_EQ (out[239], 0.0f);   // at 0 within 240 samples
    EXPECT_EQ (*std::max_element (out.begin() + 239, out.end()), 0.0f);   // held while asked

    chain->duck();
    out = runSamples (*chain, 2048);
    EXPECT_EQ (*std::max_element (out.begin(), out.begin() + 1199), 0.0f);   // 25 ms of silence
    EXPECT_NEAR (out[1199 + 120], 0.5f, 0.01f);
    EXPECT_FLOAT_EQ (out[1199 + 240], 1.0f);                                  // back up in 5 ms

    // A duck without a fade-out: down in 5 ms, 25 ms silent, up in 5 ms.
    chain->duck();
    out = runSamples (*chain, 2048);
    EXPECT_EQ (out[239], 0.0f);
    EXPECT_EQ (*std::max_element (out.begin() + 239, out.begin() + 239 + 1200), 0.0f);
    EXPECT_FLOAT_EQ (out[239 + 1200 + 240], 1.0f);

    // Unprepared, the wait returns at once.
    auto idle = makeChain (PluginChain::guitar, false);
    const auto idleStart = juce::Time::getMillisecondCounter();
    idle->fadeOutAndWait();
    EXPECT_LT (juce::Time::getMillisecondCounter() - idleStart, 30u);
}

TEST (PluginChain, AdoptedSlotsArePreparedAndTheKeysTailStopsItsNotes)
{
    auto chain = makeChain (PluginChain::keys);
    PresetSlot synth;
    synth.description = kit().get ("TonmarrTestSynth");
    synth.midiRouted = true;
    ASSERT_TRUE (chain->restoreSlot (kit().formats, synth, {}, false, {}).loaded);

    juce::MidiBuffer device;
    device.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
    ASSERT_GT (run (*chain, 0.0f, &device).getMagnitude (0, blockSize), 0.1f);
    ASSERT_GT (run (*chain, 0.0f).getMagnitude (0, blockSize), 0.1f);   // the note is held

    // A staging chain never prepared: its slots are prepared on the way in.
    PluginChain staging (PluginChain::keys);
    staging.setPluginLookup (PluginChain::lookupIn (kit().known));
    ASSERT_TRUE (staging.restoreSlot (kit().formats, synth, {}, false, {}).loaded);
    EXPECT_FALSE (staging.isSlotPrepared (0));
    chain->adoptSlotsFrom (staging);
    EXPECT_TRUE (chain->isSlotPrepared (0));
    EXPECT_EQ (staging.getNumSlots(), 0);

    // The outgoing instrument got notes-off: nothing rings into the new rig.
    EXPECT_EQ (run (*chain, 0.0f).getMagnitude (0, blockSize), 0.0f);
}
