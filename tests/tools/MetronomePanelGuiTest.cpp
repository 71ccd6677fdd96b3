// The metronome panel over the engine's own Transport and click: tap
// series, typed and stepped tempos, meters set from outside, the mute on the
// LEVEL caption, the play button and the beat lamps' sizes.

#include "tools/MetronomeComponent.h"
#include "tools/TapTempo.h"
#include "audio/Transport.h"
#include "sources/Metronome.h"
#include "support/BareDisplay.h"
#include "tools/MetronomeTestSupport.h"
#include <gtest/gtest.h>

namespace
{
    // Drives the metronome panel through its inspector and checks both directions: what an edit, a
    // click or a press puts into the Transport and the Metronome, and what the panel shows once
    // those two were changed behind its back. A change made from outside is followed by a call to
    // refresh() or a hand-run timer tick before the panel is read. Each test gets a fresh fixture,
    // so tempo, meter, mute and the count of settings changes start anew. The tap averaging is
    // tested apart, with made-up times instead of a clock.
    class MetronomePanelGui : public testing::Test
    {
    protected:
        static void SetUpTestSuite() { prepareBareDisplay(); }

        // The callback is in place before a test touches the panel, so exact counts of
        // settingsChanges can be asserted: a notification too many fails a test just as a missing
        // one does.
        MetronomePanelGui()
        {
            panel.settingsChanged = [this] { ++settingsChanges; };
            panel.setBounds (0, 0, 560, panel.getPreferredHeight());
        }

        // The panel works on these two objects, so they are declared before it: they exist when it
        // is built and outlive it.
        Transport transport;
        Metronome metronome;
        MetronomeComponent panel { transport, metronome };
        int settingsChanges = 0;
        using P = MetronomeComponentInspector;
    };
}

TEST (TapTempo, SeriesAveragesTheNewestFiveWithinRange)
{
    // Times are in milliseconds, and bpm is what the last tap returns, 0 meaning no tempo. Six
    // taps from 0 to 2400 keep those from 400 on: 2000 ms over four gaps is 500 ms, so 120 BPM,
    // where all six would give 125.
    struct Case { std::vector<double> taps; double bpm; int kept; };
    const Case cases[] = {
        { { 0 },                                  0.0,   1 },   // a first tap alone
        { { 0, 500 },                             120.0, 2 },
        { { 0, 400, 900, 1400, 1900, 2400 },      120.0, 5 },   // the first of six is dropped
        { { 0, 500, 2600, 3000 },                 150.0, 2 },   // a pause starts a new series
        { { 0, 100 },                             0.0,   2 },   // 600 BPM: too fast, taps kept
        { { 0, 1600 },                            0.0,   2 },   // 37.5 BPM: too slow
        { { 0, 1600, 2000 },                      60.0,  3 },   // no pause of over 2 s: one series
    };

    for (const auto& c : cases)
    {
        // A new series for each case, as taps left from the one before would join the average.
        TapTempo taps;
        double bpm = 0.0;
        for (auto t : c.taps)
            bpm = taps.tap (t);

        EXPECT_NEAR (bpm, c.bpm, 1.0e-9) << c.taps.size() << " taps ending " << c.taps.back();
        EXPECT_EQ (taps.getNumTaps(), c.kept);
    }
}

