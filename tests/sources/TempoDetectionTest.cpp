// The tempo of generated drum loops: the detector's result against the
// loop's tempo, its limits, and where the bar grid lines up.

#include "sources/DrumLoops.h"
#include "sources/TempoDetection.h"
#include <gtest/gtest.h>

using namespace drumloops;

namespace
{
    // The detector measures beat periods in whole envelope values (about
    // 1/200 s), so a result is within one such step of the loop's period.
    ::testing::AssertionResult withinOneLag (double detected, double bpm, double sampleRate = 48000.0)
    {
        const double perMinute = 60.0 * sampleRate / std::lround (sampleRate / 200.0);
        const double lagError = std::abs (perMinute / detected - perMinute / bpm);

        if (lagError <= 1.0 + 1e-9)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "detected " << detected << " BPM for " << bpm << " BPM, "
                                             << lagError << " envelope values off";
    }
}

TEST (TempoDetection, DrumLoopsInTheSearchRangeReadTheirTempo)
{
    // The detector takes the period a loop repeats best in. A plain groove
    // repeats best at its beat; a syncopated one can repeat better at a
    // dotted or a longer period, and then reads a simple ratio of its tempo.
    // The benchmark tables every groove and tempo beside aubio's tracker.
    for (auto groove : grooves)
    {
        const bool plain = groove == Groove::rock || groove == Groove::fourOnTheFloor;
        int count = 0, read = 0;

        for (double rate : { 48000.0, 44100.0 })
            for (double swing : { 0.5, 0.62 })
                for (double bpm = 90.0; bpm <= 160.0; bpm += 7.0)
                {
                    const auto loop = drumLoop (groove, bpm, 4, rate, swing);
                    double detected = -1.0;

                    SCOPED_TRACE (juce::String (grooveName (groove)) + " swing " + juce::String (swing)
                                  + " at " + juce::String (rate) + ", " + juce::String (bpm) + " BPM");
                    ASSERT_TRUE (TempoDetection::detectTempoOf (loop.getReadPointer (0), loop.getReadPointer (1),
                                                                loop.getNumSamples(), rate, detected));
                    EXPECT_EQ (detected, std::round (detected));
                    ++count;

                    if (withinOneLag (detected, bpm, rate))
                    {
                        ++read;
                        continue;
                    }

                    bool related = false;
                    for (double ratio : { 0.5, 2.0, 2.0 / 3.0, 1.5, 0.75, 4.0 / 3.0, 0.8, 1.25 })
                        related = related || std::abs (detected - bpm * ratio) <= 0.02 * bpm * ratio;
                    EXPECT_TRUE (related) << detected;
                }

        // Of the plain grooves, nearly all; of the syncopated ones, most.
        EXPECT_GE (read, count * (plain ? 80 : 45) / 100) << grooveName (groove) << ": " << read << " of " << count
                                                          << " loops read their tempo";
    }
}

TEST (TempoDetection, TempiOutsideTheSearchRangeReadAsAnOctaveInside)
{
    // The lags span 67 to 171 envelope values: a slow loop reads at its
    // eighths, a fast one at its half notes.
    struct Case { Groove groove; double bpm, reads; };

    for (const auto& c : { Case { Groove::rock, 60.0, 120.0 }, Case { Groove::fourOnTheFloor, 200.0, 100.0 },
                           Case { Groove::rock, 190.0, 95.0 } })
    {
        const auto loop = drumLoop (c.groove, c.bpm, 8, 48000.0);
        double detected = 0.0;
        ASSERT_TRUE (TempoDetection::detectTempoOf (loop.getReadPointer (0), loop.getReadPointer (1),
                                                    loop.getNumSamples(), 48000.0, detected)) << c.bpm;
        EXPECT_TRUE (withinOneLag (detected, c.reads)) << c.bpm;
        EXPECT_GE (detected, 70.0);
        EXPECT_LE (detected, 179.0);
    }
}

