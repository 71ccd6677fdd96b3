/*
 * Decodes an audio file into a two-channel buffer at the device rate, and writes a buffer out as
 * WAV. Decoding first bounds the length by what the file can hold, then pulls samples through a
 * chunked reading callback, straight into the result when the rates match and otherwise by way of
 * the resampler. Failures come back as false or as an error text.
 */
#include "sources/TakeFile.h"
#include "app/Diagnostics.h"
#include "app/HeartbeatStream.h"
#include "audio/DecodedSamples.h"
#include "platform/SafeFile.h"

#include <cmath>

namespace
{
    constexpr int readChunkSamples = 32768;
}

// Every frame is read whatever the channel count, so the bytes a frame of
// all channels takes bound the length.
juce::int64 TakeFile::readableLength (const juce::AudioFormatReader& reader)
{
    const auto& format = reader.getFormatName();
    const auto frameBytes = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);

    if ((format != "WAV file" && format != "AIFF file") || reader.input == nullptr)
        return reader.lengthInSamples;

    // Fewer than 8 bits per sample gives a frame size of zero, which must not reach the division
    // below.
    if (frameBytes <= 0)
        return 0;

    // A stereo 24-bit frame takes 6 bytes, so a 6000-byte file is held to 1000 frames even if its
    // header claims more. A negative size leaves the stated length as it is.
    const auto bytes = reader.input->getTotalLength();
    return juce::jmin (reader.lengthInSamples, bytes >= 0 ? bytes / frameBytes : reader.lengthInSamples);
}

BandLimitedResampler::Source TakeFile::sourceOf (juce::AudioFormatReader& reader)
{
    // Copies of the callable share this one chunk, so they must not run at the same time, and the
    // reader has to outlive them.
    return [&reader, chunk = std::make_shared<juce::AudioBuffer<float>> (2, readChunkSamples)]
           (juce::int64 start, int count, float* left, float* right)
    {
        for (int done = 0; done < count; done += readChunkSamples)
        {
            // A long file decodes for seconds on the message thread.
            Diagnostics::heartbeat();
            const int n = juce::jmin (readChunkSamples, count - done);

            if (! reader.read (chunk.get(), 0, n, start + done, true, true))
                return false;

            juce::FloatVectorOperations::copy (left + done, chunk->getReadPointer (0), n);
            juce::FloatVectorOperations::copy (right + done, chunk->getReadPointer (1), n);
            DecodedSamples::cleanFrames (left + done, right + done, n);
        }

        return true;
    };
}

bool TakeFile::decode (juce::AudioFormatReader& reader, double deviceRate, int capacity, Decoded& result)
{
    const double r = reader.sampleRate;
    const double g = deviceRate;
    const juce::int64 fileLength = readableLength (reader);

    if (! BandLimitedResampler::isUsableRate (r) || r > maxFileRate || ! BandLimitedResampler::isUsableRate (g) || fileLength <= 0 || capacity <= 0
        || reader.numChannels < 1)
        return false;

    const double m = std::round ((double) fileLength * g / r);

    if (! std::isfinite (m))
        return false;

    // The smaller value is taken as doubles, so a length beyond the int range is cut to the
    // capacity before the cast.
    const int k = (int) juce::jmin ((double) capacity, m);

    // A very short file can round to nothing: 1 frame at 96000 Hz brought to 44100 Hz gives 0.46,
    // so 0.
    if (k <= 0)
        return false;

    // The result is changed from here on, so after a failed read it can hold a partial take and
    // only the return value tells.
    result.audio.setSize (2, k, false, true, false);
    result.length = k;
    result.fullLength = (juce::int64) m;

    auto source = sourceOf (reader);
    float* out[2] = { result.audio.getWritePointer (0), result.audio.getWritePointer (1) };

    if (r == g)
        return source (0, (int) juce::jmin ((juce::int64) k, fileLength), out[0], out[1]);

    const BandLimitedResampler resampler (r / g);
    return resampler.convert (source, fileLength, out[0], out[1], k);
}

juce::String TakeFile::writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int channels = audio.getNumChannels();

    if (channels < 1 || channels > 2 || ! BandLimitedResampler::isUsableRate (sampleRate))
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
