// Tonmarr FX as a DAW sees it: scanned and loaded through JUCE's VST3 hosting.

#include "support/TestSupport.h"
#include <gtest/gtest.h>

using namespace testsupport;

TEST (FxBundle, ScansAsAStereoEffectAndPassesAudioUnchanged)
{
    const auto bundle = fxBundle();
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Tonmarr FX.so").existsAsFile());

    auto found = scan (bundle);
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Tonmarr FX");
    EXPECT_FALSE (found[0]->isInstrument);

    auto fx = loadPlugin (bundle, 48000.0, 256);
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (fx->getMainBusNumOutputChannels(), 2);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    const auto input = buffer;

    juce::MidiBuffer midi;
    fx->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
}

TEST (FxBundle, AcceptsMonoButNotStereoToMono)
{
    auto fx = loadPlugin (fxBundle(), 48000.0, 128, false);
    ASSERT_NE (fx, nullptr);

    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (fx->checkBusesLayoutSupported (layout (mono, mono)));
    EXPECT_TRUE (fx->checkBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_TRUE (fx->checkBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_FALSE (fx->checkBusesLayoutSupported (layout (stereo, mono)));
}
