/*
 * Passes a finished reader from the loader to the thumbnail, and thins out the thumbnail's change
 * messages before they reach onGrown.
 */
#include "practice/PracticeTrackThumbnail.h"
#include "audio/ExtraAudioFormats.h"

namespace
{
    // The hash the waveform cache files a track under: its path and its
    // modification time, as JUCE's file input source makes it.
    juce::int64 thumbnailHash (const juce::File& file)
    {
        // A file rewritten at the same path gets a different hash, so its old cached envelope is
        // not matched.
        return file.hashCode64() ^ file.getLastModificationTime().toMilliseconds();
    }
}

PracticeTrackThumbnail::PracticeTrackThumbnail (std::function<juce::uint32()> c) : clock (std::move (c))
{
    registerAudioFormats (formatManager);
    thumbnail.addChangeListener (this);
}

PracticeTrackThumbnail::~PracticeTrackThumbnail()
{
    thumbnail.removeChangeListener (this);
}

void PracticeTrackThumbnail::clear()
{
    thumbnail.clear();
    source.cancel();
}

void PracticeTrackThumbnail::open (const juce::File& file)
{
    source.open (file);
}

bool PracticeTrackThumbnail::takeOpened (const juce::String& loadedPath)
{
    auto opened = source.poll();

    // A reader that arrives after another track was loaded is dropped here with the local result
    // that owns it.
    if (opened.file == juce::File() || opened.reader == nullptr || opened.file.getFullPathName() != loadedPath)
        return false;

    // The thumbnail takes ownership of the reader.
    thumbnail.setReader (opened.reader.release(), thumbnailHash (opened.file));
    return true;
}

void PracticeTrackThumbnail::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto now = clock();

    // The unsigned difference stays right when the counter wraps. A complete thumbnail skips the
    // wait, so its last change is not held back.
    if (! thumbnail.isFullyLoaded() && now - lastGrownMs < 250)
        return;

    lastGrownMs = now;

    if (onGrown != nullptr)
        onGrown();
}
