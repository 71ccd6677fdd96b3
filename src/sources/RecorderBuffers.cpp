#include "sources/RecorderBuffers.h"
#include "sources/BandLimitedResampler.h"

void RecorderBuffers::clearRange (float* buffer, int from, int to)
{
    if (buffer != nullptr && to > from)
        juce::FloatVectorOperations::clear (buffer + from, to - from);
}

bool RecorderBuffers::allocate (int length)
{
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
        clearRange (mix[c], takeSamples, recordExtent);
        clearRange (take[c], takeSamples, takeExtent);
    }
}
