// The header's level meter and spectrum analyser: the meter's dB scale and
// segments as drawn, and the analyser's bands from a tone in a real analyser
// tap, their fall and peak hold after it stops, and the clearing on hide.

#include "audio/AnalyserTap.h"
#include "ui/LevelMeter.h"
#include "ui/SpectrumView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
    const juce::Colour unlit { 0xff243040 };

    // Lit segments of a meter as painted, counted at each segment's middle.
    int paintedSegments (LevelMeter& meter)
    {
        juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g (image);
        meter.paint (g);

        const auto seg = (meter.getHeight() - 21) / 8.0f;
        int lit = 0, drawn = 0;

        for (int i = 0; i < 8; ++i)
        {
            const auto y = (int) ((float) meter.getHeight() - (float) i * (seg + 3.0f) - seg / 2.0f);
            const auto pixel = image.getPixelAt (meter.getWidth() / 2, y);
            drawn += pixel.getAlpha() > 0 ? 1 : 0;
            lit += pixel.getAlpha() > 0 && pixel != unlit ? 1 : 0;
        }

        return drawn == 0 ? -1 : lit;
    }

    // The tap as the engine leaves it: a tone of this frequency and level in a path.
    void fillTap (AnalyserTap& tap, int path, double hz, float amplitude)
    {
        for (int i = 0; i < AnalyserTap::ringSize; ++i)
            tap.push (path, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0));
    }

    int loudestBand (const SpectrumView& view, int path)
    {
        int best = 0;
        for (int k = 1; k < SpectrumView::numBands; ++k)
            if (view.getLevel (path, k) > view.getLevel (path, best))
                best = k;
        return best;
    }
}

TEST (MeterViewsGui, TheMeterShowsItsPeakInEightSegmentsOfSixtyDecibels)
{
    LevelMeter meter;
    meter.setSize (14, 69);
    EXPECT_FLOAT_EQ (meter.getLevelDb(), -60.0f);
    EXPECT_EQ (paintedSegments (meter), 0);

    // Full scale reaches 0 dB and lights every segment; silence falls back.
    for (int i = 0; i < 80; ++i)
        meter.setLevel (1.0f);
    EXPECT_NEAR (meter.getLevelDb(), 0.0f, 0.01f);
    EXPECT_EQ (paintedSegments (meter), 8);

    for (int i = 0; i < 80; ++i)
        meter.setLevel (0.0f);
    EXPECT_NEAR (meter.getLevelDb(), -60.0f, 0.01f);
    EXPECT_EQ (paintedSegments (meter), 0);

    // A step moves the shown level 35 % of the way.
    meter.setLevel (1.0f);
    EXPECT_NEAR (meter.getLevelDb(), -39.0f, 0.01f);

    // Where the segments light.
    const std::pair<float, int> levels[] = { { -60.0f, 0 }, { -52.5f, 1 }, { -52.4f, 2 }, { -7.5f, 7 }, { -7.4f, 8 }, { 0.0f, 8 } };
    for (auto [db, lit] : levels)
        EXPECT_EQ (LevelMeter::litSegments (db), lit) << db;

    // Too short for its segments, it draws nothing.
    meter.setSize (14, 29);
    EXPECT_EQ (paintedSegments (meter), -1);
}

TEST (MeterViewsGui, TheAnalyserShowsAToneInItsBandAndHoldsItsPeakAfterIt)
{
    AnalyserTap tap;
    SpectrumView view (tap);
    view.setSize (240, 76);
    view.setVisible (true);
    EXPECT_TRUE (tap.enabled.load());

    // A 1 kHz tone in the guitar path, a 200 Hz one in the keys path.
    fillTap (tap, AnalyserTap::guitarPath, 1000.0, 0.5f);
    fillTap (tap, AnalyserTap::keysPath, 200.0, 0.5f);
    view.analyse();

    const auto band = [] (double hz) { return (int) (32.0 * std::log10 (hz / 10.0) / 3.0); };
    EXPECT_EQ (loudestBand (view, 0), band (1000.0));
    EXPECT_EQ (loudestBand (view, 1), band (200.0));
    const auto top = view.getLevel (0, band (1000.0));
    EXPECT_GT (top, 0.8f);
    EXPECT_LT (view.getLevel (0, 2), 0.3f);

    // Silence: the bar falls by the factor 0.86 per tick; the peak holds 24
    // ticks, then sinks 0.02 a tick.
    fillTap (tap, AnalyserTap::guitarPath, 1000.0, 0.0f);
    view.analyse();
    EXPECT_NEAR (view.getLevel (0, band (1000.0)), 0.86f * top, 1e-4f);

    for (int i = 1; i < 24; ++i)
        view.analyse();
    EXPECT_FLOAT_EQ (view.getPeak (0, band (1000.0)), top);
    view.analyse();
    EXPECT_NEAR (view.getPeak (0, band (1000.0)), top - 0.02f, 1e-4f);

    // A rate of 0 counts as 48 kHz.
    tap.sampleRate = 0.0;
    fillTap (tap, AnalyserTap::guitarPath, 1000.0, 0.5f);
    view.analyse();
    EXPECT_EQ (loudestBand (view, 0), band (1000.0));

    // It draws, and hiding it clears the bars and stops the tap.
    juce::Image image (juce::Image::ARGB, 240, 76, true);
    juce::Graphics g (image);
    view.paint (g);
    view.setVisible (false);
    EXPECT_FALSE (tap.enabled.load());
    EXPECT_EQ (view.getLevel (0, band (1000.0)), 0.0f);
    EXPECT_EQ (view.getPeak (1, band (200.0)), 0.0f);
}

TEST (MeterViewsGui, TheAnalyserSettlesOnSilenceAndWakesOnSound)
{
    AnalyserTap tap;
    SpectrumView view (tap);
    view.setSize (240, 76);
    view.setVisible (true);
    EXPECT_TRUE (view.isSettled());
    EXPECT_TRUE (view.isTapSilent());

    // After a tone, silence: the bars and peaks fall to nothing in the hold
    // and the fall (24 ticks, then 0.02 a tick), not in an endless approach.
    fillTap (tap, AnalyserTap::guitarPath, 1000.0, 0.5f);
    EXPECT_FALSE (view.isTapSilent());
    view.analyse();
    EXPECT_FALSE (view.isSettled());

    fillTap (tap, AnalyserTap::guitarPath, 1000.0, 0.0f);
    EXPECT_TRUE (view.isTapSilent());
    int ticks = 0;

    while (! view.isSettled() && ticks < 200)
    {
        view.analyse();
        ++ticks;
    }

    EXPECT_TRUE (view.isSettled());
    EXPECT_LE (ticks, 24 + 50 + 2);

    // A hiss too quiet to light a band counts as silence in either path; a
    // quiet tone that lights one does not.
    fillTap (tap, AnalyserTap::keysPath, 3000.0, 0.9e-4f);
    EXPECT_TRUE (view.isTapSilent());
    view.analyse();
    EXPECT_TRUE (view.isSettled());

    fillTap (tap, AnalyserTap::keysPath, 3000.0, 2.0e-3f);
    EXPECT_FALSE (view.isTapSilent());
    view.analyse();
    EXPECT_FALSE (view.isSettled());
}
