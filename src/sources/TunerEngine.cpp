#include "sources/TunerEngine.h"
#include <cmath>

namespace
{
constexpr int ringMask = TunerEngine::ringSize - 1;
constexpr int shortWindow = 2048;
constexpr int longWindow = 3584;
constexpr int levelWindow = 1024;
constexpr int missesToClear = 10;
constexpr float yinThreshold = 0.15f;
constexpr float yinFallbackLimit = 0.32f;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
}

void TunerEngine::prepare (double sampleRate)
{
    const juce::ScopedLock sl (prepareLock);
    suspension.suspend();

    inputRate = juce::jmax (8000.0, sampleRate);
    decimation = juce::jmax (1, (int) std::ceil (inputRate / 48000.0));
    analysisRate = inputRate / decimation;
    accumulatorCount = 0;
    accumulatorSum = 0.0f;

    ring.assign ((size_t) ringSize, 0.0f);
    analysisBuffer.assign ((size_t) analysisSize, 0.0f);
    differenceBuffer.assign ((size_t) analysisSize / 2, 0.0f);

    writeIndex.store (0);
    readIndex.store (0);
    dronePhase = 0.0;
    droneLevel = 0.0f;
    reset();

    suspension.resume();
}

void TunerEngine::feed (const float* samples, int numSamples)
{
    const AudioSuspension::Pass pass (suspension);

    if (! pass || ring.empty() || samples == nullptr || numSamples <= 0)
        return;

    const int read = readIndex.load();
    int write = writeIndex.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        accumulatorSum += samples[i];

        if (++accumulatorCount < decimation)
            continue;

        const float average = accumulatorSum / (float) decimation;
        accumulatorCount = 0;
        accumulatorSum = 0.0f;

        const int next = (write + 1) & ringMask;

        if (next == read)
            break;  // full: analyse() is not keeping up

        ring[(size_t) write] = average;
        write = next;
    }

    writeIndex.store (write);
}

void TunerEngine::analyse()
{
    const AudioSuspension::Pass pass (suspension);

    if (! pass || ring.empty())
        return;

    const int write = writeIndex.load();
    const int read = readIndex.load();
    const int unread = (write - read) & ringMask;

    // A full ring means nobody analysed for a while: what it holds is the
    // audio from before the pause, and the published note is just as old.
    // Drop both and wait for fresh input.
    if (unread >= ringSize - 1)
    {
        readIndex.store (write);
        reset();
        return;
    }

    if (unread < analysisSize)
        return;

    const int start = unread > analysisSize ? ((write - analysisSize) & ringMask) : read;

    for (int i = 0; i < analysisSize; ++i)
        analysisBuffer[(size_t) i] = ring[(size_t) ((start + i) & ringMask)];

    readIndex.store ((start + analysisSize) & ringMask);

    double sumOfSquares = 0.0;

    for (int i = analysisSize - levelWindow; i < analysisSize; ++i)
        sumOfSquares += (double) analysisBuffer[(size_t) i] * (double) analysisBuffer[(size_t) i];

    const double level = std::sqrt (sumOfSquares / levelWindow);
    const double threshold = pitchLocked.load() ? 0.0002 : 0.00035;

    if (level < threshold)
    {
        countMiss();
        return;
    }

    float* buffer = analysisBuffer.data();
    conditionBuffer (buffer, analysisSize, analysisRate);

    const auto shortResult = detectPitchYin (buffer + (analysisSize - shortWindow), shortWindow,
                                             analysisRate, differenceBuffer.data());
    const auto longResult = detectPitchYin (buffer + (analysisSize - longWindow), longWindow,
                                            analysisRate, differenceBuffer.data());

    const float f1 = shortResult.frequency, a1 = shortResult.aperiodicity;
    const float f2 = longResult.frequency, a2 = longResult.aperiodicity;

    // The long window sees low notes the short one cannot hold.
    const bool useLong = f1 <= 0.0f
                      || (f2 > 0.0f && (f1 < 190.0f || a1 > a2 + 0.05f) && ! (a1 < a2));
    const float f = useLong ? f2 : f1;

    if (! (f >= 30.0f && f <= 1200.0f))
    {
        countMiss();
        return;
    }

    const double m = 12.0 * std::log2 ((double) f / (double) reference.load()) + 69.0
                   - (double) centOffset.load() / 100.0;

    int detected;

    if (currentNote >= 0 && std::abs (m - currentNote) * 100.0 < 60.0)
        detected = currentNote;
    else
        detected = juce::jlimit (0, 127, (int) std::lround (m));

    missCount = 0;
    currentNote = detected;

    auto deviation = (float) ((m - detected) * 100.0);

    if (pitchLocked.load() && detected == note.load())
        deviation = smoothedCents + (deviation - smoothedCents) * 0.28f;

    smoothedCents = deviation;

    frequency.store (f);
    cents.store (deviation);
    note.store (detected);
    pitchLocked.store (true);
}

void TunerEngine::countMiss()
{
    if (++missCount < missesToClear)
        return;

    missCount = missesToClear;
    pitchLocked.store (false);
    note.store (-1);
    currentNote = -1;
    smoothedCents = 0.0f;
}

void TunerEngine::reset()
{
    frequency.store (0.0f);
    cents.store (0.0f);
    note.store (-1);
    pitchLocked.store (false);
    missCount = 0;
    currentNote = -1;
    smoothedCents = 0.0f;
}

void TunerEngine::setReferenceHz (float hz)      { reference.store (juce::jlimit (415.0f, 466.0f, hz)); }
void TunerEngine::setCentOffset (float offset)   { centOffset.store (juce::jlimit (-50.0f, 50.0f, offset)); }
void TunerEngine::setDroneNote (int n)           { droneNote.store (juce::jlimit (0, 127, n)); }

