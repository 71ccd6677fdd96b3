// The tuner panel on the JACK server: a tone played into the application's
// input shows its note and cents, and the reference tone is heard at the
// output at the chosen pitch while the rig is muted.

#include "tools/TunerComponent.h"
#include "audio/AudioEngine.h"
#include "audio/JackProbe.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"
#include "tools/TunerTestSupport.h"
#include <gtest/gtest.h>

using namespace testsupport;
using P = TunerComponentInspector;

TEST (TunerPanelAudio, ShowsAToneAtTheInputAndSoundsTheReferenceTone)
{
    prepareBareDisplay();
    TempFolder profile;
    AudioEngine engine (profile.get());
    ASSERT_TRUE (openOnJack (engine)) << engine.getLastDeviceError();
    engine.setOutputMuted (false);

    Probe probe ("tonmarr-test-tuner", 48000 * 3);
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (probe.feed (appPort (true, 1)));
    ASSERT_TRUE (probe.listen (appPort (false, 1), 0));

    TunerComponent panel (engine);
    panel.setBounds (0, 0, 560, panel.getPreferredHeight());
    panel.setActive (true);

    // G3 eight cents flat, then a B3 four cents sharp.
    probe.playSine (0.4f, tunertest::noteHz (55, -8.0));
    ASSERT_TRUE (pumpUntil ([&] { return P::label (panel, "note") == "G" && P::label (panel, "status") == "TUNE UP"; }, 20000))
        << P::label (panel, "note") << " " << P::label (panel, "status");
    EXPECT_EQ (P::label (panel, "octave"), "3");
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (P::label (panel, "cents").getFloatValue() + 8.0f) <= 1.5f; }, 10000))
        << P::label (panel, "cents");

    probe.playSine (0.4f, tunertest::noteHz (59, 4.0));
    ASSERT_TRUE (pumpUntil ([&] { return P::label (panel, "note") == "B" && P::label (panel, "status") == "IN TUNE"; }, 20000))
        << P::label (panel, "note") << " " << P::label (panel, "status");
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (P::label (panel, "cents").getFloatValue() - 4.0f) <= 1.5f; }, 10000))
        << P::label (panel, "cents");

    // The reference tone: D3 of Standard at A4 = 442 Hz, heard through the tuning mute.
    probe.playSine (0.0f, 100.0);
    panel.setMute (true);
    panel.setExpanded (true);
    panel.stepDroneNote (2);
    ASSERT_EQ (P::label (panel, "drone"), "D3");
    P::typeInto (panel, "reference", "442");
    P::click (panel, "tone");
    ASSERT_TRUE (engine.getTuner().isDroneOn());
    pump (300);   // past the fade-in

    probe.record();
    ASSERT_TRUE (pumpUntil ([&] { return probe.hasRecorded (48000 * 2); }, 20000));
    const auto& heard = probe.samples (0);
    const std::vector<float> steady (heard.begin() + 4800, heard.begin() + 48000 * 2);
    EXPECT_GT (peak (steady, 0, (int) steady.size()), 0.01f);
    EXPECT_NEAR (tunertest::measuredHz (steady, 48000.0), tunertest::noteHz (50, 0.0) * 442.0 / 440.0, 0.3);

    panel.setActive (false);
    EXPECT_FALSE (engine.getTuner().isDroneOn());
}
