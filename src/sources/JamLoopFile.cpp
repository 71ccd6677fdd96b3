#include "sources/JamLoopFile.h"
#include "platform/ChildPath.h"
#include "sources/BandLimitedResampler.h"
#include "sources/TakeFile.h"
#include <cmath>

namespace
{
}

bool JamLoopFile::decode (juce::AudioFormatReader& reader, double rate, int capacity,
                          float* left, float* right, Decoded& result)
{
    result = {};

    if (left == nullptr || right == nullptr || capacity <= 0 || ! BandLimitedResampler::isUsableRate (rate) || reader.numChannels < 1)
        return false;

    const double fileRate = BandLimitedResampler::isUsableRate (reader.sampleRate) ? reader.sampleRate : rate;
    const juce::int64 fileLength = TakeFile::readableLength (reader);

    if (fileRate > TakeFile::maxFileRate || fileLength <= 0)
        return false;

    if (std::abs (fileRate - rate) <= sameRateTolerance)
    {
        const int n = (int) juce::jmin (fileLength, (juce::int64) capacity);

        if (! TakeFile::sourceOf (reader) (0, n, left, right))
            return false;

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

    // The file's first sample stays the first.
    const BandLimitedResampler resampler (speed);

    if (! resampler.convert (TakeFile::sourceOf (reader), n, left, right, length))
        return false;

    result.length = length;
    result.truncated = std::ceil ((double) fileLength / speed) > (double) length;
    return true;
}

juce::File JamLoopFile::withWavExtension (const juce::File& file)
{
    // The chosen name is taken as it is: "~idea" stays in its folder.
    return file.hasFileExtension ("wav") ? file : ChildPath::placeBelow (file.getParentDirectory(), file.getFileName() + ".wav");
}