TEST_F (MetronomePanelGui, TypedAndSteppedTempos)
{
    // Order matters: the first four entries are refused and must leave the 120 of the start
    // standing. Halves go to the even number, so 120.5 gives 120 and 121.5 gives 122.
    struct Case { const char* typed; int shown; };
    const Case cases[] = { { "abc", 120 }, { "", 120 }, { "301", 120 }, { "39", 120 }, { " 119.6 ", 120 },
                           { "96", 96 }, { "120.5", 120 }, { "121.5", 122 }, { "300", 300 }, { "40", 40 } };

    for (const auto& c : cases)
    {
        P::type (panel, c.typed);
        EXPECT_EQ (P::bpmField (panel).getText(), juce::String (c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ (transport.getBpm(), c.shown) << c.typed;
    }
    // Six of the ten entries are accepted. " 119.6 " counts among them although it rounds to the
    // tempo already set.
    EXPECT_EQ (settingsChanges, 6);

    // The last typed tempo was 40, the lower limit, so a step down changes nothing; 300 holds the
    // same way against a step up. The last step shows that a click moves the tempo by one.
    P::click (*dynamic_cast<juce::Button*> (panel.findChildWithID ("controlDecrease")));
    EXPECT_DOUBLE_EQ (transport.getBpm(), 40.0);
    P::type (panel, "300");
    P::click (*dynamic_cast<juce::Button*> (panel.findChildWithID ("controlIncrease")));
    EXPECT_DOUBLE_EQ (transport.getBpm(), 300.0);
    P::click (*dynamic_cast<juce::Button*> (panel.findChildWithID ("controlDecrease")));
    EXPECT_EQ (P::bpmField (panel).getText(), "299");
}

TEST_F (MetronomePanelGui, TapsSetTheTempoTheyWereTappedAt)
{
    // The taps' own times lie between the readings either side of each.
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    // One tap comes by the method and one by the button, and both must land in the same series, or
    // no tempo would result.
    panel.tapTempo();
    const double t1 = juce::Time::getMillisecondCounterHiRes();
    testsupport::pump (300);
    const double t2 = juce::Time::getMillisecondCounterHiRes();
    P::click (P::tapButton (panel));
    const double t3 = juce::Time::getMillisecondCounterHiRes();

    // The gap between the taps is at most t3 - t0 and at least t2 - t1. A gap of 300 ms would be
    // 200 BPM, but a slow machine stretches it, so the bounds come from the clock.
    const double slowest = 60000.0 / (t3 - t0), fastest = 60000.0 / (t2 - t1);
    ASSERT_GE (fastest, 40.0);
    // The panel sets whole tempos, so the bounds are widened to whole numbers as well.
    EXPECT_GE (transport.getBpm(), std::floor (slowest));
    EXPECT_LE (transport.getBpm(), std::ceil (fastest));
    EXPECT_EQ (P::bpmField (panel).getText(), juce::String ((int) transport.getBpm()));
    // The first tap alone gives no tempo and so reports no change.
    EXPECT_EQ (settingsChanges, 1);
}

TEST_F (MetronomePanelGui, MetersFromOutsideSwingAndLamps)
{
    panel.setExpanded (true);
    // The preferred height depends on whether the panel is expanded, so the bounds are set again
    // after the switch.
    panel.setBounds (0, 0, 560, panel.getPreferredHeight());
    // Item ids are the numerator times 100 plus the denominator: 4/4 is 404, 6/8 is 608. Id 0
    // means that no item is selected.
    EXPECT_EQ (P::timeBox (panel).getSelectedId(), 404);
    EXPECT_EQ (P::swingButton (panel).getButtonText(), "OFF");

    P::click (P::swingButton (panel));
    EXPECT_TRUE (metronome.isSwing());
    EXPECT_EQ (P::swingButton (panel).getButtonText(), "ON");

    // 7/8 from a journal routine: no item, no swing (kept for later), first lamp accented alone.
    transport.setTimeSignature (7, 8);
    panel.refresh();
    EXPECT_EQ (P::timeBox (panel).getSelectedId(), 0);
    EXPECT_EQ (P::swingButton (panel).getButtonText(), "N/A");
    EXPECT_FALSE (P::swingButton (panel).isEnabled());
    EXPECT_TRUE (metronome.isSwing());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (MetronomeComponent::isAccentBeat (i, 7, 8), i == 0) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (MetronomeComponent::isAccentBeat (i, 6, 8), i == 0 || i == 3) << i;

    P::timeBox (panel).setSelectedId (608, juce::sendNotificationSync);
    EXPECT_EQ (transport.getNumerator(), 6);
    EXPECT_EQ (transport.getDenominator(), 8);
    // Back in a quarter-note meter, the swing set earlier shows again without another click.
    P::timeBox (panel).setSelectedId (304, juce::sendNotificationSync);
    panel.refresh();
    EXPECT_EQ (P::swingButton (panel).getButtonText(), "ON");

    // Twelve beats in a narrow strip: lamps no smaller than 7 px, gaps 8 px.
    const auto [d, g] = MetronomeComponent::BeatIndicator::lampSize (12, 150.0f);
    EXPECT_FLOAT_EQ (d, 7.0f);
    // 4 px of the 150 are margin. With 8 px gaps a lamp would get (146 - 88) / 12, about 4.8 px,
    // so it is held at 7 and the eleven gaps share the remaining 62 px.
    EXPECT_NEAR (g, (146.0f - 84.0f) / 11.0f, 1.0e-4f);
    const auto [d2, g2] = MetronomeComponent::BeatIndicator::lampSize (12, 250.0f);
    // With 246 px to use, the 8 px gaps fit and the lamps take the rest, about 13.2 px each.
    EXPECT_NEAR (d2, (246.0f - 88.0f) / 12.0f, 1.0e-4f);
    EXPECT_NEAR (g2, 8.0f, 1.0e-4f);
    EXPECT_GT (P::lamps (panel).getWidth(), 0);

    panel.setExpanded (false);
    EXPECT_TRUE (P::lamps (panel).getBounds().isEmpty());
    EXPECT_FALSE (P::swingButton (panel).isVisible());
    EXPECT_EQ (panel.getPreferredHeight(), 84);
}

TEST_F (MetronomePanelGui, OnlyTheLevelCaptionMutesAndPlayStartsTheClick)
{
    P::pressOn (panel, P::bpmField (panel));
    P::pressOn (panel, panel);
    EXPECT_FALSE (metronome.isMuted());

    P::pressOn (panel, P::levelCaption (panel));
    EXPECT_TRUE (metronome.isMuted());
    EXPECT_EQ (P::levelCaption (panel).getText(), "MUTE");
    EXPECT_FLOAT_EQ (P::levelKnob (panel).getAlpha(), 0.4f);
    P::pressOn (panel, P::levelCaption (panel));
    EXPECT_FALSE (metronome.isMuted());
    EXPECT_EQ (P::levelCaption (panel).getText(), "LEVEL");
    EXPECT_EQ (settingsChanges, 2);

    P::levelKnob (panel).setValue (-20.0, juce::sendNotificationSync);
    EXPECT_NEAR (metronome.getLevelDb(), -20.0f, 0.01f);
    // A level set from outside reaches the knob with the next timer tick.
    metronome.setLevelDb (-6.0f);
    P::tick (panel);
    EXPECT_NEAR (P::levelKnob (panel).getValue(), -6.0, 0.01);

    int playChanges = 0;
    panel.playStateChanged = [&] { ++playChanges; };
    P::click (P::playButton (panel));
    EXPECT_TRUE (metronome.isPlaying());
    EXPECT_TRUE ((bool) P::playButton (panel).getProperties()["glow"]);
    EXPECT_EQ (playChanges, 1);
    P::click (P::playButton (panel));
    EXPECT_FALSE (metronome.isPlaying());
    EXPECT_EQ (P::beatNumber (panel).getText(), "-");

    // While the Jam runs the button stays off with its reason.
    panel.setPlayEnabled (false);
    EXPECT_EQ (P::playButton (panel).getTooltip(), "Jam is running; click stays with the loop");
    panel.setPlayEnabled (true);
    EXPECT_TRUE (P::playButton (panel).getTooltip().startsWith ("Start / stop count"));

    // Following the Jam with the click off, the button glows and says why.
    metronome.setFollowingJam (true);
    P::tick (panel);
    // Glow and toggle state are separate: the glow also covers following the Jam, while the toggle
    // state stays off because the click is off.
    EXPECT_TRUE ((bool) P::playButton (panel).getProperties()["glow"]);
    EXPECT_FALSE (P::playButton (panel).getToggleState());
    EXPECT_TRUE (P::playButton (panel).getTooltip().startsWith ("Click off; beat lamps follow Jam"));
    metronome.setFollowingJam (false);
}
