/*
 * Shows the spectra of the guitar and keys paths as overlaid bars with peak markers. Becoming
 * visible enables the tap and starts a timer; each tick turns the tap's two sample rings into bar
 * levels and peaks, and paint only reads those arrays. Path 0 is the guitar and path 1 the keys
 * throughout. Once the bars have fallen to zero and the rings are silent, the timer slows down
 * until sound returns.
 */
#include "ui/SpectrumView.h"
#include "audio/AnalyserTap.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "app/TimerRate.h"

namespace
{
    constexpr int fftSize = AnalyserTap::ringSize;
    // The last bin below half the sample rate.
    constexpr int lastBin = fftSize / 2 - 1;
}

SpectrumView::SpectrumView (AnalyserTap& analyserTap)
    : tap (analyserTap),
      window ((size_t) fftSize),
      work ((size_t) fftSize * 2, 0.0f)
{
    // Not normalised: the division by 2048 in analysePath does the scaling, so the two belong
    // together.
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize,
                                                              juce::dsp::WindowingFunction<float>::hann, false);
    setTitle ("Spectrum analyzer");
    setInterceptsMouseClicks (false, false);
}

SpectrumView::~SpectrumView()
{
    timer.stopTimer();
    // The tap is not owned by the view, so its flag would otherwise stay set after the view is
    // gone.
    tap.enabled.store (false);
}

void SpectrumView::visibilityChanged()
{
    const auto visible = isVisible();
    tap.enabled.exchange (visible);

    if (visible)
    {
        timer.startTimerHz (30);
        return;
    }

    // Shown again, the view starts from empty; the hold counters keep theirs.
    timer.stopTimer();

    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < numBands; ++k)
            level[p][k] = peak[p][k] = 0.0f;
}

void SpectrumView::timerCallback()
{
    // Silence on a display that has fallen to nothing shows nothing new: no
    // analysis, no paint, and a slower look for the sound's return. Looked
    // at first: whether the view shows asks the X server.
    if (isSettled() && isTapSilent())
    {
        keepTimerAt (timer, settledHz);
        return;
    }

    // A view inside a hidden parent or window keeps its levels as they were and does no work.
    if (! isShowing())
        return;

    // The fall of the bars and the peak hold count ticks, so their speed depends on this rate.
    keepTimerAt (timer, 30);
    analyse();
    repaint();
}

bool SpectrumView::isSettled() const
{
    // Comparing with exact zero works because analysePath sets tiny levels to 0 and lets a peak
    // fall no lower than its bar, so both do arrive there.
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < numBands; ++k)
            if (level[p][k] != 0.0f || peak[p][k] != 0.0f)
                return false;

    return true;
}

bool SpectrumView::isTapSilent() const
{
    // A band's magnitude is at most the sum of the windowed samples, twice
    // the largest sample over the 2048 that stand for full scale: below this
    // every band reads the -72 dB floor.
    constexpr float silentSample = 1.0e-4f;

    for (const auto& ring : tap.rings)
    {
        float largest = 0.0f;

        for (const auto v : ring)
            largest = juce::jmax (largest, std::abs (v));

        // By the bound above, 1.0e-4 gives a band of at most 2.0e-4, about -74 dB and so under the
        // floor. One ring with sound is enough to go on analysing.
        if (! (largest < silentSample))
            return false;
    }

    return true;
}

void SpectrumView::analyse()
{
    for (int p = 0; p < 2; ++p)
        analysePath (p);
}

