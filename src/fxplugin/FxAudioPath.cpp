/*
 * Runs a DAW block through a hosted plug-in chain in chunks no longer than the prepared size. Each
 * chunk is copied to a stereo work buffer and recorded dry in a ring, then becomes delayed dry
 * sound, silence or the gained chain output, and is written back over the same samples of the
 * DAW's buffer. The last gains and the ring position carry over from chunk to chunk, which keeps
 * ramps and delay continuous across block borders. prepare() must have run before process() can
 * reach the chain.
 */
#include "fxplugin/FxAudioPath.h"
#include "audio/PluginChain.h"

#include <cmath>

FxAudioPath::FxAudioPath() = default;

float FxAudioPath::gainFromDb (float dB) noexcept
{
    // Multiplying by 0.05 divides by 20: -20 dB gives 10^-1 = 0.1, and 0 dB gives 1.
    return dB > -100.0f ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

void FxAudioPath::prepare (int blockSize)
{
    const auto b = juce::jmax (1, blockSize);

    if (work.getNumChannels() != 2 || work.getNumSamples() != b)
        work.setSize (2, b);

    // A power of two above one block plus the longest delay: every ring index is a mask.
    int length = 1;

    // With a block of 512 the sum is 33280, so the length becomes 65536 and the mask 65535. The
    // room above the sum keeps a chunk's writes from reaching the oldest sample the longest delay
    // still reads.
    while (length <= b + maxDelaySamples)
        length <<= 1;

    ring.setSize (2, length);
    ring.clear();
    writePosition = 0;

    chainMidi.ensureSize (midiReserveBytes);
    chunkMidi.ensureSize (midiReserveBytes);

    // The input gain starts at its current value, but the output gain starts at 0, so the first
    // processed chunk after a prepare fades in.
    lastInputGain = inputGain.load();
    lastOutputGain = 0.0f;
}

float FxAudioPath::peakOf (const juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    float peak = 0.0f;

    for (int ch = 0; ch < channels; ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));

    return peak;
}

// Lifts the peak without a lock. A failed exchange reloads current, so the loop ends once the
// stored peak is at least as large, even if a reader reset it to 0 in between.
void FxAudioPath::raise (std::atomic<float>& peak, float value) noexcept
{
    auto current = peak.load();

    while (value > current && ! peak.compare_exchange_weak (current, value))
    {
    }
}

void FxAudioPath::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                           int totalInputs, int totalOutputs, bool hostBypass, PluginChain& chain) noexcept
{
    const auto n = buffer.getNumSamples();
    const auto m = buffer.getNumChannels();
    const auto inputs = juce::jmin (m, totalInputs);
    const auto outputs = juce::jmin (m, totalOutputs);
    const auto k = getChunkSize();

    // The chunk size is 0 until prepare() has run; the input channels then stay as they are and
    // the others are cleared.
    if (k == 0 || inputs == 0 || outputs == 0)
    {
        for (int ch = inputs; ch < m; ++ch)
            buffer.clear (ch, 0, n);

        midi.clear();
        return;
    }

    // Measured before the loop, because the chunks overwrite the input in place.
    const auto inPeak = peakOf (buffer, inputs);

    // A block of 1000 with chunks of 512 runs as 512 and 488.
    for (int start = 0; start < n; start += k)
        processChunk (buffer, midi, start, juce::jmin (k, n - start), inputs, outputs, hostBypass, chain);

    for (int ch = outputs; ch < m; ++ch)
        buffer.clear (ch, 0, n);

    raise (inputPeak, inPeak);
    raise (outputPeak, peakOf (buffer, outputs));
    midi.clear();
}

// Sample i gets from + i * (to - from) / count, so 0 to 1 over four samples gives 0, 0.25, 0.5,
// 0.75. The target itself is the first gain of the next chunk, which is why callers store it as
// their last gain.
void FxAudioPath::ramp (int count, float from, float to) noexcept
{
    if (from == to)
    {
        if (from != 1.0f)
            work.applyGain (0, count, from);

        return;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* data = work.getWritePointer (ch);

        for (int i = 0; i < count; ++i)
            data[i] *= from + (float) i * (to - from) / (float) count;
    }
}

void FxAudioPath::processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int start, int count,
                                int inputs, int outputs, bool hostBypass, PluginChain& chain) noexcept
{
    if (count <= 0)
        return;

    // Mono input is doubled.
    work.copyFrom (0, 0, buffer, 0, start, count);
    work.copyFrom (1, 0, buffer, inputs > 1 ? 1 : 0, start, count);

    const auto mask = ring.getNumSamples() - 1;

    // The ring takes the dry input in every mode, so bypass finds the preceding sound at once when
    // it is switched on.
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* from = work.getReadPointer (ch);
        auto* to = ring.getWritePointer (ch);

        for (int i = 0; i < count; ++i)
            to[(writePosition + i) & mask] = from[i];
    }

    if (hostBypass)
    {
        const auto delay = juce::jlimit (0, maxDelaySamples, latency.load());

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* from = ring.getReadPointer (ch);
            auto* to = work.getWritePointer (ch);

            // The index may be negative before masking, and the mask wraps it: with a length of 8,
            // -3 & 7 is 5.
            for (int i = 0; i < count; ++i)
                to[i] = from[(writePosition - delay + i) & mask];
        }

        // Counting the last gain as 0 here and when muted makes the next processed chunk fade in.
        lastOutputGain = 0.0f;
    }
    else if (muted.load() || mutedUntilPrepared.load())
    {
        work.clear();
        lastOutputGain = 0.0f;
    }
    else
    {
        const auto in = inputGain.load();
        ramp (count, lastInputGain, in);
        lastInputGain = in;

        // Bypassing the chain skips only the plug-ins; both gains still apply.
        if (! chainBypassed.load())
        {
            chainMidi.clear();
            chunkMidi.clear();
            // Shifts event times by -start so that they count from the chunk's first sample: an
            // event at 600 in a chunk from 512 arrives at 88.
            chunkMidi.addEvents (midi, start, count, -start);

            // Wraps the work buffer without copying it, so the chain writes in place and sees only
            // count samples, even in a short last chunk.
            juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), 2, count);
            chain.process (view, chainMidi, &chunkMidi);
        }

        const auto out = outputGain.load();
        ramp (count, lastOutputGain, out);
        lastOutputGain = out;
    }

    writePosition = (writePosition + count) & mask;

    if (outputs >= 2)
    {
        buffer.copyFrom (0, start, work, 0, 0, count);
        buffer.copyFrom (1, start, work, 1, 0, count);
    }
    else
    {
        // A mono output is the mean of both sides, so a doubled mono input comes back at its own
        // level.
        buffer.copyFrom (0, start, work.getReadPointer (0), count, 0.5f);
        buffer.addFrom (0, start, work.getReadPointer (1), count, 0.5f);
    }
}
