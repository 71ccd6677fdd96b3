// The metronome panel on the JACK server: its play button starts the click
// heard at the output on the tempo typed into it, and stops it again.

#include "tools/MetronomeComponent.h"
#include "audio/AudioEngine.h"
#include "audio/JackProbe.h"
#include "support/BareDisplay.h"
#include "tools/MetronomeTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace testsupport;
using P = MetronomeComponentInspector;

namespace
{
    // Where the clicks start: a sample above the threshold after a stretch of quiet.
    std::vector<int> clickOnsets (const std::vector<float>& x, int frames, float threshold, int quiet)
    {
        std::vector<int> onsets;
        int lastLoud = -quiet - 1;

        for (int i = 0; i < frames; ++i)
        {
            if (std::abs (x[(size_t) i]) > threshold)
            {
                if (i - lastLoud > quiet)
                    onsets.push_back (i);
                lastLoud = i;
            }
        }

        return onsets;
    }
}

TEST (MetronomePanelAudio, PlayStartsAndStopsTheClickAtTheTypedTempo)
{
    prepareBareDisplay();
    TempFolder profile;
    AudioEngine engine (profile.get());
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);

    Probe probe ("tonmarr-test-metronome", 48000 * 3);
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (probe.listen (appPort (false, 1), 0));

    MetronomeComponent panel (engine.getTransport(), engine.getMetronome());
    panel.setBounds (0, 0, 560, panel.getPreferredHeight());
    P::type (panel, "150");
    ASSERT_DOUBLE_EQ (engine.getTransport().getBpm(), 150.0);

    P::click (P::playButton (panel));
    ASSERT_TRUE (engine.getMetronome().isPlaying());
    EXPECT_TRUE (pumpUntil ([&] { P::tick (panel); return P::beatNumber (panel).getText() != "-"; }, 10000));

    probe.record();
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (48000 * 3); }, 20000));
    const auto onsets = clickOnsets (probe.samples (0), probe.recordedFrames(), 0.01f, 8000);
    ASSERT_GE (onsets.size(), 6u);

    // A quarter note at 150 BPM is 19200 samples; a cycle the busy server
    // reported late may move one click, not the median.
    std::vector<int> intervals;
    for (size_t i = 1; i < onsets.size(); ++i)
        intervals.push_back (onsets[i] - onsets[i - 1]);
    std::nth_element (intervals.begin(), intervals.begin() + (long) intervals.size() / 2, intervals.end());
    EXPECT_NEAR (intervals[intervals.size() / 2], 19200, 64);

    P::click (P::playButton (panel));
    EXPECT_FALSE (engine.getMetronome().isPlaying());
    pump (400);   // the last click rings out
    probe.record();
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (48000); }, 20000));
    EXPECT_LT (peak (probe.samples (0), 0, 48000), 1.0e-4f);
}
