#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// Keeps finished waveform thumbnails on disk so that a song's overview does not
// have to be rebuilt from the whole audio file each time it is opened. Four
// thumbnails stay in memory; the folder keeps the 60 most recently used files.
class WaveformCache : public juce::AudioThumbnailCache
{
public:
    // The files live in the data root's Cache/Waveforms folder...
    WaveformCache();
    // ...or in the given folder.
    explicit WaveformCache (const juce::File& folder);
    ~WaveformCache() override;

    static juce::File defaultFolder();
    juce::File thumbFile (juce::int64 hashCode) const;

    bool loadNewThumb (juce::AudioThumbnailBase& thumbnail, juce::int64 hashCode) override;
    void saveNewlyFinishedThumbnail (const juce::AudioThumbnailBase& thumbnail, juce::int64 hashCode) override;

    static constexpr int maxFiles = 60;
    static constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;

    // True when the file's header describes exactly the data that follows.
    static bool isPlausibleThumbFile (const juce::MemoryBlock& content);

private:
    void prune() const;

    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformCache)
};
