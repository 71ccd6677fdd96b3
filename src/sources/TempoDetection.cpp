/*
 * Turns audio into a list of level rises and searches that list for the spacing at which it best
 * repeats. detectTempoOf() builds the envelope, scores each lag in its range with tempoScore() and
 * converts the winning lag to BPM through the envelope's real rate. beatGridOffset() is a separate
 * step: the caller hands it an envelope and a tempo, and it slides a weighted grid over the first
 * bar of frames. Nothing is kept between calls.
 */
#include "sources/TempoDetection.h"
#include <algorithm>
#include <cmath>

namespace TempoDetection
{
namespace
{
    constexpr float silenceFloor = 0.000001f;
    constexpr double octaveMargin = 1.02;

    // At 200 values a second the lags run from 67 (179.1 BPM) to 171 (70.2 BPM).
    int minLagFor (double rate)     { return std::max (1, (int) std::lround (rate / 3.0)); }
    int maxLagFor (double rate)     { return (int) std::lround (rate * 0.8571428571428571); }

    double gridWeight (int step, int steps)
    {
        // The order of the tests matters: in a 16-step bar, step 8 is also a multiple of 4 and
        // must meet the half-bar test first to get 2.2 instead of 1.6.
        if (step == 0)                        return 4.0;
        if (steps >= 8 && step == steps / 2)  return 2.2;
        if (step % 4 == 0)                    return 1.6;
        if (step % 2 == 0)                    return 0.55;
        return 0.2;
    }
}

OnsetEnvelope onsetEnvelope (const float* left, const float* right, int numSamples, double sampleRate)
{
    OnsetEnvelope envelope;

    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return envelope;

    envelope.hop = std::max (1, (int) std::lround (sampleRate / envelopeRate));
    // What the hop really gives: 200 at 48 kHz, 199.5 at 44.1 kHz, where
    // counting 200 would read every tempo 0.2 % fast.
    envelope.rate = sampleRate / envelope.hop;
    const int count = std::max (0, numSamples) / envelope.hop;

    if (count < 8 || left == nullptr)
        return envelope;

    envelope.values.assign ((size_t) count, 0.0f);
    // Starting from the floor makes audio that begins loud count as an onset in the first value: a
    // mean of 0.1 rises by about 11.5.
    float previous = std::log (silenceFloor);
    float peak = silenceFloor;

    for (int i = 0; i < count; ++i)
    {
        const int from = i * envelope.hop;
        const int to = std::min (from + envelope.hop, numSamples);
        float sum = 0.0f;

        // The louder channel is taken sample by sample, so a hit on one side counts in full and
        // channels of opposite phase do not cancel.
        if (right != nullptr)
            for (int k = from; k < to; ++k)
                sum += std::max (std::abs (left[k]), std::abs (right[k]));
        else
            for (int k = from; k < to; ++k)
                sum += std::abs (left[k]);

        const float mean = sum / (float) std::max (1, to - from);
        const float level = std::log (mean + silenceFloor);
        // A non-finite sample would spread through every later value.
        const float rise = std::isfinite (level) ? std::max (level - previous, 0.0f) : 0.0f;

        envelope.values[(size_t) i] = rise;
        peak = std::max (peak, rise);

        // After a non-finite hop the last finite level stays, so the next good hop is compared
        // with that.
        if (std::isfinite (level))
            previous = level;
    }

    const float scale = 1.0f / peak;

    for (auto& v : envelope.values)
        v *= scale;

    // Set last: the early returns leave count at 0, which is how callers recognise failure.
    envelope.count = count;
    return envelope;
}

double tempoScore (const OnsetEnvelope& envelope, int lag)
{
    if (lag <= 0 || lag >= envelope.count)
        return -1.0;

    const float* v = envelope.values.data();
    const int n = envelope.count - lag;
    double sum = 0.0, energy = 0.0;

    for (int i = 0; i < n; ++i)
    {
        sum += (double) v[i] * (double) v[i + lag];
        energy += (double) v[i] * (double) v[i];
    }

    if (energy <= 0.00000001)
        return -1.0;

    // The weight is 1 at 120 BPM and falls towards 0.65 on either side; at 60 BPM it is about
    // 0.81. It decides between lags that repeat about equally well.
    const double bpm = envelope.rate * 60.0 / lag;
    const double spread = std::log (bpm / 120.0) / 0.55;
    const double weight = 0.65 + 0.35 * std::exp (-0.5 * spread * spread);
    return weight * sum / energy;
}

bool detectTempoOf (const float* left, const float* right, int numSamples, double sampleRate, double& bpm)
{
    bpm = 0.0;

    if (left == nullptr || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || numSamples < (int) (1.5 * sampleRate))
        return false;

    const auto envelope = onsetEnvelope (left, right, numSamples, sampleRate);

    if (envelope.count < 64)
        return false;

    const int minLag = minLagFor (envelope.rate);
    // At least half the envelope must overlap its shifted copy. With 1.5 seconds, about 300
    // values, the longest lag is 150, so the slowest tempo found is 80 BPM.
    const int maxLag = std::min (maxLagFor (envelope.rate), envelope.count / 2);

    if (maxLag <= minLag)
        return false;

    int lag = minLag;
    double best = -1.0;

    for (int candidate = minLag; candidate <= maxLag; ++candidate)
    {
        const double score = tempoScore (envelope, candidate);

        if (score > best)
        {
            best = score;
            lag = candidate;
        }
    }

    if (best < minScore)
        return false;

    if (2 * lag <= maxLag)
    {
        const double doubled = tempoScore (envelope, 2 * lag);

        if (doubled > best * octaveMargin)
        {
            lag *= 2;
            best = doubled;
        }
    }

    const int half = lag / 2;

    if (half >= minLag && tempoScore (envelope, half) > best * octaveMargin)
        lag = half;

    // Whole lags are coarse steps at fast tempos: at 200 values a second, lag 67 gives 179.1 BPM
    // and lag 68 gives 176.5.
    double found = envelope.rate * 60.0 / lag;

    while (found < minBpm && found * 2.0 <= maxBpm)
        found *= 2.0;

    while (found > maxBpm && found * 0.5 >= minBpm)
        found *= 0.5;

    found = std::round (std::clamp (found, minBpm, maxBpm));

    if (found < minBpm || found > maxBpm)
        return false;

    bpm = found;
    return true;
}

int beatGridOffset (const OnsetEnvelope& envelope, double bpm, int quarterBeatsPerBar)
{
    // Written as a negated comparison so that a NaN bpm is refused too.
    if (! (bpm >= minBpm) || envelope.count < 16)
        return -1;

    // One sixteenth in whole frames: 25 at 120 BPM and 200 values a second, so a bar of four beats
    // has 400 offsets to try.
    const int h = std::max (1, (int) std::lround (60.0 / bpm * envelope.rate * 0.25));
    const int steps = 4 * std::max (1, quarterBeatsPerBar);
    const long long offsets = (long long) steps * h;

    if (offsets < 4 || offsets >= envelope.count)
        return -1;

    const float* env = envelope.values.data();
    const int count = envelope.count;
    double bestScore = -1.0e300;
    int best = 0;

    // Every offset is below count, so each visits at least one frame and the division by visited
    // holds.
    for (int i = 0; i < (int) offsets; ++i)
    {
        double sum = 0.0;
        int step = 0, visited = 0;

        for (int frame = i; frame < count; frame += h, ++visited)
        {
            // The neighbouring frames count at 0.45, so an onset one frame off the grid still adds
            // to the score.
            double value = env[frame];

            if (frame + 1 < count)
                value += 0.45 * env[frame + 1];

            if (frame > 0)
                value += 0.45 * env[frame - 1];

            sum += gridWeight (step, steps) * value;
            step = step + 1 == steps ? 0 : step + 1;
        }

        // The mean over the frames visited; later offsets pay a little, so
        // equal fits go to the earliest.
        const double score = sum / visited - i * 0.0001;

        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }

    return best;
}
}
