/*
 * Stores a recorder's samples and moves them between its stages: the recording is copied or summed
 * into the take, and the take is mixed down for output. clearBeyond clears up to the extents,
 * which copyRecordToTake raises for the take. Copying and merging do not check their counts, so
 * callers must keep them within the allocated length.
 */
#include "sources/RecorderBuffers.h"
#include "sources/BandLimitedResampler.h"

void RecorderBuffers::clearRange (float* buffer, int from, int to)
{
    if (buffer != nullptr && to > from)
        juce::FloatVectorOperations::clear (buffer + from, to - from);
}

bool RecorderBuffers::allocate (int length)
{
    // calloc reports no failure itself, so each pointer is tested. After false, some buffers may
    // already be allocated.
    for (auto* pair : { record, take, mix })
        for (int c = 0; c < 2; ++c)
            if (pair[c].calloc ((size_t) length); pair[c] == nullptr)
                return false;

    return true;
}

void RecorderBuffers::resampleFrom (const RecorderBuffers& old, int recordSamples, int takeSamples,
                                    double oldRate, double newRate, int capacity)
{
    using Resampler = BandLimitedResampler;

    for (int c = 0; c < 2; ++c)
    {
        Resampler::resampleInto (record[c], old.record[c], recordSamples, oldRate, newRate, capacity);
        Resampler::resampleInto (take[c], old.take[c], takeSamples, oldRate, newRate, capacity);
        Resampler::resampleInto (mix[c], old.mix[c], takeSamples, oldRate, newRate, capacity);
    }
}

void RecorderBuffers::clearBeyond (int recordSamples, int takeSamples)
{
    for (int c = 0; c < 2; ++c)
    {
        clearRange (record[c], recordSamples, recordExtent);
        // mix has no extent of its own, so recordExtent has to cover what was written there too.
        clearRange (mix[c], takeSamples, recordExtent);
        clearRange (take[c], takeSamples, takeExtent);
    }
}

void RecorderBuffers::copyRecordToTake (int k, bool stereo)
{
    juce::FloatVectorOperations::copy (take[0], record[0], k);
    juce::FloatVectorOperations::copy (take[1], record[stereo ? 1 : 0], k);
    // A shorter copy must not lower the extent, as older samples still lie beyond k.
    takeExtent = juce::jmax (takeExtent, k);
}

void RecorderBuffers::mergeRecordIntoTake (int n, float limit)
{
    for (int c = 0; c < 2; ++c)
    {
        float* t = take[c];
        const float* layer = record[c];

        for (int i = 0; i < n; ++i)
            t[i] = juce::jlimit (-limit, limit, t[i] + layer[i]);
    }
}

void RecorderBuffers::clearRecord (int numSamples)
{
    for (int c = 0; c < 2; ++c)
        clearRange (record[c], 0, numSamples);
}

void RecorderBuffers::mixDown (juce::AudioBuffer<float>& audio, int n, bool layerOnly, bool withLayer, bool withMix) const
{
    // audio may have at most two channels, since c also indexes the pairs.
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        float* dest = audio.getWritePointer (c);

        if (layerOnly)
        {
            juce::FloatVectorOperations::copy (dest, record[c], n);
            continue;
        }

        juce::FloatVectorOperations::copy (dest, take[c], n);

        if (withLayer)
            juce::FloatVectorOperations::add (dest, record[c], n);

        if (withMix)
            juce::FloatVectorOperations::add (dest, mix[c], n);

        // Clips once, after the sums, so 0.9 + 0.4 - 0.5 stays 0.8.
        juce::FloatVectorOperations::clip (dest, dest, -1.0f, 1.0f, n);
    }
}
