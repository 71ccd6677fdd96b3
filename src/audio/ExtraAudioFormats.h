#pragma once

// The audio-file formats the application reads: JUCE's WAV and AIFF
// readers, each refusing the files on which JUCE's code would loop, divide
// by zero or allocate what the file does not hold; and MPEG-4 audio (.m4a),
// MP3, FLAC and Ogg Vorbis, decoded by FFmpeg (JUCE's MP3 decoder writes out
// of bounds on damaged frames, and its FLAC and Ogg readers close up or stop
// at a lost frame, moving or losing all that follows). An MP3 file starts at
// its music, without the decoder's delay, so that loops cut from MP3 files
// stay on the beat. No allocation FFmpeg makes for one file may exceed 64 MiB.

#include <juce_audio_formats/juce_audio_formats.h>

// What a reader of compressed audio found while decoding, beside its
// samples: the readers of M4A, MP3 and FLAC files offer it (dynamic_cast).
class DecodeReport
{
public:
    virtual ~DecodeReport() = default;

    // The frame just past the last one the file has delivered so far; a file
    // cut short ends before its stated length.
    virtual juce::int64 getDeliveredEnd() const = 0;

    // Frames left out as silence so far: refused by the decoder, or holding
    // values beyond +-4.0.
    virtual int getDamagedFrames() const = 0;

    // The length the file states for itself: lengthInSamples, or more where
    // the file holds less than it says (an MP3 file's info frame).
    virtual juce::int64 getStatedLength() const = 0;

    // The file ends where no whole file ends (inside a frame, or an Ogg
    // stream without its last page): something is missing even where no
    // length is stated.
    virtual bool endsCutShort() const = 0;
};

// WAV (the default format), AIFF, FLAC, Ogg Vorbis and MP3, in that order;
// WAV and AIFF files whose metadata chunks claim more bytes or entries than
// they hold are refused, and no
// reader of more than 32 channels or of samples under 8 or over 64 bits.
// Used where M4A is not read (take and jam imports).
void registerBasicAudioFormats (juce::AudioFormatManager& manager);

// The M4A reader, then the basic set above.
void registerAudioFormats (juce::AudioFormatManager& manager);
