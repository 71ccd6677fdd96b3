#pragma once

#include "audio/Mp3FrameHeader.h"
#include <juce_core/juce_core.h>
#include <vector>

// Cuts an MP3 stream into its frames from its bytes, whatever packets
// FFmpeg's parser made of them. Where a frame's header is damaged the parser
// loses step and hands on packets that begin and end inside frames; here the
// bytes are searched for the next header that the one after it confirms, and
// what lay between counts as damaged, so that every frame after keeps its
// own bytes and its place.
//
// Bytes go in in file order (push, then end at the stream's end); frames
// come out whole (pop). One thread at a time; allocates as bytes come in.
class Mp3FrameCutter
{
public:
    struct Frame
    {
        juce::int64 pos = 0;        // of the header in the file
        Mp3FrameHeader header;
        int damagedBytesBefore = 0; // skipped in front of it since the last frame
        bool whole = true;          // false: the stream ended inside it
    };

    // Bytes from pos on; bytes that do not follow the last ones (after a
    // seek) start the cutting afresh, out of step until a confirmed header.
    void push (juce::int64 pos, const uint8_t* data, int size);
    // The stream has ended: the last frame may come out as it is.
    void end()                                        { ended = true; }
    // Forgets every byte; the next ones start out of step.
    void reset();

    // The next frame and its bytes; false while more bytes are needed, or
    // after end() when none is left.
    bool pop (Frame& frame, std::vector<uint8_t>& frameBytes);

private:
    bool headerAt (size_t offset, Mp3FrameHeader& header) const;
    bool confirmedAt (size_t offset, const Mp3FrameHeader& header, bool& needMore) const;
    void drop (size_t count);

    std::vector<uint8_t> bytes;
    juce::int64 bytesPos = 0;       // of bytes[0] in the file
    bool inStep = true, ended = false, started = false;
    Mp3FrameHeader stream;          // the first frame's, for what may follow it
    int lastBitrate = 0;
    int damaged = 0;

    // Bytes searched without a frame before the first part counts as damaged.
    static constexpr size_t maxSearch = 1 << 16;
};