TEST (TempoDetection, NeedsOneAndAHalfSecondsOfAudioWithABeat)
{
    const double rate = 48000.0;
    const auto loop = drumLoop (Groove::rock, 120.0, 2, rate);
    const int minimum = (int) (1.5 * rate);
    double bpm = -1.0;

    EXPECT_TRUE (TempoDetection::detectTempoOf (loop.getReadPointer (0), nullptr, minimum, rate, bpm));
    EXPECT_EQ (bpm, 120.0);
    EXPECT_FALSE (TempoDetection::detectTempoOf (loop.getReadPointer (0), nullptr, minimum - 1, rate, bpm));
    EXPECT_EQ (bpm, 0.0);
    EXPECT_FALSE (TempoDetection::detectTempoOf (nullptr, nullptr, loop.getNumSamples(), rate, bpm));
    EXPECT_FALSE (TempoDetection::detectTempoOf (loop.getReadPointer (0), nullptr, loop.getNumSamples(), 0.0, bpm));

    // Silence: an envelope of zeros with no score at any lag.
    std::vector<float> silence ((size_t) (4 * rate), 0.0f);
    const auto envelope = TempoDetection::onsetEnvelope (silence.data(), silence.data(), (int) silence.size(), rate);
    ASSERT_EQ (envelope.count, 800);
    EXPECT_EQ (envelope.hop, 240);

    for (float v : envelope.values)
        ASSERT_EQ (v, 0.0f);

    for (int lag = 67; lag <= 171; ++lag)
        ASSERT_EQ (TempoDetection::tempoScore (envelope, lag), -1.0);

    EXPECT_FALSE (TempoDetection::detectTempoOf (silence.data(), nullptr, (int) silence.size(), rate, bpm));

    // A loud start is measured against the silence floor; the strongest onset is 1.
    const auto loud = TempoDetection::onsetEnvelope (loop.getReadPointer (0), nullptr, loop.getNumSamples(), rate);
    EXPECT_FLOAT_EQ (*std::max_element (loud.values.begin(), loud.values.end()), 1.0f);
    EXPECT_GT (loud.values[0], 0.5f);
    EXPECT_EQ (TempoDetection::onsetEnvelope (loop.getReadPointer (0), nullptr, 7 * 240, rate).count, 0);
}

TEST (TempoDetection, TheBarGridLinesUpWithTheDownbeat)
{
    // A rock loop at 100 BPM with its ones played harder, coming in late:
    // the grid starts where its first downbeat is.
    const double rate = 48000.0, bpm = 100.0;
    const int sixteenth = (int) std::lround (60.0 / bpm / 4.0 * rate);

    for (int steps : { 0, 3, 6, 11 })
    {
        const double lead = (steps * sixteenth + 2400) / rate;
        const auto loop = drumLoop (Groove::rock, bpm, 4, rate, 0.5, lead, 2.0f);
        const auto envelope = TempoDetection::onsetEnvelope (loop.getReadPointer (0), loop.getReadPointer (1),
                                                             loop.getNumSamples(), rate);
        const int frame = TempoDetection::beatGridOffset (envelope, bpm, 4);
        EXPECT_NEAR ((double) frame * envelope.hop, lead * rate, 2 * envelope.hop) << steps;
    }

    const auto loop = drumLoop (Groove::rock, bpm, 4, rate);
    const auto envelope = TempoDetection::onsetEnvelope (loop.getReadPointer (0), nullptr, loop.getNumSamples(), rate);
    EXPECT_EQ (TempoDetection::beatGridOffset (envelope, 39.0, 4), -1);

    // Fewer frames than a bar of offsets: no search.
    const auto bar = TempoDetection::onsetEnvelope (loop.getReadPointer (0), nullptr, 480 * 240, rate);
    EXPECT_EQ (TempoDetection::beatGridOffset (bar, bpm, 4), -1);
    EXPECT_EQ (TempoDetection::beatGridOffset (TempoDetection::onsetEnvelope (loop.getReadPointer (0), nullptr, 15 * 240, rate), bpm, 4), -1);
}
