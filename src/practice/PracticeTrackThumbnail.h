#pragma once

#include "practice/WaveformSourceLoader.h"
#include "sources/WaveformCache.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <functional>
#include "platform/Hook.h"

//==============================================================================
// The envelope of the loaded backing track, as the Practice view's waveform
// draws it: a thumbnail built on the waveform cache's thread from a reader
// that a loader opens off the message thread (never by decoding here).
//
// clear() drops the old track, open() starts opening the new one's reader,
// and takeOpened() hands a finished reader to the thumbnail while it is
// still the loaded track. onGrown is called when the envelope grew: at most
// every 250 ms of the given clock while it is being built, and once when it
// is complete. Message thread only.
class PracticeTrackThumbnail : private juce::ChangeListener
{
public:
    // The millisecond counter the growth is paced by.
    explicit PracticeTrackThumbnail (std::function<juce::uint32()> clock);
    ~PracticeTrackThumbnail() override;

    void clear();
    void open (const juce::File& file);
    // The opened reader goes to the thumbnail when its file is the loaded
    // track; true when the thumbnail took it.
    bool takeOpened (const juce::String& loadedPath);
    // A reader is still being opened.
    bool isOpening() const noexcept                      { return source.isOpening(); }

    const juce::AudioThumbnail& get() const noexcept     { return thumbnail; }

    Hook<void()> onGrown;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    const std::function<juce::uint32()> clock;
    juce::AudioFormatManager formatManager;
    WaveformCache cache;
    juce::AudioThumbnail thumbnail { 32, formatManager, cache };
    WaveformSourceLoader source;
    juce::uint32 lastGrownMs = 0;

    JUCE_DECLARE_NON_COPYABLE (PracticeTrackThumbnail)
};
