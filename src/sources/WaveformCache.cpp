#include "sources/WaveformCache.h"
#include "platform/DataRoot.h"
#include "platform/SafeFile.h"
#include <algorithm>

namespace
{
// The thumbnail's serialised form: "jatm", samples per thumbnail sample (int32),
// total samples (int64), finished samples (int64), thumbnail samples (int32),
// channels (int32), sample rate (int32), 16 reserved bytes, then two bytes per
// thumbnail sample and channel.
constexpr int headerBytes = 52;
constexpr int maxChannels = 8;
constexpr int maxSampleRate = 1536000;
}

WaveformCache::WaveformCache()
    : WaveformCache (defaultFolder())
{
}

WaveformCache::WaveformCache (const juce::File& cacheFolder)
    : juce::AudioThumbnailCache (4), folder (cacheFolder)
{
}

WaveformCache::~WaveformCache() = default;

juce::File WaveformCache::defaultFolder()
{
    return DataRoot::get().getChildFile ("Cache").getChildFile ("Waveforms");
}

juce::File WaveformCache::thumbFile (juce::int64 hashCode) const
{
    return folder.getChildFile (juce::String::toHexString ((juce::int64) hashCode) + ".thumb");
}

bool WaveformCache::isPlausibleThumbFile (const juce::MemoryBlock& content)
{
    const auto size = (juce::int64) content.getSize();

    if (size < headerBytes || size > maxFileBytes)
        return false;

    juce::MemoryInputStream in (content, false);

    if (in.readByte() != 'j' || in.readByte() != 'a' || in.readByte() != 't' || in.readByte() != 'm')
        return false;

    const auto samplesPerThumbSample = in.readInt();
    const auto totalSamples = in.readInt64();
    const auto finishedSamples = in.readInt64();
    const auto thumbSamples = in.readInt();
    const auto channels = in.readInt();

    const auto sampleRate = in.readInt();

    if (samplesPerThumbSample <= 0 || totalSamples < 0 || finishedSamples < 0 || thumbSamples < 0)
        return false;

    // Drawing turns times into thumbnail indexes as int: the samples must be
    // covered by the thumbnail, and the rate must be a real one.
    if (finishedSamples > totalSamples || totalSamples > (juce::int64) thumbSamples * samplesPerThumbSample
        || sampleRate <= 0 || sampleRate > maxSampleRate)
        return false;

    if (channels < 1 || channels > maxChannels)
        return false;

    return size == headerBytes + (juce::int64) thumbSamples * channels * 2;
}

bool WaveformCache::loadNewThumb (juce::AudioThumbnailBase& thumbnail, juce::int64 hashCode)
{
    const auto file = thumbFile (hashCode);

    if (! file.existsAsFile())
        return false;

    // The library's reader trusts the header's counts, so the header and the
    // size are checked before the thumbnail sees the data.
    juce::MemoryBlock content;

    if (file.getSize() > maxFileBytes || ! file.loadFileAsData (content) || ! isPlausibleThumbFile (content))
    {
        file.deleteFile();
        return false;
    }

    juce::MemoryInputStream in (content, false);

    if (! thumbnail.loadFrom (in))
    {
        file.deleteFile();
        return false;
    }

    file.setLastModificationTime (juce::Time::getCurrentTime());
    return true;
}

void WaveformCache::saveNewlyFinishedThumbnail (const juce::AudioThumbnailBase& thumbnail, juce::int64 hashCode)
{
    const auto file = thumbFile (hashCode);

    if (folder.createDirectory().failed())
        return;

    juce::MemoryOutputStream data;
    thumbnail.saveTo (data);

    // Written to a temporary file that then replaces the old one, so a failed
    // save leaves the previous cache file as it was.
    if (data.getDataSize() > (size_t) maxFileBytes
        || SafeFile::write (file, data.getData(), data.getDataSize()).isNotEmpty())
        return;

    prune();
}

void WaveformCache::prune() const
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.thumb");

    if (files.size() <= maxFiles)
        return;

    std::vector<std::pair<juce::Time, juce::File>> byAge;

    for (auto& f : files)
        byAge.emplace_back (f.getLastModificationTime(), f);

    std::stable_sort (byAge.begin(), byAge.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    for (size_t i = 0; i < byAge.size() - (size_t) maxFiles; ++i)
        byAge[i].second.deleteFile();
}