void SpectrumView::analysePath (int p)
{
    // The ring oldest first, then silence for the second half.
    const auto& ring = tap.rings[p];
    // Read once, so the whole copy starts from one position even if writing goes on.
    const auto start = tap.writePositions[p].load (std::memory_order_acquire);

    // The mask wraps the index and needs a power of two: in a ring of 8 with start 6, the order is
    // 6, 7, 0, 1 and so on.
    for (int j = 0; j < fftSize; ++j)
        work[(size_t) j] = ring[(j + start) & (fftSize - 1)] * window[(size_t) j];

    std::fill (work.begin() + fftSize, work.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (work.data(), true);

    const auto rate = tap.sampleRate.load();
    // Until the tap has a rate, 48000 keeps the bin width from being zero.
    const auto binHz = (rate > 0.0 ? rate : 48000.0) / (double) fftSize;
    const auto* mag = work.data();

    auto at = [&] (double f)
    {
        // Reads between bins: 2.25 gives three quarters of bin 2 and a quarter of bin 3. Starting
        // at 1 leaves out the constant part in bin 0.
        const auto q = juce::jlimit (1.0, (double) lastBin, f / binHz);
        const auto n = (int) q;
        const auto frac = (float) (q - n);
        return frac * mag[juce::jmin (n + 1, lastBin)] + (1.0f - frac) * mag[n];
    };

    for (int k = 0; k < numBands; ++k)
    {
        // Equal steps on a logarithmic scale, each about 1.24 times the one before: band 0 runs
        // from 10 to 12.4 Hz, and band 31 ends at 10 kHz.
        const auto lo = 10.0 * std::pow (1000.0, k / 32.0);
        const auto hi = 10.0 * std::pow (1000.0, (k + 1) / 32.0);
        // A low band can be too narrow to hold a whole bin, so its edges and middle are read
        // between bins; the loop below adds the bins inside wider bands, so that no narrow peak is
        // missed.
        auto a = juce::jmax (at (hi), at (std::sqrt (lo * hi)), at (lo));

        for (int i = juce::jmax (1, (int) std::ceil (lo / binHz)); i <= juce::jmin ((int) (hi / binHz), lastBin); ++i)
            a = juce::jmax (a, mag[i]);

        a /= 2048.0f;
        const auto db = a > 0.0f ? juce::jmax (-72.0f, 20.0f * std::log10 (a)) : -72.0f;
        // -72 dB gives 0, -39 dB gives 0.5, and -6 dB or more fills the bar.
        const auto v = juce::jlimit (0.0f, 1.0f, (db + 72.0f) / 66.0f);

        auto& l = level[p][k];
        // Rises at once but falls by 14 % of the distance a tick: from 1 in silence to 0.86, then
        // 0.74.
        l = v > l ? v : 0.14f * v + 0.86f * l;

        // Falling, a bar too short to see ends at nothing rather than
        // shrinking for ever.
        if (l < 0.001f)
            l = 0.0f;

        if (l >= peak[p][k])
        {
            peak[p][k] = l;
            hold[p][k] = 24;   // 0.8 s at 30 Hz
        }
        else if (hold[p][k] < 1)
        {
            // After the hold, the marker needs 50 ticks from top to bottom, and stops on the bar
            // if it meets it.
            peak[p][k] = juce::jmax (peak[p][k] - 0.02f, l);
        }
        else
        {
            --hold[p][k];
        }
    }
}

void SpectrumView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x0 = bounds.getX() + 4.0f;
    const auto y0 = bounds.getY() + 1.0f;
    const auto width = juce::jmax (0.0f, bounds.getWidth() - 8.0f);
    const auto d = juce::jmax (0.0f, bounds.getHeight() - 2.0f);
    const auto labelHeight = juce::jmin (d, 11.0f);
    const auto stripTop = y0 + d - labelHeight;
    // The labels' 11 px and a gap of 2 px come off, never below zero: a height of 40 leaves 27 for
    // the bars.
    const auto plot = (d - labelHeight) - juce::jmin (d - labelHeight, 2.0f);
    const auto bottom = y0 + plot;

    // Frequency labels.
    g.setFont (uiFont (9.0f, juce::Font::bold));
    g.setColour (Palette::textSecondary);
    const std::tuple<double, const char*, float, juce::Justification> labels[] = {
        { 10.0, "10", 0.0f, juce::Justification::centredLeft },
        { 100.0, "100", -12.0f, juce::Justification::centred },
        { 1000.0, "1K", -12.0f, juce::Justification::centred },
        { 10000.0, "10K", -24.0f, juce::Justification::centredRight },
    };

    for (auto& [f, text, shift, justification] : labels)
    {
        const auto fx = x0 + width * (float) (std::log (f / 10.0) / std::log (1000.0));
        g.drawText (text, juce::Rectangle<float> (fx + shift, stripTop, 24.0f, labelHeight), justification, false);
    }

    // With no room for bars there is nothing more to draw, and floor below divides by plot.
    if (plot <= 0.0f)
        return;

    // 62 is the 31 gaps of 2 px between 32 bars; a width of 382 gives bars of 10 px.
    const auto u = (width - 62.0f) / 32.0f;
    const auto corner = juce::jmin (u * 0.5f, 1.5f);
    // The level of a bar 2 px high, which the guitar shows even in silence.
    const auto floor = 2.0f / plot;
    const juce::Colour colours[] = { Palette::accent, Palette::sceneC };

    auto bar = [&] (int k, float v, juce::Colour colour)
    {
        const auto top = bottom - plot * v;

        if (bottom - top < 1.0f)
            return;

        g.setGradientFill (juce::ColourGradient (colour, 0.0f, top, colour.withAlpha (0.6f), 0.0f, bottom, false));
        g.fillRoundedRectangle ({ x0 + (u + 2.0f) * (float) k, top, u, bottom - top }, corner);
    };

    auto cover = [&] (int k, float v)
    {
        // The bars' gradient is partly transparent, so the taller bar behind would shine through
        // the shorter one without this.
        g.setColour (Palette::window);
        g.fillRoundedRectangle ({ x0 + (u + 2.0f) * (float) k, bottom - plot * v, u, plot * v }, corner);
    };

    for (int k = 0; k < numBands; ++k)
    {
        const auto guitar = level[0][k], keys = level[1][k];
        const auto shownGuitar = juce::jmax (guitar, floor);

        // The taller bar goes behind. Keys at or below the floor are not drawn, so silent keys
        // leave no stub.
        if (keys > guitar && keys > floor)
        {
            bar (k, keys, colours[1]);
            cover (k, shownGuitar);
            bar (k, shownGuitar, colours[0]);
        }
        else
        {
            bar (k, shownGuitar, colours[0]);

            if (keys > floor && keys <= guitar)
            {
                cover (k, keys);
                bar (k, keys, colours[1]);
            }
        }
    }

    // Peak markers, keys first.
    for (int p : { 1, 0 })
    {
        g.setColour (colours[p].brighter (0.35f));

        // Peaks up to 0.03 get no marker. The others are 2 px high and sit 1 px above their peak,
        // held at the top edge when there is no room.
        for (int k = 0; k < numBands; ++k)
            if (peak[p][k] > 0.03f)
                g.fillRoundedRectangle ({ x0 + (u + 2.0f) * (float) k, juce::jmax (bottom - plot * peak[p][k] - 3.0f, y0), u, 2.0f },
                                        1.0f);
    }
}
