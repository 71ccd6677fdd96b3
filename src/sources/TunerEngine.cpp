/*
 * Finds the pitch of incoming audio and plays a reference drone. feed() averages the input down to
 * at most 48 kHz and writes it to a ring; analyse() drains the ring, filters the samples, runs the
 * pitch search on a short and a long window and publishes the note as one packed 64-bit value.
 * prepare() must come first, since both return while the ring is empty. feed() advances the write
 * index and analyse() the read index. renderDrone() shares the reference, the cent offset and the
 * input rate with the analysis, but not the ring.
 */
#include "sources/TunerEngine.h"
#include "sources/VectorSums.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>
#include <cstring>

namespace
{
// Wrapping with a mask works only while ringSize is a power of two.
constexpr int ringMask = TunerEngine::ringSize - 1;
// Half a window bounds the longest lag. At 48 kHz the short one reaches lag 1023, about 47 Hz,
// while the long one covers the 1600 needed for 30 Hz. analysisSize must be at least longWindow,
// as both are cut from the end of that buffer.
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
    // The buffers and indexes are replaced between suspend() and resume(); feed() and analyse()
    // each take a Pass on the same suspension and return when it is refused.
    suspension.suspend();

    inputRate = juce::jmax (8000.0, sampleRate);
    // 44.1 and 48 kHz pass unchanged, 96 kHz is halved to 48 and 88.2 kHz to 44.1. This bounds the
    // number of lags the pitch search has to try.
    decimation = juce::jmax (1, (int) std::ceil (inputRate / 48000.0));
    analysisRate = inputRate / decimation;
    accumulatorCount = 0;
    accumulatorSum = 0.0f;

    conditioner.prepare (analysisRate);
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
        // The sum and its count outlive the call, so a block whose length is no multiple of
        // decimation is continued by the next one.
        accumulatorSum += samples[i];

        if (++accumulatorCount < decimation)
            continue;

        const float average = accumulatorSum / (float) decimation;
        accumulatorCount = 0;
        accumulatorSum = 0.0f;

        const int next = (write + 1) & ringMask;

        // One slot stays empty, so that equal indexes mean an empty ring and not a full one. When
        // it is full, the rest of the block is dropped.
        if (next == read)
            break;  // full: analyse() is not keeping up

        ring[(size_t) write] = average;
        write = next;
    }

    // Stored after the samples are in place, so analyse() does not see an index ahead of its data.
    writeIndex.store (write);
}

void TunerEngine::analyse()
{
    const AudioSuspension::Pass pass (suspension);

    if (! pass || ring.empty())
        return;

    const int write = writeIndex.load();
    const int read = readIndex.load();
    // The mask also handles a write index that has wrapped: write 5 and read ringSize - 3 give 8
    // unread samples.
    const int unread = (write - read) & ringMask;

    // A full ring means nobody analysed for a while: what it holds is the
    // audio from before the pause, and the published note is just as old.
    // Drop both and wait for fresh input.
    if (unread >= ringSize - 1)
    {
        readIndex.store (write);
        conditioner.reset();
        reset();
        return;
    }

    // The read index stays where it is, so these samples are still there for a later call.
    if (unread < analysisSize)
        return;

    // Every unread sample goes through the conditioning filters, so their
    // state carries on from the last analysis; the newest analysisSize of
    // them are analysed, older ones only keep the filters in step.
    const int skipped = unread - analysisSize;
    float* buffer = analysisBuffer.data();
    double sumOfSquares = 0.0;

    for (int i = 0; i < unread; ++i)
    {
        const float in = ring[(size_t) ((read + i) & ringMask)];
        const float out = conditioner.process (in);

        if (i < skipped)
            continue;

        const int at = i - skipped;
        buffer[at] = out;

        // The level is taken from the raw input, before the filters, over the newest 1024 samples.
        if (at >= analysisSize - levelWindow)
            sumOfSquares += (double) in * (double) in;
    }

    // Released after the loop has read the samples, since feed() may overwrite the slots from here
    // on.
    readIndex.store (write);

    const double level = std::sqrt (sumOfSquares / levelWindow);
    const auto last = getReading();
    // A held note may fade to a lower level than a new one needs to start, so the display does not
    // flicker around a single threshold.
    const double threshold = last.hasPitch ? 0.0002 : 0.00035;

    if (level < threshold)
    {
        countMiss();
        return;
    }

    normalise (buffer, analysisSize);

    // Both windows end at the newest sample. They can share differenceBuffer because each result
    // is complete before the next search overwrites it.
    const auto shortResult = detectPitchYin (buffer + (analysisSize - shortWindow), shortWindow,
                                             analysisRate, differenceBuffer.data());
    const auto longResult = detectPitchYin (buffer + (analysisSize - longWindow), longWindow,
                                            analysisRate, differenceBuffer.data());

    // When both windows find a pitch, the long one wins if the short one reads below 190 Hz or is
    // less periodic by more than 0.05, but not if the short one is the more periodic. At 150 Hz,
    // aperiodicities of 0.08 short and 0.10 long keep the short result.
    const float f1 = shortResult.frequency, a1 = shortResult.aperiodicity;
    const float f2 = longResult.frequency, a2 = longResult.aperiodicity;

    // The long window sees low notes the short one cannot hold.
    const bool useLong = f1 <= 0.0f
                      || (f2 > 0.0f && (f1 < 190.0f || a1 > a2 + 0.05f) && ! (a1 < a2));
    const float f = useLong ? f2 : f1;

    // Also catches the 0 of a failed search and a NaN.
    if (! (f >= 30.0f && f <= 1200.0f))
    {
        countMiss();
        return;
    }

    // A fractional MIDI note: 440 Hz at a 440 Hz reference is 69. With an offset of 10 cents,
    // about 442.5 Hz reads as exactly 69.
    const double m = 12.0 * std::log2 ((double) f / (double) reference.load()) + 69.0
                   - (double) centOffset.load() / 100.0;

    int detected;

    // The current note is kept up to 60 cents away, past the halfway point of 50, so a pitch
    // between two notes does not toggle. At 69.55 a held 69 stays and shows +55; without a held
    // note it becomes 70 at -45.
    if (currentNote >= 0 && std::abs (m - currentNote) * 100.0 < 60.0)
        detected = currentNote;
    else
        detected = juce::jlimit (0, 127, (int) std::lround (m));

    missCount = 0;
    currentNote = detected;

    auto deviation = (float) ((m - detected) * 100.0);

    // The same note moves 28 % of the way to each new value, from 10 towards 20 cents giving 12.8.
    // A new note starts at its own deviation, not at the old note's.
    if (last.hasPitch && detected == last.note)
        deviation = smoothedCents + (deviation - smoothedCents) * 0.28f;

    smoothedCents = deviation;
    publish ({ detected, deviation, f, true });
}

