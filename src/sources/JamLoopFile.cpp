#include "sources/JamLoopFile.h"
#include "app/Diagnostics.h"
#include "sources/TakeFile.h"
#include <cmath>
#include <cstring>

namespace
{
    constexpr int chunkSamples = 32768;

    // The interpolator reads two samples ahead of the position it gives.
    constexpr int interpolatorLead = 2;

    bool isUsableRate (double rate)
    {
        return std::isfinite (rate) && rate > 0.0;
    }

    void zeroNonFinite (float* x, int n)
    {
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (x[i]))
                x[i] = 0.0f;
    }

    // Reads count source samples into the window from offset, a mono file on
    // both channels.
    bool readInto (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& window, int offset, int count,
                   juce::int64 sourcePosition)
    {
        // A long file decodes for seconds on the message thread.
        Diagnostics::heartbeat();

        if (! reader.read (&window, offset, count, sourcePosition, true, true))
            return false;

        for (int c = 0; c < 2; ++c)
            zeroNonFinite (window.getWritePointer (c, offset), count);

        return true;
    }
}

bool JamLoopFile::decode (juce::AudioFormatReader& reader, double rate, int capacity,
                          float* left, float* right, Decoded& result)
{
    result = {};

    if (left == nullptr || right == nullptr || capacity <= 0 || ! isUsableRate (rate) || reader.numChannels < 1)
        return false;

    const double fileRate = isUsableRate (reader.sampleRate) ? reader.sampleRate : rate;
    const juce::int64 fileLength = TakeFile::readableLength (reader);

    if (fileRate > TakeFile::maxFileRate || fileLength <= 0)
        return false;

    juce::AudioBuffer<float> window (2, chunkSamples);
    float* out[2] = { left, right };

    if (std::abs (fileRate - rate) <= sameRateTolerance)
    {
        const int n = (int) juce::jmin (fileLength, (juce::int64) capacity);

        for (int from = 0; from < n; from += chunkSamples)
        {
            const int count = juce::jmin (chunkSamples, n - from);

            if (! readInto (reader, window, 0, count, from))
                return false;

            for (int c = 0; c < 2; ++c)
                std::memcpy (out[c] + from, window.getReadPointer (c), sizeof (float) * (size_t) count);
        }

        result.length = n;
        result.truncated = fileLength > capacity;
        return n > 0;
    }

    const double speed = fileRate / rate;
    const auto wanted = (juce::int64) std::ceil ((double) capacity * speed) + 8;
    const juce::int64 n = juce::jmin (wanted, fileLength);
    const int length = (int) juce::jmin ((double) capacity, std::ceil ((double) n / speed));

    if (length <= 0)
        return false;

    // The window holds the source samples the interpolators have not taken
    // yet, from its start.
    juce::LagrangeInterpolator interpolators[2];
    juce::int64 readPosition = 0;
    int held = 0, produced = 0;
    bool primed = false;

    auto take = [&] (int used)
    {
        for (int c = 0; c < 2; ++c)
            std::memmove (window.getWritePointer (c), window.getReadPointer (c, used), sizeof (float) * (size_t) (held - used));

        held -= used;
    };

    while (produced < length)
    {
        if (readPosition < n && held < chunkSamples / 2)
        {
            const int count = (int) juce::jmin ((juce::int64) (chunkSamples - held), n - readPosition);

            if (! readInto (reader, window, held, count, readPosition))
                return false;

            held += count;
            readPosition += count;
        }

        const bool atEnd = readPosition >= n;

        // The first samples go in ahead, so the first output is the first sample.
        if (! primed)
        {
            float discarded[interpolatorLead];
            int used = 0;

            for (int c = 0; c < 2; ++c)
                used = interpolators[c].process (1.0, window.getReadPointer (c), discarded, interpolatorLead, held, 0);

            take (juce::jmin (used, held));
            primed = true;
        }

        // Away from the end, never more outputs than the held input carries.
        const int make = atEnd ? length - produced
                               : juce::jmin (length - produced, (int) ((held - 4) / speed));

        if (make <= 0)
            continue;

        int used = 0;

        for (int c = 0; c < 2; ++c)
        {
            used = interpolators[c].process (speed, window.getReadPointer (c), out[c] + produced, make, held, 0);
            // Huge samples of a damaged file can sum past the float range.
            zeroNonFinite (out[c] + produced, make);
        }

        produced += make;
        take (juce::jmin (used, held));
    }

    result.length = length;
    result.truncated = std::ceil ((double) fileLength / speed) > (double) length;
    return true;
}

juce::File JamLoopFile::withWavExtension (const juce::File& file)
{
    return file.hasFileExtension ("wav") ? file : file.getSiblingFile (file.getFileName() + ".wav");
}
