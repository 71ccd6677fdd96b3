#pragma once

#include "audio/Mp3FrameCutter.h"
#include <vector>

// Where the frames of an MP3 stream belong in time. FFmpeg gives an MP3
// stream's frames time stamps by counting the frames it finds, so after a
// frame whose header is damaged every later frame would move early. Here a
// frame's time follows from its place in the file: in a stream of one
// bitrate from its byte position, else by counting, for the damaged bytes in
// front of a frame, the frames they held.
//
// Built from the frames of one pass over the stream (add, then finish), then
// read by the decoding pass. Times are in the stream's time base. One thread
// at a time.
class Mp3FramePlaces
{
public:
    // The frames in stream order, each with its duration; the first starts at firstPts.
    void add (const Mp3FrameCutter::Frame& frame, juce::int64 duration, juce::int64 firstPts);
    // Places every frame; called once after the last add.
    void finish();

    // The time of the frame whose header lies at that byte; false when unknown.
    bool timeOf (juce::int64 headerPos, juce::int64& pts) const;

    bool isEmpty() const noexcept                 { return frames.empty(); }
    juce::int64 getStart() const noexcept         { return frames.empty() ? 0 : frames.front().pts; }
    // Just past the last frame.
    juce::int64 getEnd() const noexcept           { return frames.empty() ? 0 : frames.back().pts + frames.back().duration; }
    bool isConstantBitrate() const noexcept       { return constantBitrate > 0; }
    // The stream ends inside its last frame: the file was cut.
    bool endsInsideAFrame() const noexcept        { return ! frames.empty() && ! frames.back().whole; }

private:
    struct Placed
    {
        juce::int64 headerPos = 0, duration = 0, pts = 0;
        Mp3FrameHeader header;
        int damagedBytesBefore = 0;
        bool whole = true;
    };

    juce::int64 cbrTime (juce::int64 headerPos) const;

    std::vector<Placed> frames;
    juce::int64 firstPos = 0, firstPts = 0, frameDuration = 0;
    int constantBitrate = 0;
    double bytesPerFrame = 0.0;
};