juce::String TunerEngine::noteName (int n)
{
    static const char* const names[] = { "C", "D\xe2\x99\xad", "D", "E\xe2\x99\xad", "E", "F",
                                         "G\xe2\x99\xad", "G", "A\xe2\x99\xad", "A", "B\xe2\x99\xad", "B" };

    if (n < 0 || n > 127)
        return "-";

    return juce::String::fromUTF8 (names[n % 12]);
}

int TunerEngine::octaveOf (int n)
{
    if (n < 0 || n > 127)
        return 0;

    return n / 12 - 1;
}

void TunerEngine::conditionBuffer (float* x, int n, double rate)
{
    if (x == nullptr || n <= 0)
        return;

    double total = 0.0;

    for (int i = 0; i < n; ++i)
        total += x[i];

    const auto mean = (float) (total / n);
    const auto e = (float) std::exp (-twoPi * 25.0 / rate);
    const auto k = (float) (1.0 - std::exp (-twoPi * 1400.0 / rate));

    float previousIn = x[0] - mean;
    float y = 0.0f, z = 0.0f, largest = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float in = x[i] - mean;
        y = e * (y + in - previousIn);
        previousIn = in;
        z += (y - z) * k;
        x[i] = z;
        largest = juce::jmax (largest, std::abs (z));
    }

    if (largest > 1.0e-6f)
        for (int i = 0; i < n; ++i)
            x[i] *= 1.0f / largest;
}

TunerEngine::Pitch TunerEngine::detectPitchYin (const float* x, int n, double rate, float* d)
{
    Pitch result;
    const int w = n / 2;

    if (x == nullptr || d == nullptr || w < 3)
        return result;

    // Cumulative mean normalised difference.
    d[0] = 1.0f;
    float running = 0.0f;

    for (int tau = 1; tau < w; ++tau)
    {
        float sum = 0.0f;

        for (int j = 0; j < w; ++j)
        {
            const float diff = x[j] - x[j + tau];
            sum += diff * diff;
        }

        running += sum;
        d[tau] = running > 0.0f ? (float) tau * sum / running : 1.0f;
    }

    const int tauMin = juce::jmax (2, (int) (rate / 1200.0));
    const int tauMax = juce::jmin ((int) (rate / 30.0), w - 1);

    if (tauMin >= tauMax)
        return result;

    // The threshold scan starts below tauMin: a pitch above the range is then
    // found at its own period (and rejected by the caller) instead of at a
    // multiple of it inside the range, which would read an octave or more low.
    int candidate = -1;

    for (int tau = 2; tau <= tauMax; ++tau)
    {
        if (d[tau] < yinThreshold)
        {
            while (tau + 1 <= tauMax && d[tau + 1] < d[tau])
                ++tau;

            candidate = tau;
            break;
        }
    }

    if (candidate < 0)
    {
        float lowest = 1.0f;
        int lowestTau = -1;

        for (int tau = tauMin; tau <= tauMax; ++tau)
        {
            if (d[tau] < lowest)
            {
                lowest = d[tau];
                lowestTau = tau;
            }
        }

        if (lowestTau < 0 || lowest > yinFallbackLimit)
            return result;

        candidate = lowestTau;
    }

    result.aperiodicity = d[candidate];
    double period = candidate;

    if (candidate > 0 && candidate < w - 1)
    {
        const double p = d[candidate - 1], r = d[candidate + 1];
        const double c = p - 2.0 * d[candidate] + r;

        if (std::abs (2.0 * c) > 1.0e-6)
            period = candidate + (p - r) / (2.0 * c);
    }

    if (period > 0.0)
        result.frequency = (float) (rate / period);

    return result;
}

void TunerEngine::renderDrone (float* const* outputs, int numOutputs, int numSamples)
{
    if (outputs == nullptr || numOutputs <= 0 || numSamples <= 0)
        return;

    const bool on = droneOn.load();
    const float target = on ? 0.18f : 0.0f;

    if (! on && droneLevel < 0.0001f)
    {
        droneLevel = 0.0f;
        return;
    }

    const double semitones = centOffset.load() / 100.0 + droneNote.load() - 69;
    const double f = juce::jlimit (30.0, 1200.0, reference.load() * std::pow (2.0, semitones / 12.0));
    const double step = twoPi * f / inputRate;
    const auto slope = (float) (1.0 / juce::jmax (inputRate * 0.008, 1.0));

    static constexpr float baseHarmonics[] = { 1.0f, 0.52f, 0.3f, 0.17f, 0.11f, 0.07f, 0.04f };
    float harmonics[7];

    // Low notes get darker, high notes a little brighter.
    for (int k = 0; k < 7; ++k)
    {
        harmonics[k] = baseHarmonics[k];

        if (f < 110.0)
            harmonics[k] /= 1.0f + 0.22f * (float) k;
        else if (f > 330.0)
            harmonics[k] *= 1.0f + 0.04f * (float) k;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (droneLevel < target)
            droneLevel = juce::jmin (target, droneLevel + slope);
        else if (droneLevel > target)
            droneLevel = juce::jmax (target, droneLevel - slope);

        double s = 0.0;

        for (int k = 0; k < 7; ++k)
            s += harmonics[k] * std::sin ((k + 1) * dronePhase);

        const auto value = (float) std::tanh (0.55 * s) * droneLevel;

        dronePhase += step;
        if (dronePhase >= twoPi)
            dronePhase -= twoPi;

        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                outputs[c][i] += value;
    }
}
