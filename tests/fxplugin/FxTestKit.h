#pragma once

// What the Tonmarr FX tests share: a temporary data root with an application
// profile (scanned list, preset library, plug-in preferences), rigs of test
// plug-ins, signals to feed, and Tonmarr FX hosted from its built bundle with
// its own state block wrapped the way JUCE's VST3 host keeps it.

#include "rig/Preset.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <optional>

namespace fxtest
{
    using namespace testsupport;

    // The kit of test plug-ins every FX test may put in a rig.
    PluginKit& kit();

    // A data root of its own (XDG_CONFIG_HOME points into a temporary folder
    // for the object's lifetime) with Profiles/Default holding the kit's
    // scanned list.
    class FxProfile
    {
    public:
        FxProfile();

        juce::File dataRoot() const    { return temp.get().getChildFile ("config/Tonmarr"); }
        juce::File profile() const     { return dataRoot().getChildFile ("Profiles/Default"); }
        juce::File library() const     { return profile().getChildFile ("presets.xml"); }
        juce::File log() const         { return dataRoot().getChildFile ("Logs/tonmarrfx.log"); }

        // Writes presets.xml holding these presets (and their groups).
        void writeLibrary (const juce::Array<Preset>& presets) const;
        void writeScannedList (const juce::StringArray& fixtureNames) const;

        TempFolder temp;

    private:
        std::optional<ScopedEnv> config;
    };

    // A slot of the named test plug-in with this state.
    PresetSlot slotOf (const juce::String& fixtureName, const juce::MemoryBlock& state = {}, bool bypassed = false);

    // A gain slot with its own state per scene, from scene A on (a negative
    // gain: no state of its own for that scene); its main state is scene A's.
    PresetSlot sceneGainSlot (std::initializer_list<float> sceneGains);

    // A preset of the given slots.
    Preset presetOf (const juce::String& name, std::initializer_list<PresetSlot> slots);

    // A stereo block of a steady signal: left 0.5, right -0.25.
    juce::AudioBuffer<float> steadyBlock (int numSamples, int numChannels = 2);

    // One steady block through a processor (as the DAW's bypass when asked); its output.
    juce::AudioBuffer<float> processSteadyBlock (juce::AudioProcessor& processor, int blockSize, bool bypassed);

    // The TONMARR_FX block of a rig, as Tonmarr FX stores it.
    juce::MemoryBlock fxStateOf (const Preset& rig, const juce::String& source = {}, juce::int64 libraryHash = 0);

    // Runs one test of this executable in a child process with these
    // variables set (TONMARR_FX_CHILD among them) and waits for it to end.
    // Tests of FxChild-based suites skip unless they run as such a child.
    void runChild (const juce::String& test, const juce::StringPairArray& environment = {});
    std::unique_ptr<juce::ChildProcess> startChild (const juce::String& test, const juce::StringPairArray& environment = {});

    class FxChild : public testing::Test
    {
    protected:
        void SetUp() override;
    };

    // Tonmarr FX loaded from its bundle, prepared, as a DAW holds it.
    class HostedFx
    {
    public:
        explicit HostedFx (double sampleRate = 48000.0, int blockSize = 256, bool prepare = true);

        juce::AudioPluginInstance& operator*()   { return *plugin; }
        juce::AudioPluginInstance* operator->()  { return plugin.get(); }
        juce::AudioPluginInstance* get()         { return plugin.get(); }

        // Tonmarr FX's own state block, without the host's wrapping.
        juce::MemoryBlock ownState();
        void setOwnState (const juce::MemoryBlock& block);

        // Processes steady blocks until the output's left sample at the end of
        // a block is close to the expected value; false on time-out.
        bool processUntilLeftIs (float expected, int timeoutMs = 20000);

        // One steady block through the plug-in; its output.
        juce::AudioBuffer<float> processSteady (bool bypassed = false);

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        int blockSize;
    };
}