// The last reading stands until the tenth miss in a row; a detected note sets the count back to 0.
void TunerEngine::countMiss()
{
    if (++missCount < missesToClear)
        return;

    missCount = missesToClear;
    currentNote = -1;
    smoothedCents = 0.0f;

    // The last frequency and cents stay readable.
    auto cleared = getReading();
    cleared.note = -1;
    cleared.hasPitch = false;
    publish (cleared);
}

void TunerEngine::reset()
{
    publish ({});
    missCount = 0;
    currentNote = -1;
    smoothedCents = 0.0f;
}

void TunerEngine::publish (const Reading& reading)
{
    published.store (pack (reading));
}

// Bits 0-31 the frequency's float bits, 32-47 the cents in hundredths,
// 48-55 the note plus one, bit 56 the pitch flag.
std::uint64_t TunerEngine::pack (const Reading& r) noexcept
{
    std::uint32_t frequencyBits;
    std::memcpy (&frequencyBits, &r.frequency, sizeof (frequencyBits));
    // The limit keeps the hundredths within 16 signed bits, which end at 327.67.
    const auto hundredths = (std::int16_t) std::lround (juce::jlimit (-327.0f, 327.0f, r.cents) * 100.0f);
    const auto note = (std::uint8_t) (juce::jlimit (-1, 127, r.note) + 1);

    // The cents pass through an unsigned 16-bit type first; widened directly, a negative value
    // would set all the bits above it and overwrite the note and the flag.
    return (std::uint64_t) frequencyBits
         | ((std::uint64_t) (std::uint16_t) hundredths << 32)
         | ((std::uint64_t) note << 48)
         | ((std::uint64_t) (r.hasPitch ? 1 : 0) << 56);
}

TunerEngine::Reading TunerEngine::unpack (std::uint64_t bits) noexcept
{
    Reading r;
    const auto frequencyBits = (std::uint32_t) bits;
    std::memcpy (&r.frequency, &frequencyBits, sizeof (frequencyBits));
    // The signed 16-bit cast brings the sign back: 64302 becomes -1234, or -12.34 cents.
    r.cents = (float) (std::int16_t) (std::uint16_t) (bits >> 32) / 100.0f;
    r.note = (int) (std::uint8_t) (bits >> 48) - 1;
    r.hasPitch = ((bits >> 56) & 1) != 0;
    return r;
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

    // Note 60 gives octave 4, and notes 0 to 11 give -1.
    return n / 12 - 1;
}

void TunerEngine::Conditioner::prepare (double rate)
{
    // Coefficients of two one-pole filters, a high-pass at 25 Hz and a low-pass at 1400 Hz. They
    // depend on the rate after decimation, not on the input rate.
    e = (float) std::exp (-twoPi * 25.0 / rate);
    k = (float) (1.0 - std::exp (-twoPi * 1400.0 / rate));
    reset();
}

