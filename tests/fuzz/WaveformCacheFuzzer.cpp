// Cached waveform files: a thumbnail the cache hands to the song's overview.

#include "FuzzInput.h"
#include "sources/WaveformCache.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::AudioFormatManager formats;
    // One cache for the run: each starts a thread of its own.
    static WaveformCache cache (fuzzinput::emptyFolder ("waveforms"));
    constexpr juce::int64 hash = 0x5eed;
    fuzzinput::write (cache.thumbFile (hash), data, size);

    juce::AudioThumbnail thumbnail (512, formats, cache);

    if (cache.loadNewThumb (thumbnail, hash))
    {
        thumbnail.getApproximatePeak();
        float low = 0, high = 0;

        for (int channel = 0; channel < thumbnail.getNumChannels(); ++channel)
            thumbnail.getApproximateMinMax (0.0, thumbnail.getTotalLength(), channel, low, high);
    }

    return 0;
}
