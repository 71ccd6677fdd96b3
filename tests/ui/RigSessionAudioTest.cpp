// The rig's upkeep while it plays on the JACK server: after a preset change
// the outgoing rig fades out on the audio thread, and the main component's
// timer lets go of its plug-ins once the tail has ended, so two rigs are not
// held until the next load.

#include "ui/SceneHarness.h"

using namespace scenetest;

TEST (RigSessionAudio, TheOldRigsPluginsAreReleasedOnceTheCrossfadeTailEnds)
{
    prepareBareDisplay();
    Rig rig;
    auto& m = *rig;
    auto& chain = rig.engine.getGuitarChain();
    const auto first = rig.addPreset (gainPreset ("First", {}, { 1.0f }));
    const auto second = rig.addPreset (gainPreset ("Second", {}, { 0.5f }));
    ASSERT_GE (second, 0);

    rig.engine.start();
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.isRunning(); }, 10000)) << rig.engine.getLastDeviceError();

    m.getPresets().loadPreset (first);
    ASSERT_TRUE (pumpUntil ([&] { return chain.getNumTailSlots() == 0; }, 10000));
    auto* outgoing = chain.getInstance (0);
    ASSERT_NE (outgoing, nullptr);

    // The switch leaves First's plug-in playing out as the tail.
    m.getPresets().loadPreset (second);
    ASSERT_EQ (m.getPresets().getSelectedPresetName(), "Second");
    EXPECT_EQ (chain.getNumTailSlots(), 1);
    EXPECT_NE (chain.getInstance (0), outgoing);

    // The input is silent, so the tail ends after its fade and quiet time
    // (well under a second of audio); the timer then releases it, with no
    // further load.
    EXPECT_TRUE (pumpUntil ([&] { return chain.getNumTailSlots() == 0; }, 20000));
    EXPECT_TRUE (chain.isTailFinished());
    EXPECT_EQ (chain.getNumSlots(), 1);
    EXPECT_EQ (m.getPresets().getSelectedPresetName(), "Second");
}
