#pragma once

// The audio-file formats the application reads beyond JUCE's own set: MPEG-4
// audio (.m4a, decoded by FFmpeg) and MP3 with the decoder delay trimmed from
// the start, so that loops cut from MP3 files stay on the beat.

#include <juce_audio_formats/juce_audio_formats.h>

// WAV (the default format; files whose metadata chunks claim more bytes than
// they hold are refused), AIFF, FLAC, Ogg Vorbis and the delay-trimmed MP3
// reader, in that order. Used where M4A is not read (take and jam imports).
void registerBasicAudioFormats (juce::AudioFormatManager& manager);

// The M4A reader, then the basic set above.
void registerAudioFormats (juce::AudioFormatManager& manager);
