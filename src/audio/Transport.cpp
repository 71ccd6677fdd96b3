/*
 * Keeps musical time by counting samples: advance turns each block into quarter notes at the
 * current tempo, and getPosition derives bar start and seconds from the counters. prepare must
 * supply a positive rate first; until then advance does nothing and getPosition returns an empty
 * result. Tempo and metre changes leave the counters where they are.
 */
#include "audio/Transport.h"

#include <cmath>

namespace
{
    int atLeastOne (int v) { return v < 2 ? 1 : v; }
}

void Transport::prepare (double newSampleRate)
{
    sampleRate.store (newSampleRate);
    ppqPosition.store (0.0);
    samplePosition.store (0);
}

void Transport::advance (int numSamples)
{
    const auto rate = sampleRate.load();

    if (numSamples <= 0 || ! playing.load() || rate <= 0.0)
        return;

    // 480 samples at 120 BPM and 48000 Hz add 480 * 120 / 2880000 = 0.02 quarter notes.
    const auto delta = (double) numSamples * tempo.load() / (rate * 60.0);

    // One read-modify-write per field (fetch_add on atomic<double> needs C++20).
    auto ppq = ppqPosition.load();
    // A failed exchange reloads ppq, so the sum is formed again from the current value.
    while (! ppqPosition.compare_exchange_weak (ppq, ppq + delta)) {}

    samplePosition.fetch_add (numSamples);
}

void Transport::setBpm (double bpm)
{
    tempo.store (juce::jlimit (40.0, 300.0, bpm));
}

void Transport::setTimeSignature (int newNumerator, int newDenominator)
{
    numerator.store (juce::jlimit (1, 12, newNumerator));
    // Any denominator other than 8 becomes 4.
    denominator.store (newDenominator == 8 ? 8 : 4);
}

double Transport::getBeatLength() const
{
    return 4.0 / (double) atLeastOne (denominator.load());
}

int Transport::getQuarterNotesPerBar() const
{
    // Integer division rounds down: 6/8 gives 3, 7/8 also gives 3, and 1/8 gives 0, which is
    // raised to 1.
    return juce::jmax (1, atLeastOne (numerator.load()) * 4 / atLeastOne (denominator.load()));
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Transport::getPosition() const
{
    const auto rate = sampleRate.load();

    if (rate <= 0.0)
        return {};

    const auto n = atLeastOne (numerator.load());
    const auto d = atLeastOne (denominator.load());
    const auto ppq = ppqPosition.load();
    const auto samples = samplePosition.load();

    // In 3/4 a bar lasts 3 quarter notes, so at position 7.5 the last bar started at 6.
    const auto barLength = 4.0 / (double) d * (double) n;
    const auto lastBarStart = barLength > 0.0 ? std::floor (ppq / barLength) * barLength : 0.0;

    PositionInfo info;
    info.setTimeSignature (TimeSignature { n, d });
    info.setBpm (tempo.load());
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (lastBarStart);
    info.setTimeInSamples (samples);
    info.setTimeInSeconds ((double) samples / rate);
    info.setIsPlaying (playing.load());
    return info;
}
