/*
 * Queues the stream's bytes and takes frames off the front of the queue. push appends, and pop
 * either hands out the frame at the front or drops bytes up to the next confirmed header, adding
 * them to the damage reported with the next frame. bytesPos moves with each drop, so a frame's
 * position stays its place in the file.
 */
#include "audio/Mp3FrameCutter.h"

void Mp3FrameCutter::push (juce::int64 pos, const uint8_t* data, int size)
{
    if (data == nullptr || size <= 0)
        return;

    // A jump in position makes the queued bytes useless, since a frame cannot span the gap.
    if (! bytes.empty() && pos != bytesPos + (juce::int64) bytes.size())
        reset();

    if (bytes.empty())
        bytesPos = pos;

    bytes.insert (bytes.end(), data, data + size);
}

void Mp3FrameCutter::reset()
{
    bytes.clear();
    // Before the first frame this stays true, yet that frame still needs confirming: lastBitrate
    // is 0, which no parsed header has. The stream's header outlives a reset, so later frames must
    // still match it.
    inStep = ! started;
    ended = false;
    damaged = 0;
}

void Mp3FrameCutter::drop (size_t count)
{
    bytes.erase (bytes.begin(), bytes.begin() + (std::ptrdiff_t) count);
    bytesPos += (juce::int64) count;
}

bool Mp3FrameCutter::headerAt (size_t offset, Mp3FrameHeader& header) const
{
    return offset + 4 <= bytes.size() && Mp3FrameHeader::parse (bytes.data() + offset, 4, header)
        && (! started || header.sameStreamAs (stream));
}

// A header is confirmed by the one its frame's length leads to, or by the
// stream's end right there.
bool Mp3FrameCutter::confirmedAt (size_t offset, const Mp3FrameHeader& header, bool& needMore) const
{
    const auto next = offset + (size_t) header.bytes;
    Mp3FrameHeader following;

    // A 417-byte frame at offset 0 needs 421 bytes queued to be confirmed. After the end, a frame
    // that reaches or passes the last byte counts as confirmed.
    if (next + 4 > bytes.size())
    {
        needMore = ! ended;
        return ended && next >= bytes.size();
    }

    return headerAt (next, following);
}

bool Mp3FrameCutter::pop (Frame& frame, std::vector<uint8_t>& frameBytes)
{
    for (;;)
    {
        if (bytes.size() < 4)
        {
            if (ended)
                bytes.clear();

            return false;
        }

        Mp3FrameHeader header;
        bool needMore = false;

        // In step, a header like the last one needs no confirmation.
        const bool accepted = headerAt (0, header)
                           && ((inStep && header.bitrate == lastBitrate) || confirmedAt (0, header, needMore));

        if (needMore)
            return false;

        if (accepted)
        {
            // A header accepted in step has not had its length checked against the queue.
            if ((size_t) header.bytes > bytes.size() && ! ended)
                return false;

            const auto size = juce::jmin ((size_t) header.bytes, bytes.size());
            frame.pos = bytesPos;
            frame.header = header;
            frame.damagedBytesBefore = damaged;
            frame.whole = size == (size_t) header.bytes;
            frameBytes.assign (bytes.begin(), bytes.begin() + (std::ptrdiff_t) size);
            drop (size);

            if (! started)
                stream = header;

            started = inStep = true;
            lastBitrate = header.bitrate;
            damaged = 0;
            return true;
        }

        // Out of step: the next confirmed header, the bytes before it damaged.
        inStep = false;
        size_t found = 0;

        // Starts at 1 because offset 0 was just refused, which leaves 0 free to mean nothing
        // found.
        for (size_t offset = 1; offset + 4 <= bytes.size() && found == 0; ++offset)
        {
            if (bytes[offset] != 0xff || ! headerAt (offset, header))
                continue;

            if (confirmedAt (offset, header, needMore))
                found = offset;
            else if (needMore)
                return false;
        }

        if (found == 0)
        {
            // Nothing yet: keep the last bytes, which a header may begin in.
            const auto keep = ended ? (size_t) 0 : juce::jmin (bytes.size(), (size_t) 3);

            // Dropping nothing here means the next call searches the same bytes again, with more
            // behind them.
            if (bytes.size() - keep < maxSearch && ! ended)
                return false;

            damaged += (int) (bytes.size() - keep);
            drop (bytes.size() - keep);
            return false;
        }

        damaged += (int) found;
        drop (found);
    }
}
