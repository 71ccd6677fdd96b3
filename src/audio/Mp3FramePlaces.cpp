#include "audio/Mp3FramePlaces.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
    // Damaged bytes in front of a frame that count as a lost frame: no
    // frame is shorter than its header.
    constexpr int minimumLostBytes = 4;
}

void Mp3FramePlaces::add (const Mp3FrameCutter::Frame& frame, juce::int64 duration, juce::int64 pts)
{
    if (frames.empty())
    {
        firstPos = frame.pos - frame.damagedBytesBefore;
        firstPts = pts;
    }

    frames.push_back ({ frame.pos, duration, pts, frame.header, frame.damagedBytesBefore, frame.whole });
}

void Mp3FramePlaces::finish()
{
    if (frames.empty())
        return;

    // The commonest bitrate and duration; one bitrate for nearly every frame
    // (a damaged header may read as another) makes the stream CBR.
    std::map<int, int> bitrateCounts;
    std::map<juce::int64, int> durationCounts;

    for (const auto& f : frames)
    {
        ++bitrateCounts[f.header.bitrate];
        ++durationCounts[f.duration];
    }

    const auto commonest = [] (const auto& counts)
    {
        return std::max_element (counts.begin(), counts.end(),
                                 [] (const auto& a, const auto& b) { return a.second < b.second; });
    };

    const auto bitrate = commonest (bitrateCounts);
    frameDuration = commonest (durationCounts)->first;
    constantBitrate = bitrate->second * 100 >= (int) frames.size() * 99 ? bitrate->first : 0;

    for (const auto& f : frames)
    {
        if (constantBitrate > 0 && f.header.bitrate == constantBitrate)
        {
            bytesPerFrame = (double) f.header.samplesPerFrame * f.header.bitrate / 8.0 / f.header.sampleRate;
            break;
        }
    }

    if (constantBitrate > 0 && bytesPerFrame > 0.0)
    {
        for (auto& f : frames)
            f.pts = cbrTime (f.headerPos);

        return;
    }

    constantBitrate = 0;
    juce::int64 totalBytes = 0;

    for (const auto& f : frames)
        totalBytes += f.header.bytes;

    const auto averageBytes = (double) totalBytes / (double) frames.size();

    for (size_t i = 0; i < frames.size(); ++i)
    {
        auto& f = frames[i];
        const int lost = f.damagedBytesBefore >= minimumLostBytes ? f.header.framesIn (f.damagedBytesBefore, averageBytes) : 0;
        const auto previousEnd = i == 0 ? firstPts : frames[i - 1].pts + frames[i - 1].duration;
        f.pts = previousEnd + lost * frameDuration;
    }
}

juce::int64 Mp3FramePlaces::cbrTime (juce::int64 headerPos) const
{
    return firstPts + (juce::int64) std::llround ((double) (headerPos - firstPos) / bytesPerFrame) * frameDuration;
}

bool Mp3FramePlaces::timeOf (juce::int64 headerPos, juce::int64& pts) const
{
    if (frames.empty())
        return false;

    const auto found = std::lower_bound (frames.begin(), frames.end(), headerPos,
                                         [] (const Placed& f, juce::int64 p) { return f.headerPos < p; });

    if (found != frames.end() && found->headerPos == headerPos)
    {
        pts = found->pts;
        return true;
    }

    // A frame the scan did not meet: in a CBR stream its place still tells its time.
    if (constantBitrate > 0 && headerPos >= firstPos)
    {
        pts = cbrTime (headerPos);
        return true;
    }

    return false;
}
