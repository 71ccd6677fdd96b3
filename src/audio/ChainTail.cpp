/*
 * Mixes an outgoing set of slots into the new set's output, on a timeline that elapsed counts in
 * samples. takeInput() has to run before the new slots overwrite the block and mix() after them,
 * with begin() having reset the counters when the crossfade started. Only mix() advances the
 * clock.
 */
#include "audio/ChainTail.h"

#include <cmath>

namespace
{
    bool isSilent (const juce::AudioBuffer<float>& buffer) noexcept
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (data[i] != 0.0f)
                    return false;
        }

        return true;
    }

    int samplesFor (double seconds, double rate, int atLeast = 0)
    {
        return juce::jmax (atLeast, (int) std::lround (juce::jmax (rate, 1.0) * seconds));
    }
}

void ChainTail::prepare (int channels, int samples)
{
    midi.ensureSize (ChainSlotProcessor::midiBufferBytes);
    ChainSlotProcessor::sizeBuffer (input, channels, samples);
    scratch.prepare (channels, samples);
}

void ChainTail::begin() noexcept
{
    elapsed = quiet = 0;
    finished.store (false);
}

void ChainTail::release() noexcept
{
    // Each held block still adds its length to elapsed in mix(), so clearing held is not enough:
    // restart makes the next takeInput() go back to zero.
    if (held.exchange (false))
        restart.store (true);
}

void ChainTail::takeInput (const juce::AudioBuffer<float>& buffer)
{
    // Held, the crossfade stays at its start: the tail hears its input, the new slots are not heard.
    if (ChainSlotProcessor::takeFlag (restart) || held.load())
        elapsed = quiet = 0;

    inputSilent = isSilent (buffer);

    if (! inputSilent)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            input.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());
}

void ChainTail::mix (juce::AudioBuffer<float>& buffer, const ChainSlotProcessor::PlayList& tailSlots,
                     ChainSlotProcessor& processor, double rate)
{
    // Both fades last at least 1 sample because they are divisors below. At 48 kHz the mute time
    // is 4800 samples, the fade 1440, the crossfade point 6240, the limit 240000, the final fade
    // 2400 and the quiet time 14400.
    const int muteTime = samplesFor (0.1, rate);
    const int fadeTime = samplesFor (0.03, rate, 1);
    const int crossfadePoint = muteTime + fadeTime;
    const int tailLimit = samplesFor (5.0, rate);
    const int finalFade = samplesFor (0.05, rate, 1);
    const int quietTime = samplesFor (0.3, rate);
    constexpr float quietLevel = 1.0e-4f;

    const auto n = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();

    auto& tail = scratch.view (channels, n);

    // takeInput() does not copy a silent block, so input then still holds an older one and must
    // not be played.
    if (inputSilent)
        tail.clear();
    else
        for (int ch = 0; ch < channels; ++ch)
            tail.copyFrom (ch, 0, input, ch, 0, n);

    // The old rig hears its input until the mute time, then fades it out.
    if (muteTime < elapsed + n)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto f = juce::jlimit (0.0f, 1.0f, 1.0f - (float) (elapsed + i - muteTime) / (float) fadeTime);

            for (int ch = 0; ch < channels; ++ch)
                tail.getWritePointer (ch)[i] *= f;
        }
    }

    midi.clear();
    processor.process (tailSlots, tail, midi, nullptr, rate);

    float peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto m = elapsed + i;
        const auto u = juce::jlimit (0.0f, 1.0f, (float) (tailLimit - m) / (float) finalFade);
        // The mirror of f above: at 48 kHz both are 0.5 at sample 5520, and up to sample 4800 the
        // new rig is muted.
        const auto t = 1.0f - juce::jlimit (0.0f, 1.0f, 1.0f - (float) (m - muteTime) / (float) fadeTime);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* out = buffer.getWritePointer (ch);
            const auto fromTail = u * tail.getReadPointer (ch)[i];
            out[i] = t * out[i] + fromTail;

            if (m >= crossfadePoint)
                peak = juce::jmax (peak, std::abs (fromTail));
        }
    }

    elapsed += n;

    // Before the crossfade point a pause in the input could pass for the end of the tail, so quiet
    // is not counted until then. One peak at or above quietLevel sets the count back to zero.
    if (crossfadePoint < elapsed)
        quiet = peak < quietLevel ? quiet + n : 0;

    if (elapsed >= tailLimit || quiet >= quietTime)
        finished.store (true);
}
