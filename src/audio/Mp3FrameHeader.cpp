/*
 * Turns the bit fields of a frame header into its length, rate and sample count, and uses the same
 * size formula backwards to judge how many frames a damaged stretch held. parse chooses the
 * bitrate table that bytesAt later reads, so a header must have been parsed before framesIn is
 * called on it.
 */
#include "audio/Mp3FrameHeader.h"

#include <cmath>
#include <cstring>

namespace
{
    // kbit/s by bitrate index 1 to 14: MPEG-1 layers I, II, III; MPEG-2 and
    // 2.5 layer I; MPEG-2 and 2.5 layers II and III.
    constexpr int bitrates[5][14] = {
        { 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
        { 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
        { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },
        { 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
        { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
    };

    // MPEG-1 rates; parse halves them for MPEG-2 and quarters them for 2.5, so 44100 becomes 22050
    // or 11025.
    constexpr int sampleRates[3] = { 44100, 48000, 32000 };
}

bool Mp3FrameHeader::parse (const uint8_t* d, int size, Mp3FrameHeader& h)
{
    if (d == nullptr || size < 4 || d[0] != 0xff || (d[1] & 0xe0) != 0xe0)
        return false;

    const int version = (d[1] >> 3) & 3;         // 1: reserved
    const int layer = 4 - ((d[1] >> 1) & 3);      // 4: reserved
    const int bitrateIndex = d[2] >> 4;
    const int rateIndex = (d[2] >> 2) & 3;

    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;

    const bool mpeg1 = version == 3;
    h.version = version;
    h.layer = layer;
    h.table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    h.sampleRate = sampleRates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    h.samplesPerFrame = layer == 1 ? 384 : (layer == 3 && ! mpeg1 ? 576 : 1152);
    h.bitrate = bitrates[h.table][bitrateIndex - 1] * 1000;
    // bytesAt reads table, sampleRate and samplesPerFrame, so these must be set first.
    h.bytes = h.bytesAt (bitrateIndex, (d[2] >> 1) & 1);
    return h.bytes >= 4;
}

int Mp3FrameHeader::bytesAt (int bitrateIndex, int padded) const
{
    const int rate = bitrates[table][bitrateIndex - 1] * 1000;

    if (samplesPerFrame == 384)
        return (12 * rate / sampleRate + padded) * 4;

    // At 128 kbit/s, 44100 Hz and 1152 samples: 144 * 128000 / 44100 gives 417 bytes, or 418
    // padded.
    return samplesPerFrame / 8 * rate / sampleRate + padded;
}

int Mp3FrameHeader::framesIn (int damagedBytes, double averageBytes) const
{
    int sizes[28];
    int n = 0;

    for (int index = 1; index <= 14; ++index)
        for (int padded = 0; padded <= 1; ++padded)
            sizes[n++] = bytesAt (index, padded);

    for (auto a : sizes)
        if (a == damagedBytes)
            return 1;

    // For example 835 bytes, as 417 + 418, are two frames at 128 kbit/s and 44100 Hz.
    for (auto a : sizes)
        for (auto b : sizes)
            if (a + b == damagedBytes)
                return 2;

    // Where no size or pair matches, 1000 bytes at an average of 300 round to 3 frames.
    const auto fitting = averageBytes > 0.0 ? (int) std::llround (damagedBytes / averageBytes) : 1;
    return fitting > 1 ? fitting : 1;
}

int Mp3FrameHeader::readEndPadding (const uint8_t* tail, int size)
{
    // The info frame is the frame whose length ends it right at the end.
    for (int p = 0; p + 4 <= size; ++p)
    {
        Mp3FrameHeader h;

        if (tail[p] != 0xff || ! parse (tail + p, size - p, h) || p + h.bytes != size)
            continue;

        // "Xing" or "Info", then 120 bytes on the encoder's tag, whose bytes
        // 21 to 23 hold the delay and the padding, 12 bits each.
        for (int t = p + 4; t + 4 <= size; ++t)
        {
            if (std::memcmp (tail + t, "Xing", 4) != 0 && std::memcmp (tail + t, "Info", 4) != 0)
                continue;

            const int field = t + 120 + 21;

            if (field + 3 > size)
                return -1;

            // The padding is the low half of the middle byte and all of the last: 24 04 50 in hex
            // gives 0x450, or 1104 samples.
            return ((tail[field + 1] & 0x0f) << 8) | tail[field + 2];
        }

        return -1;
    }

    return -1;
}
