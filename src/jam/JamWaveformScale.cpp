/*
 * Runs a small state machine for each part, advanced by update. While the part captures, its live
 * scale chases a target; when capturing stops, that scale is remembered until the finished
 * waveform's peak arrives, and is then held or eased to the peak. normaliser only reads this
 * state, so both need times from the same counter.
 */
#include "jam/JamWaveformScale.h"
#include <cmath>

void JamWaveformScale::update (juce::uint32 now, const std::array<PartInput, 2>& parts)
{
    // The first call, or a second one in the same millisecond, counts as 1 ms; a long pause counts
    // as 200 ms at most.
    const float dt = lastUpdate == 0 || now == lastUpdate ? 1.0f
                                                          : juce::jmin (200.0f, (float) (juce::int32) (now - lastUpdate));

    for (size_t p = 0; p < 2; ++p)
    {
        auto& s = state[p];
        const auto& in = parts[p];
        const auto& other = parts[1 - p];

        if (in.capturing)
        {
            if (! s.wasCapturing)
            {
                // A new take starts at the louder of the last reference peak and the other part's
                // waveform; with nothing above 0.0001 it starts at 0.4.
                float start = juce::jmax (referencePeak, other.waveformPresent ? other.waveformPeak : 0.0f);
                start = start > 1.0e-4f ? juce::jlimit (0.05f, 1.0f, start) : 0.4f;
                s.live = s.target = start;
                s.takeEnd = 0;
                s.held = s.heldPeak = 0.0f;
                s.animating = false;
            }

            if (in.livePresent)
            {
                // At a live scale of 0.4 a peak has to pass 0.565 before the target moves.
                if (in.livePeak > s.live * growFactor)
                    s.target = juce::jmin (1.0f, in.livePeak);

                if (s.live < s.target)
                {
                    // Closes about 63 % of the gap in 70 ms, whatever the tick length.
                    s.live += (s.target - s.live) * (1.0f - std::exp (-dt / 70.0f));

                    if (s.target - s.live < 0.002f)
                        s.live = s.target;
                }
            }
        }
        else
        {
            if (s.wasCapturing)
            {
                // 0 means that no finished waveform is awaited, so a time of 0 is stored as 1.
                s.takeEnd = now != 0 ? now : 1;
                s.scaleAtEnd = s.live;
            }

            if (s.takeEnd != 0)
            {
                if (in.waveformPresent && in.waveformPeak > 1.0e-4f)
                {
                    const float c = in.waveformPeak;
                    s.takeEnd = 0;

                    if (in.recordedSeconds >= 1.0)
                        referencePeak = c;

                    const float ratio = s.scaleAtEnd > 0.0f ? c / s.scaleAtEnd : 0.0f;

                    // An end scale of 0.5 and a peak of 0.6 give 1.2, so 0.5 is held; a peak of
                    // 0.2 gives 0.4 and eases from 0.5 to 0.2.
                    if (ratio >= lowerBand && ratio <= growFactor)
                    {
                        s.held = s.scaleAtEnd;
                        s.heldPeak = c;
                    }
                    else
                    {
                        s.from = s.scaleAtEnd;
                        s.to = c;
                        s.animationStart = now;
                        s.animating = true;
                    }
                }
                else if ((juce::int32) (now - s.takeEnd) >= takeEndWaitMs)
                {
                    s.takeEnd = 0;
                }
            }
        }

        // A hold belongs to one exact peak, so a changed loop is drawn at its own peak again.
        if (s.held > 0.0f && (! in.waveformPresent || in.waveformPeak != s.heldPeak))
            s.held = s.heldPeak = 0.0f;

        if (s.animating && (! in.waveformPresent || (juce::int32) (now - s.animationStart) >= animationMs))
            s.animating = false;

        s.wasCapturing = in.capturing;
    }

    lastUpdate = now;
}

float JamWaveformScale::normaliser (int part, float waveformPeak, juce::uint32 now) const noexcept
{
    const auto& s = state[(size_t) (part != 0 ? 1 : 0)];

    if (s.animating)
    {
        const float t = juce::jlimit (0.0f, 1.0f, (float) (juce::int32) (now - s.animationStart) / (float) animationMs);
        return s.from + (s.to - s.from) * t * t * (3.0f - 2.0f * t);
    }

    if (s.held > 0.0f && waveformPeak == s.heldPeak)
        return s.held;

    return waveformPeak;
}
