/*
 * Builds the whole chime in prepare, so render only copies samples and allocates nothing. The play
 * position carries the state: equal to the length it means silence, and a request rewinds it to
 * zero at the next block.
 */
#include "audio/TimerChime.h"

#include <algorithm>
#include <cmath>

void TimerChime::prepare (double sampleRate, int, int)
{
    const auto r = sampleRate;
    // At 48000 Hz this gives 43200 samples, with the second note entering at sample 10560. A rate
    // of zero gives length 0, so the loop and its divisions by r are skipped.
    const int newLength = r > 0.0 ? (int) std::lround (r * 0.9) : 0;
    const int onset = (int) std::lround (r * 0.22);

    std::vector<float> samples ((size_t) std::max (newLength, 1), 0.0f);

    constexpr double w1 = 5529.203070318036;   // 2 pi 880
    constexpr double w2 = 8284.379827516284;   // 2 pi 1318.5

    for (int i = 0; i < newLength; ++i)
    {
        const double t = (double) i / r;
        double s = std::exp (-7.0 * t) * std::sin (w1 * t);

        if (i >= onset)
        {
            const double t2 = (double) (i - onset) / r;
            s += std::exp (-6.0 * t2) * std::sin (w2 * t2);
        }

        // The gain rises over the first 2.5 ms and falls over the last 20 ms, which avoids clicks
        // at both ends.
        const double attack = std::min (400.0 * t, 1.0);
        const double release = std::min ((double) (newLength - i) / (0.02 * r), 1.0);
        samples[(size_t) i] = (float) (attack * s * release * 0.5);
    }

    buffer.swap (samples);
    length = newLength;
    position = newLength;
}

void TimerChime::render (float* const* channels, int numChannels, int numSamples, Transport*)
{
    if (requested.exchange (false))
        position = 0;

    if (channels == nullptr || position >= length)
        return;

    const int n = std::min (numSamples, length - position);

    if (n <= 0)
        return;

    const float* src = buffer.data() + position;

    // Adds to what the channels already hold, and skips null channels.
    for (int ch = 0; ch < numChannels; ++ch)
        if (auto* dest = channels[ch])
            for (int i = 0; i < n; ++i)
                dest[i] += src[i] * 0.5f;

    position += n;
}
