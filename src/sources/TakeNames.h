#pragma once

#include <juce_core/juce_core.h>

// The recorder's take names: "Take N" without a song, "<song> - Take N" with
// one, numbered after the takes already in the recordings folders, and never
// handing a number out twice in one run (even when its file was never
// written). Not thread-safe: the recorder calls it under its name lock.
class TakeNames
{
public:
    // The song name as a folder name: trimmed, made a legal file name and
    // stripped of trailing dots and blanks, then cleaned of what would lead
    // out of the recordings folder (a leading "~" or ".", control
    // characters) and kept within maxSongNameBytes; empty for no song.
    static juce::String safeSongName (const juce::String& song);

    // Room is left for " - Take N - Practice Mix.wav" within one file name.
    static constexpr int maxSongNameBytes = 200;

    // "Take ", or the safe song name followed by " - Take ".
    static juce::String prefixFor (const juce::String& safeSong);

    // The take number of a file name (without extension) that starts with the
    // prefix, ignoring case: the digits right after the prefix, at most 9 of
    // them, so "Take 3 (2)" is take 3; 0 when there are none.
    static int numberIn (const juce::String& name, const juce::String& prefix);

    // The next name for the song, after the *.wav files directly in the
    // recordings folder and, for a song, in its subfolder there.
    juce::String next (const juce::String& song, const juce::File& recordingsFolder);

private:
    // The highest number handed out, by prefix in lower case.
    juce::HashMap<juce::String, int> numbers;
};
