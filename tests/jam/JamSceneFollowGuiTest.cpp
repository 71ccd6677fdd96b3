// The host's scene follows the part that plays: with a scene chosen for A
// and for B, playing A then B switches the rig to A's scene and, at the
// part boundary, to B's; a part whose box does not hold its scene switches
// nothing. And clearing everything leaves the part files on disk alone.

#include "JamViewRig.h"
#include "sources/JamState.h"
#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    void fillScenes (JamPartControls& part, int scene)
    {
        part.scene.clear (juce::dontSendNotification);
        part.scene.addItem ("Verse", 1);
        part.scene.addItem ("Chorus", 2);
        part.scene.setSelectedId (scene + 1, juce::sendNotificationSync);
    }

    void loopOf (RiffRecorder& engine, int part, float value)
    {
        std::vector<float> samples ((size_t) engine.barsToSamples (1), value);
        ASSERT_TRUE (engine.replacePartAudio (part, samples.data(), samples.data(), (int) samples.size(), 1));
    }
}

TEST (JamSceneFollowGui, TheRigsSceneFollowsThePlayingPart)
{
    JamViewRig rig;
    rig.transport.setBpm (240.0);
    rig.start();
    auto& view = *rig.view;
    std::vector<int> switched;
    int active = 3;
    view.getActiveScene = [&] { return active; };
    view.switchScene = [&] (int scene) { switched.push_back (scene); active = scene; };

    view.setTwoLoops (true);
    loopOf (rig.engine, 0, 0.1f);
    loopOf (rig.engine, 1, 0.2f);
    view.setScenesShown (true);
    fillScenes (view.getPart (0), 0);
    fillScenes (view.getPart (1), 1);
    EXPECT_EQ (view.getSceneForPart (0), 0);
    EXPECT_EQ (view.getSceneForPart (1), 1);
    EXPECT_TRUE (view.getPart (1).scene.isVisible());

    // Space from idle plays the song, A then B.
    view.playPause();
    ASSERT_TRUE (rig.waitForState (JamState::playing));
    ASSERT_TRUE (pumpUntil ([&] { return ! switched.empty() && switched.front() == 0; }, 5000));
    ASSERT_TRUE (pumpUntil ([&] { return switched.size() >= 2; }, 10000));
    EXPECT_EQ (switched[1], 1);

    // A box cleared of its scene: B switches nothing any more.
    view.stop();
    ASSERT_TRUE (rig.waitForState (JamState::idle));
    view.getPart (1).scene.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (view.getSceneForPart (1), -1);
    switched.clear();
    active = 2;
    view.playPause();
    ASSERT_TRUE (pumpUntil ([&] { return rig.engine.getPlayingPart() == 1; }, 10000));
    pump (200);
    EXPECT_EQ (switched, std::vector<int> { 0 });
}

TEST (JamSceneFollowGui, ClearingEverythingLeavesTheSavedFiles)
{
    JamViewRig rig;
    rig.start();
    loopOf (rig.engine, 0, 0.25f);

    const juce::TemporaryFile saved (".wav");
    ASSERT_TRUE (rig.engine.writePartWav (0, saved.getFile(), false));
    juce::MemoryBlock before;
    ASSERT_TRUE (saved.getFile().loadFileAsData (before));

    rig.view->getActions().clearAllLoops();
    EXPECT_FALSE (rig.engine.partHasLoop (0));
    EXPECT_TRUE (rig.view->getActions().clearedSinceSave());
    pump (300);

    juce::MemoryBlock after;
    ASSERT_TRUE (saved.getFile().loadFileAsData (after));
    EXPECT_EQ (before, after);

    // A deliberate save ends the hold; a new jam starts without one.
    rig.view->getActions().deliberateSaveDone();
    EXPECT_FALSE (rig.view->getActions().clearedSinceSave());
}
