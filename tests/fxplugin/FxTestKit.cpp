/*
 * Builds what the tests run on: a throwaway profile on disk, rigs with predictable settings,
 * constant test signals, child processes and a hosted copy of the FX plug-in. Rigs flow from
 * slotOf or sceneGainSlot through presetOf, then either into presets.xml or into a state block for
 * a hosted plug-in. Every fixture description comes from the one shared kit, so the scanned list
 * on disk and the slots in a rig agree. The profile works by changing an environment variable, so
 * it has to exist before the code under test looks for its data folder.
 */
#include "FxTestKit.h"
#include "fxplugin/FxProjectState.h"

#include <gtest/gtest.h>
#include <cstring>

namespace fxtest
{
PluginKit& kit()
{
    // Built on the first call and kept until the process ends, so all tests in one process share
    // the same descriptions.
    static PluginKit k { "TonmarrTestGain", "TonmarrTestLatency", "TonmarrTestCrash", "TonmarrTestNaN",
                         "TonmarrTestState", "TonmarrTestSynth", "TonmarrTestProbe", "TonmarrTestLifecycle" };
    return k;
}

FxProfile::FxProfile()
{
    // The variable is set after the folder exists, and because config is declared after temp it is
    // destroyed first: the environment is restored before the folder goes.
    config.emplace ("XDG_CONFIG_HOME", temp.get().getChildFile ("config").getFullPathName());
    profile().createDirectory();
    writeScannedList ({});
}

// An empty list means every fixture of the kit, not none; the constructor relies on this.
void FxProfile::writeScannedList (const juce::StringArray& fixtureNames) const
{
    juce::KnownPluginList list;

    for (const auto& type : kit().known.getTypes())
        if (fixtureNames.isEmpty() || fixtureNames.contains (type.name))
            list.addType (type);

    EXPECT_TRUE (list.createXml()->writeTo (profile().getChildFile ("plugin_list.xml")));
}

void FxProfile::writeLibrary (const juce::Array<Preset>& presets) const
{
    juce::XmlElement root ("PRESETS");
    root.setAttribute ("version", 2);
    root.setAttribute ("ungroupedLabel", "Ungrouped");
    // Groups are written once each, in the order the presets first mention them, and ahead of all
    // presets. Three presets in Live, Solo and Live give two GROUP elements, Live then Solo.
    juce::StringArray groups;

    for (const auto& p : presets)
        if (p.group.isNotEmpty())
            groups.addIfNotAlreadyThere (p.group);

    for (const auto& g : groups)
        root.createNewChildElement ("GROUP")->setAttribute ("name", g);

    for (const auto& p : presets)
        writePresetElement (root, p);

    EXPECT_TRUE (root.writeTo (library()));
}

PresetSlot slotOf (const juce::String& fixtureName, const juce::MemoryBlock& state, bool bypassed)
{
    PresetSlot slot;
    slot.description = kit().get (fixtureName);
    slot.state = state;
    slot.bypassed = bypassed;
    return slot;
}

// The list needs at least one gain, because the first one also becomes the slot's main state.
PresetSlot sceneGainSlot (std::initializer_list<float> sceneGains)
{
    auto slot = slotOf ("TonmarrTestGain", gainFixtureState (kit(), *sceneGains.begin()));
    slot.scenesEnabled = true;
    int scene = 0;

    for (auto g : sceneGains)
    {
        if (g >= 0.0f)
            slot.sceneStates[(size_t) scene] = gainFixtureState (kit(), g);

        // Counts skipped scenes too, so positions hold: { 0.5, -1, 1.5 } fills the states of
        // scenes 0 and 2 and leaves scene 1 empty.
        ++scene;
    }

    return slot;
}

Preset presetOf (const juce::String& name, std::initializer_list<PresetSlot> slots)
{
    Preset p;
    p.name = name;

    for (const auto& s : slots)
        p.guitarSlots.add (s);

    return p;
}

// The signal is constant so that a test can check a gain at any sample: a gain of 1.5 turns the
// left 0.5 into 0.75. The differing right value shows up swapped or copied channels.
juce::AudioBuffer<float> steadyBlock (int numSamples, int numChannels)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        b.setSample (0, i, 0.5f);

        if (numChannels > 1)
            b.setSample (1, i, -0.25f);
    }

    return b;
}

