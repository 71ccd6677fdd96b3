// The musical clock, the auxiliary mixer and the timer chime.

#include "audio/AuxMixer.h"
#include "audio/TimerChime.h"
#include "audio/Transport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

TEST (Transport, ClampsTempoAndTimeSignature)
{
    Transport t;
    EXPECT_DOUBLE_EQ (t.getBpm(), 120.0);
    EXPECT_EQ (t.getNumerator(), 4);
    EXPECT_EQ (t.getDenominator(), 4);

    t.setBpm (20.0);   EXPECT_DOUBLE_EQ (t.getBpm(), 40.0);
    t.setBpm (500.0);  EXPECT_DOUBLE_EQ (t.getBpm(), 300.0);
    t.setBpm (97.5);   EXPECT_DOUBLE_EQ (t.getBpm(), 97.5);

    // n/d go in and wantN/wantD come out; beat is 4 / wantD quarter notes. quartersPerBar is a
    // whole number, so 7/8, with 7 * 4 / 8 = 3.5, gives 3. The numerator is held to 1..12 (13
    // becomes 12, -2 becomes 1), and the denominators 3 and 2 both end as 4.
    struct Case { int n, d, wantN, wantD, quartersPerBar; double beat; };
    const Case cases[] = {
        { 0, 3, 1, 4, 1, 1.0 },
        { 13, 8, 12, 8, 6, 0.5 },
        { 6, 8, 6, 8, 3, 0.5 },
        { 7, 8, 7, 8, 3, 0.5 },
        { 3, 4, 3, 4, 3, 1.0 },
        { -2, 2, 1, 4, 1, 1.0 },
    };

    for (const auto& c : cases)
    {
        t.setTimeSignature (c.n, c.d);
        EXPECT_EQ (t.getNumerator(), c.wantN) << c.n << "/" << c.d;
        EXPECT_EQ (t.getDenominator(), c.wantD) << c.n << "/" << c.d;
        EXPECT_EQ (t.getQuarterNotesPerBar(), c.quartersPerBar) << c.n << "/" << c.d;
        EXPECT_DOUBLE_EQ (t.getBeatLength(), c.beat) << c.n << "/" << c.d;
    }
}

TEST (Transport, ReportsNothingAndStandsStillBeforePrepare)
{
    Transport t;
    EXPECT_FALSE (t.getPosition().hasValue());
    // Without a sample rate there is no time to count, so even the sample position must stay at 0.
    t.advance (480);
    EXPECT_DOUBLE_EQ (t.getPpqPosition(), 0.0);
    EXPECT_EQ (t.getSamplePosition(), 0);
}

TEST (Transport, AdvancesAndReportsItsPosition)
{
    Transport t;
    t.prepare (48000.0);
    t.advance (480);
    // 480 samples at 48000 Hz are 0.01 s; at the default 120 BPM, two quarter notes a second, that
    // makes 0.02.
    EXPECT_NEAR (t.getPpqPosition(), 0.02, 1e-12);
    EXPECT_EQ (t.getSamplePosition(), 480);

    t.advance (0);
    t.advance (-5);
    EXPECT_EQ (t.getSamplePosition(), 480);

    // 7/8: a bar is 3.5 quarter notes; advance to ppq 8 (2 s at 240 BPM).
    t.prepare (48000.0);
    t.setBpm (240.0);
    t.setTimeSignature (7, 8);
    // 750 blocks of 128 are 96000 samples, 2 s, and at 4 quarter notes a second that is ppq 8.
    // Bars start at 0, 3.5 and 7, so the last bar start is 7. The many small steps also let
    // rounding errors add up, which the tolerance of 1e-9 bounds.
    for (int i = 0; i < 750; ++i)
        t.advance (128);

    auto pos = t.getPosition();
    ASSERT_TRUE (pos.hasValue());
    EXPECT_NEAR (*pos->getPpqPosition(), 8.0, 1e-9);
    EXPECT_NEAR (*pos->getPpqPositionOfLastBarStart(), 7.0, 1e-9);
    EXPECT_EQ (*pos->getTimeInSamples(), 96000);
    EXPECT_NEAR (*pos->getTimeInSeconds(), 2.0, 1e-12);
    EXPECT_DOUBLE_EQ (*pos->getBpm(), 240.0);
    EXPECT_EQ (pos->getTimeSignature()->numerator, 7);
    EXPECT_EQ (pos->getTimeSignature()->denominator, 8);
    EXPECT_TRUE (pos->getIsPlaying());
    // The fields from here to the host time must be left unset rather than filled with a zero that
    // a reader would take for a real value.
    EXPECT_FALSE (pos->getLoopPoints().hasValue());
    EXPECT_FALSE (pos->getFrameRate().hasValue());
    EXPECT_FALSE (pos->getBarCount().hasValue());
    EXPECT_FALSE (pos->getHostTimeNs().hasValue());
    EXPECT_FALSE (pos->getIsRecording());
    EXPECT_FALSE (pos->getIsLooping());

    // Preparing again starts from zero.
    t.prepare (44100.0);
    EXPECT_DOUBLE_EQ (t.getPpqPosition(), 0.0);
    EXPECT_EQ (t.getSamplePosition(), 0);
}