void TunerEngine::Conditioner::reset()
{
    primed = false;
    previousIn = y = z = 0.0f;
}

float TunerEngine::Conditioner::process (float in)
{
    // After a restart the input is taken as having stood at its first value.
    if (! primed)
    {
        previousIn = in;
        primed = true;
    }

    // A constant input adds nothing here, so any offset decays away. This needs previousIn from
    // the sample before, hence its update afterwards.
    y = e * (y + in - previousIn);
    previousIn = in;
    z += (y - z) * k;
    return z;
}

void TunerEngine::normalise (float* x, int n)
{
    float largest = 0.0f;

    for (int i = 0; i < n; ++i)
        largest = juce::jmax (largest, std::abs (x[i]));

    // Near silence is left as it is rather than divided by a tiny peak.
    if (largest > 1.0e-6f)
        juce::FloatVectorOperations::multiply (x, 1.0f / largest, n);
}

TunerEngine::Pitch TunerEngine::detectPitchYin (const float* x, int n, double rate, float* d)
{
    Pitch result;
    // w samples are compared with w later ones. With lags up to w - 1 the last index read is 2w -
    // 2, inside the window; d needs room for w values.
    const int w = n / 2;

    if (x == nullptr || d == nullptr || w < 3)
        return result;

    const int tauMin = juce::jmax (2, (int) (rate / 1200.0));
    const int tauMax = juce::jmin ((int) (rate / 30.0), w - 1);

    if (tauMin >= tauMax)
        return result;

    // Cumulative mean normalised difference, up to one lag past the range
    // (the refinement below looks at the candidate's neighbours).
    const int lastLag = juce::jmin (tauMax + 1, w - 1);
    d[0] = 1.0f;
    float running = 0.0f;

    for (int tau = 1; tau <= lastLag; ++tau)
    {
        const float sum = VectorSums::squaredDistance (x, x + tau, w);
        running += sum;
        // Dividing by the mean difference so far keeps short lags near 1, although neighbouring
        // samples are always alike. A constant input gives 1 throughout, meaning no pitch.
        d[tau] = running > 0.0f ? (float) tau * sum / running : 1.0f;
    }

    // The threshold scan starts below tauMin: a pitch above the range is then
    // found at its own period (and rejected by the caller) instead of at a
    // multiple of it inside the range, which would read an octave or more low.
    int candidate = -1;

    for (int tau = 2; tau <= tauMax; ++tau)
    {
        // The first dip below the threshold is followed to its bottom. Taking the deepest dip of
        // all could pick a multiple of the period, which matches about as well.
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
        // Without a clear dip the lowest value in the range is accepted up to yinFallbackLimit;
        // equal values keep the shorter lag.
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

    if (candidate > 0 && candidate < lastLag)
    {
        // A parabola through the three points places the minimum between lags. Values 0.2, 0.1 and
        // 0.16 around lag 100 give c = 0.16 and a period of 100.125; at 48 kHz that is 479.4 Hz
        // instead of 480.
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

    // Stops only once the level has faded out, so switching the drone off ends in a ramp and not a
    // click.
    if (! on && droneLevel < 0.0001f)
    {
        droneLevel = 0.0f;
        return;
    }

    // The offset is added here and subtracted in analyse(), so a string in tune with the drone
    // reads 0 cents.
    const double semitones = centOffset.load() / 100.0 + droneNote.load() - 69;
    const double f = juce::jlimit (30.0, 1200.0, reference.load() * std::pow (2.0, semitones / 12.0));
    const double step = twoPi * f / inputRate;
    // Gain per sample, at 48 kHz 1/384, so the rise to 0.18 takes about 70 samples.
    const auto slope = (float) (1.0 / juce::jmax (inputRate * 0.008, 1.0));

    static constexpr float baseHarmonics[] = { 1.0f, 0.52f, 0.3f, 0.17f, 0.11f, 0.07f, 0.04f };
    float harmonics[7];

    // Low notes get darker, high notes a little brighter.
    for (int k = 0; k < 7; ++k)
    {
        harmonics[k] = baseHarmonics[k];

        // The fundamental keeps its level, as k is 0; the seventh harmonic is divided by 2.32 or
        // multiplied by 1.24.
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

        // tanh stays within 1, so the drone never exceeds droneLevel however the harmonics add up.
        const auto value = (float) std::tanh (0.55 * s) * droneLevel;

        dronePhase += step;
        // Each harmonic is a whole multiple of the phase, so taking off a full turn causes no jump
        // in any of them.
        if (dronePhase >= twoPi)
            dronePhase -= twoPi;

        // Added to what the outputs already hold, so they must contain valid audio or zeros
        // beforehand.
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                outputs[c][i] += value;
    }
}
