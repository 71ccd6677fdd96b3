#include "sources/TakeFile.h"
#include "app/HeartbeatStream.h"
#include "platform/SafeFile.h"

#include <cmath>

namespace
{
    constexpr int readChunkSamples = 32768;

    bool isUsableRate (double rate)
    {
        return std::isfinite (rate) && rate > 0.0;
    }

    float finiteOrZero (float v)
    {
        return std::isfinite (v) ? v : 0.0f;
    }
}

// Every frame is read whatever the channel count, so the bytes a frame of
// all channels takes bound the length.
juce::int64 TakeFile::readableLength (const juce::AudioFormatReader& reader)
{
    const auto& format = reader.getFormatName();
    const auto frameBytes = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);

    if ((format != "WAV file" && format != "AIFF file") || reader.input == nullptr)
        return reader.lengthInSamples;

    if (frameBytes <= 0)
        return 0;

    const auto bytes = reader.input->getTotalLength();
    return juce::jmin (reader.lengthInSamples, bytes >= 0 ? bytes / frameBytes : reader.lengthInSamples);
}

bool TakeFile::decode (juce::AudioFormatReader& reader, double deviceRate, int capacity, Decoded& result)
{
    const double r = reader.sampleRate;
    const double g = deviceRate;
    const juce::int64 fileLength = readableLength (reader);

    if (! isUsableRate (r) || r > maxFileRate || ! isUsableRate (g) || fileLength <= 0 || capacity <= 0
        || reader.numChannels < 1)
        return false;

    const double m = std::round ((double) fileLength * g / r);

    if (! std::isfinite (m))
        return false;

    const int k = (int) juce::jmin ((double) capacity, m);

    if (k <= 0)
        return false;

    // The source samples the k output samples interpolate between.
    const double step = r / g;
    const auto needed = (juce::int64) juce::jmin ((double) fileLength, std::ceil ((double) (k - 1) * step) + 2.0);

    result.audio.setSize (2, k, false, true, false);
    result.length = k;
    result.fullLength = (juce::int64) m;

    // A window of source samples [windowStart, windowEnd); when it moves on,
    // its last sample stays at index 0 as the left neighbour.
    juce::AudioBuffer<float> window (2, readChunkSamples + 1);
    juce::int64 windowStart = 0, windowEnd = 0;
    float* out[2] = { result.audio.getWritePointer (0), result.audio.getWritePointer (1) };

    for (int i = 0; i < k; ++i)
    {
        const double x = (double) i * step;
        const auto index = juce::jmin ((juce::int64) x, needed - 1);
        const auto next = juce::jmin (index + 1, needed - 1);

        while (next >= windowEnd)
        {
            int keep = 0;

            if (windowEnd > windowStart)
            {
                for (int c = 0; c < 2; ++c)
                    window.setSample (c, 0, window.getSample (c, (int) (windowEnd - 1 - windowStart)));

                windowStart = windowEnd - 1;
                keep = 1;
            }
            else
            {
                windowStart = windowEnd;
            }

            // A long file decodes for seconds on the message thread.
            Diagnostics::heartbeat();
            const int count = (int) juce::jmin ((juce::int64) readChunkSamples, needed - windowEnd);

            if (count <= 0 || ! reader.read (&window, keep, count, windowEnd, true, true))
                return false;

            windowEnd += count;
        }

        const auto a = (int) (index - windowStart);
        const auto b = (int) (next - windowStart);
        const double f = x - (double) index;

        // In double: the step between two large samples of opposite sign
        // would overflow a float.
        for (int c = 0; c < 2; ++c)
        {
            const double from = finiteOrZero (window.getSample (c, a));
            const double to = finiteOrZero (window.getSample (c, b));
            out[c][i] = (float) (from + (to - from) * f);
        }
    }

    return true;
}

juce::String TakeFile::writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int channels = audio.getNumChannels();

    if (channels < 1 || channels > 2 || ! isUsableRate (sampleRate))
        return "Could not write " + target.getFullPathName() + ": there is no audio to write";

    return SafeFile::writeWith (target, [&] (juce::OutputStream& stream)
    {
        juce::WavAudioFormat wav;
        // The view keeps the watchdog fed while minutes of audio are written.
        auto view = std::make_unique<HeartbeatStream> (stream);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (view.get(), sampleRate, (unsigned int) channels, 32, {}, 0));

        if (writer == nullptr)
            return false;

        view.release();   // the writer's now

        const bool written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        // The header is completed when the writer goes.
        writer.reset();
        return written;
    });
}
