// A saved jam and the jam looper handing each other their settings.

#include "JamRig.h"
#include "sources/BeatProject.h"
#include "sources/JamRecorderExchange.h"
#include "sources/RiffRecorder.h"
#include "support/BeatJson.h"

#include <gtest/gtest.h>

TEST (JamRecorderExchange, AJamGivesTheLooperItsSettingsAndTakesThemBack)
{
    jamtest::Rig rig (48000.0, 128);

    testsupport::BeatGrid kick {};
    kick[0][0] = 110;

    // Values differ between the parts, such as drums off for A and on for B, so a mix-up of the
    // two shows after the round trip.
    RiffManager::Jam jam;
    jam.styleA = 7;
    jam.styleB = 33;
    jam.beatB = testsupport::beatJson (kick, kick, 0.25, 8, "Kick");
    jam.playMode = 2;
    jam.drums = false;
    jam.drumsB = true;
    jam.drumKit = 4;
    jam.looping = false;
    jam.loopDb = -3.5f;
    jam.drumDb = -12.0f;
    jam.armA = false;
    jam.armB = true;
    jam.countIn = 2;
    jam.active = 1;
    // Fields the Jam window applies, not the looper.
    jam.bpm = 90.0;
    jam.barsA = 6;
    jam.partNames = { "Intro", "Outro" };

    ASSERT_TRUE (applyJamToRecorder (rig.jam, jam));
    EXPECT_EQ (rig.jam.getDrumKit(), 5) << "kit 4 plays as 5";

    const auto back = captureJamFromRecorder (rig.jam);
    EXPECT_EQ (back.styleA, 7);
    EXPECT_EQ (back.styleB, 33);
    EXPECT_EQ (back.beatA, "");
    // Beats are compared as parsed projects, since equal beats may be written as different text.
    // readBeatProject returns an error text, so an empty one means the beat was read.
    BeatProject given, taken;
    ASSERT_TRUE (readBeatProject (jam.beatB, given).isEmpty());
    ASSERT_TRUE (readBeatProject (back.beatB, taken).isEmpty());
    EXPECT_TRUE (given == taken);
    EXPECT_EQ (back.playMode, 2);
    EXPECT_FALSE (back.drums);
    EXPECT_TRUE (back.drumsB);
    EXPECT_EQ (back.drumKit, 5);
    EXPECT_TRUE (back.sectionB);
    EXPECT_FALSE (back.looping);
    EXPECT_FLOAT_EQ (back.loopDb, -3.5f);
    EXPECT_FLOAT_EQ (back.drumDb, -12.0f);
    EXPECT_FALSE (back.armA);
    EXPECT_TRUE (back.armB);
    EXPECT_EQ (back.countIn, 2);
    EXPECT_EQ (back.active, 1);
    // Only settings were exchanged; no audio was put into the looper, so neither part is reported
    // as present.
    EXPECT_FALSE (back.hasA || back.hasB);

    // What the looper does not hold keeps a new jam's values.
    EXPECT_EQ (back.bpm, 120.0);
    EXPECT_EQ (back.barsA, 4);
    EXPECT_EQ (back.partNames[0], "Verse");
    EXPECT_FALSE (back.hasSetup);

    // A jam with a single part plays and selects part A.
    jam.sectionB = false;
    // jam still asks for play mode 2, active part 1 and an armed part B. Having a single part
    // overrides all three, so they come back as 0, 0 and false.
    ASSERT_TRUE (applyJamToRecorder (rig.jam, jam));
    const auto single = captureJamFromRecorder (rig.jam);
    EXPECT_FALSE (single.sectionB);
    EXPECT_EQ (single.playMode, 0);
    EXPECT_EQ (single.active, 0);
    EXPECT_FALSE (single.armB);
}

TEST (JamRecorderExchange, ABusyLooperRefusesAndSaysSo)
{
    jamtest::Rig rig (48000.0, 128);
    // With a bar of count-in and no block run, record() leaves the looper counting in, which
    // already counts as busy.
    rig.jam.setCountInBars (1);
    ASSERT_TRUE (rig.jam.record());
    ASSERT_TRUE (rig.jam.isCountingIn());

    RiffManager::Jam jam;
    // Asking for a single part makes a partial change visible: hasTwoParts() would turn false if
    // the refused call had applied it.
    jam.sectionB = false;
    EXPECT_FALSE (applyJamToRecorder (rig.jam, jam));
    EXPECT_TRUE (rig.jam.hasTwoParts()) << "the second part stays while the take counts in";
}
