#pragma once

#include <cstdint>

// The four-byte header in front of every frame of an MPEG audio (MP3)
// stream: what it says of the frame's length, bitrate and samples. Pure
// functions; any thread.
struct Mp3FrameHeader
{
    int bytes = 0;              // the whole frame, header included
    int bitrate = 0;            // bits per second
    int samplesPerFrame = 0;
    int sampleRate = 0;
    int version = 0, layer = 0; // as coded: version 0 is MPEG 2.5, 2 MPEG 2, 3 MPEG 1

    // The header at data (size bytes from there, at least 4), or false;
    // free-format frames, which state no length, count as none.
    static bool parse (const uint8_t* data, int size, Mp3FrameHeader& header);

    // Whether a frame with this header can follow one with that in one stream.
    bool sameStreamAs (const Mp3FrameHeader& other) const noexcept
    {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
    }

    // The encoder's padding at the stream's end that the info frame ending
    // just before firstFramePos (the stream's first audio frame) gives; -1
    // when there is none or it says nothing of it. tail: the bytes before
    // firstFramePos, at most a frame's worth.
    static int readEndPadding (const uint8_t* tail, int size);

    // How many frames of this stream a run of damaged bytes held: one when
    // it is as long as a frame of some bitrate can be, two when it is as
    // long as two; else as many frames of averageBytes as fit, at least one.
    int framesIn (int damagedBytes, double averageBytes) const;

private:
    int bytesAt (int bitrateIndex, int padded) const;
    int table = 0;              // the bitrate table of the version and layer
};