namespace
{
struct CountingSource : AuxSource
{
    CountingSource (std::vector<int>& orderIn, int idIn) : order (orderIn), id (idIn) {}
    void prepare (double rate, int, int) override { preparedRate = rate; }
    void render (float* const* channels, int, int numSamples, Transport*) override
    {
        order.push_back (id);
        // Adds to the buffer instead of assigning, so the first sample ends up counting the
        // sources that rendered.
        channels[0][0] += 1.0f;
        lastSamples = numSamples;
    }
    // Shared by the sources of one test, which makes the order between them visible; the vector
    // has to outlive them.
    std::vector<int>& order;
    int id;
    double preparedRate = 0.0;
    int lastSamples = 0;
};
}

TEST (AuxMixer, RendersInRegistrationOrderAndKeepsAtMostEight)
{
    std::vector<int> order;
    std::vector<std::unique_ptr<CountingSource>> sources;
    AuxMixer mixer;

    for (int i = 0; i < 9; ++i)
    {
        // The test owns the sources and the mixer gets plain pointers; the mixer is declared last
        // and so is destroyed first.
        sources.push_back (std::make_unique<CountingSource> (order, i));
        mixer.add (sources.back().get());
    }

    EXPECT_EQ (mixer.getNumSources(), 8);

    mixer.prepare (44100.0, 64, 2);
    EXPECT_DOUBLE_EQ (sources[7]->preparedRate, 44100.0);
    // The ninth source was refused, so prepare() never reached it and its rate keeps the initial
    // 0.
    EXPECT_DOUBLE_EQ (sources[8]->preparedRate, 0.0);

    float left[4] = { 0.5f, 0, 0, 0 }, right[4] = {};
    float* channels[] = { left, right };

    // Each of these three calls lacks one thing, the buffers, the channels or the samples, and
    // must return without calling a source.
    mixer.render (nullptr, 2, 4, nullptr);
    mixer.render (channels, 0, 4, nullptr);
    mixer.render (channels, 2, 0, nullptr);
    EXPECT_TRUE (order.empty());

    mixer.render (channels, 2, 4, nullptr);
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    // 0.5 was there before, and eight sources add 1.0 each.
    EXPECT_FLOAT_EQ (left[0], 8.5f);   // sources add, never overwrite
}

TEST (TimerChime, IsSilentUntilRequestedAndRestartsOnRequest)
{
    TimerChime chime;
    chime.prepare (48000.0, 128, 2);

    EXPECT_EQ (chime.getLength(), 43200);
    // A position equal to the length means idle, so a fresh chime has nothing to play. 43200
    // samples are 0.9 s at 48000 Hz.
    EXPECT_EQ (chime.getPosition(), 43200);

    const float* s = chime.getSamples();
    // Only the first note before its onset; the second note adds from 10560.
    const auto firstNote = [] (int i)
    {
        const double t = i / 48000.0;
        // A decaying sine at half level; the min() term ramps it up from zero and reaches 1 after
        // 2.5 ms, at sample 120.
        return std::exp (-7.0 * t) * std::sin (5529.203070318036 * t) * std::min (400.0 * t, 1.0) * 0.5;
    };
    EXPECT_FLOAT_EQ (s[0], 0.0f);
    EXPECT_NEAR (s[10559], firstNote (10559), 1e-6);
    EXPECT_NEAR (s[10560], firstNote (10560), 1e-6);   // second note starts at sin(0)
    // Forty samples after its onset the second note has to be audible in the sum.
    EXPECT_GT (std::abs (s[10600] - firstNote (10600)), 1e-3);
    EXPECT_NEAR (s[43199], 0.0f, 1e-4);                 // release reaches the end

    std::vector<float> left (256, 0.25f), right (256, 0.0f);
    // The right channel is null on purpose: render() has to skip it and still play the left.
    float* channels[] = { left.data(), nullptr };

    chime.render (channels, 2, 256, nullptr);
    EXPECT_FLOAT_EQ (left[100], 0.25f);   // nothing until a request

    chime.requestChime();
    chime.render (channels, 2, 256, nullptr);
    // The chime is mixed at half level on top of the 0.25 already in the buffer.
    EXPECT_FLOAT_EQ (left[100], 0.25f + s[100] * 0.5f);
    EXPECT_EQ (chime.getPosition(), 256);

    std::vector<float> rightOnly (256, 0.0f);
    float* secondChannels[] = { left.data(), rightOnly.data() };
    chime.requestChime();   // restart while running
    chime.render (secondChannels, 2, 256, nullptr);
    // A restart plays from sample 0 again, so one block later this is 256; carrying on would give
    // 512.
    EXPECT_EQ (chime.getPosition(), 256);
    EXPECT_FLOAT_EQ (rightOnly[100], s[100] * 0.5f);

    // Run to the end: the last block is cut at the chime's length.
    int blocks = 0;
    // From 256 it takes 168 more blocks, the last with only 192 samples left. The block count ends
    // the loop if the position ever stops moving.
    while (chime.getPosition() < chime.getLength() && blocks++ < 1000)
        chime.render (secondChannels, 2, 256, nullptr);
    EXPECT_EQ (chime.getPosition(), 43200);
}