juce::MemoryBlock fxStateOf (const Preset& rig, const juce::String& source, juce::int64 libraryHash)
{
    FxProjectState::Contents contents;
    contents.rig = &rig;
    contents.source = source;
    contents.libraryHash = libraryHash;
    return FxProjectState::build (contents, "1.1.2");
}

std::unique_ptr<juce::ChildProcess> startChild (const juce::String& test, const juce::StringPairArray& environment)
{
    // A child inherits its parent's environment, so the variables are set here in the parent and
    // held until the child has started. They are restored when this function returns.
    std::vector<std::unique_ptr<ScopedEnv>> set;
    set.push_back (std::make_unique<ScopedEnv> ("TONMARR_FX_CHILD", "1"));

    for (const auto& key : environment.getAllKeys())
        set.push_back (std::make_unique<ScopedEnv> (key.toRawUTF8(), environment[key]));

    auto child = std::make_unique<juce::ChildProcess>();
    // The link resolves to the running test program itself, and the filter picks the one test to
    // run in it. The flags of 0 ask for no output to be captured, so the child never waits for the
    // parent to read a pipe.
    EXPECT_TRUE (child->start (juce::StringArray { juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName(),
                                                   "--gtest_filter=" + test }, 0));
    return child;
}

void runChild (const juce::String& test, const juce::StringPairArray& environment)
{
    auto child = startChild (test, environment);
    // On a time-out this leaves only runChild; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE (child->waitForProcessToFinish (120000));
    EXPECT_EQ (child->getExitCode(), 0u);
}

void FxChild::SetUp()
{
    // A skip in SetUp keeps the test body from running, so bodies may count on the variables the
    // parent sets.
    if (std::getenv ("TONMARR_FX_CHILD") == nullptr)
        GTEST_SKIP() << "runs as a child process of another test";
}

//==============================================================================
HostedFx::HostedFx (double sampleRate, int size, bool prepare)
    : plugin (loadPlugin (fxBundle(), sampleRate, size, prepare)), blockSize (size)
{
}

juce::MemoryBlock HostedFx::ownState()
{
    auto block = testsupport::ownState (*plugin);

    // JUCE's VST3 wrapper appends data of its own, which it takes off again
    // before the plug-in sees the block: 8 zero bytes, the data, its size
    // and this identifier.
    const juce::String identifier ("JUCEPrivateData");
    const auto idLength = (size_t) identifier.length();

    // 31 bytes is the smallest possible trailer: 8 zeros, no data, 8 for the size and 15 for the
    // identifier. The check also keeps the reads below inside the block.
    if (block.getSize() >= idLength + 16
        && juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + block.getSize() - idLength, (int) idLength) == identifier)
    {
        juce::uint64 privateSize = 0;
        // Copied rather than read through a pointer, since the size can lie at an unaligned
        // address. With 20 bytes of private data the trailer is 20 + 15 + 16 = 51 bytes.
        std::memcpy (&privateSize, static_cast<const char*> (block.getData()) + block.getSize() - idLength - 8, 8);
        const auto trailer = (size_t) privateSize + idLength + 16;

        if (trailer <= block.getSize())
            block.setSize (block.getSize() - trailer);
    }

    return block;
}

void HostedFx::setOwnState (const juce::MemoryBlock& block)
{
    juce::XmlElement state ("VST3PluginState");
    // toBase64Encoding writes JUCE's own form, with the byte count in front, which is not standard
    // Base64; the reader must be JUCE's as well.
    state.createNewChildElement ("IComponent")->addTextElement (block.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    plugin->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

juce::AudioBuffer<float> processSteadyBlock (juce::AudioProcessor& processor, int blockSize, bool bypassed)
{
    auto block = steadyBlock (blockSize);
    juce::MidiBuffer midi;

    if (bypassed)
        processor.processBlockBypassed (block, midi);
    else
        processor.processBlock (block, midi);

    return block;
}

juce::AudioBuffer<float> HostedFx::processSteady (bool bypassed)
{
    return processSteadyBlock (*plugin, blockSize, bypassed);
}

bool HostedFx::processUntilLeftIs (float expected, int timeoutMs)
{
    return pumpUntil ([&]
    {
        const auto out = processSteady();
        // Only the last sample is compared, so a block in which the level is still moving counts
        // once it has arrived by its end.
        return std::abs (out.getSample (0, blockSize - 1) - expected) < 1.0e-4f;
    }, timeoutMs);
}
}
