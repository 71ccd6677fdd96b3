#pragma once

// The audio-file formats the application reads: JUCE's WAV, AIFF, FLAC and
// Ogg Vorbis readers, each refusing the files on which JUCE's code would
// loop, divide by zero or allocate what the file does not hold; and MPEG-4
// audio (.m4a) and MP3, decoded by FFmpeg (JUCE's MP3 decoder writes out of
// bounds on damaged frames). An MP3 file starts at its music, without the
// decoder's delay, so that loops cut from MP3 files stay on the beat.

#include <juce_audio_formats/juce_audio_formats.h>

// WAV (the default format), AIFF, FLAC, Ogg Vorbis and MP3, in that order;
// WAV and AIFF files whose metadata chunks claim more bytes or entries than
// they hold are refused, and no
// reader of more than 32 channels or of samples under 8 or over 64 bits.
// Used where M4A is not read (take and jam imports).
void registerBasicAudioFormats (juce::AudioFormatManager& manager);

// The M4A reader, then the basic set above.
void registerAudioFormats (juce::AudioFormatManager& manager);
