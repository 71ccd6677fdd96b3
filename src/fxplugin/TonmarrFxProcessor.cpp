#include "fxplugin/TonmarrFxProcessor.h"

TonmarrFxProcessor::TonmarrFxProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

TonmarrFxProcessor::~TonmarrFxProcessor() = default;

void TonmarrFxProcessor::prepareToPlay (double, int) {}
void TonmarrFxProcessor::releaseResources() {}

void TonmarrFxProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Mono in, stereo out: copy the input to the extra output channel.
    const auto ins  = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();

    for (int ch = ins; ch < outs; ++ch)
    {
        if (ins > 0)
            buffer.copyFrom (ch, 0, buffer, ins - 1, 0, buffer.getNumSamples());
        else
            buffer.clear (ch, 0, buffer.getNumSamples());
    }
}

bool TonmarrFxProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;

    const auto in  = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& s)
    {
        return s == juce::AudioChannelSet::mono() || s == juce::AudioChannelSet::stereo();
    };

    return monoOrStereo (in) && monoOrStereo (out) && out.size() >= in.size();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TonmarrFxProcessor();
}
