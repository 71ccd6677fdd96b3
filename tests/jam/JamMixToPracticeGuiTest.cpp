// A jam's mix sent to a real Practice view: it becomes a song there whose
// backing track is the mix, and the player plays it.

#include "audio/Transport.h"
#include "jam/JamExports.h"
#include "practice/PracticeRig.h"
#include "sources/RiffRecorder.h"
#include "support/BareDisplay.h"

using namespace practicetest;

TEST (JamMixToPracticeGui, TheMixOpensInPracticeAsASongWithItsBackingTrack)
{
    prepareBareDisplay();
    PracticeRig rig;
    auto& practice = rig.make();
    practice.restoreSavedState();

    juce::Component view;
    Transport transport;
    // At 120 BPM in 4/4 a bar lasts 2 s, which the two-bar loop below and the 4 s expected at the
    // end both rely on.
    transport.setBpm (120.0);
    transport.setTimeSignature (4, 4);
    RiffRecorder jam;
    jam.prepare (rate, 128, 2);
    ASSERT_TRUE (jam.setTwoParts (false));
    // Two bars of 96000 samples, 192000 in all, which is 4 s at 48000 samples a second.
    const auto loop = sourcestest::stereoToneBuffer (2, 2 * 96000, rate);
    ASSERT_TRUE (jam.replacePartAudio (0, loop.getReadPointer (0), loop.getReadPointer (1), loop.getNumSamples(), 2));

    JamExports exports (view, jam, transport, rig.folder.get().getChildFile ("Exports"));
    exports.getSavedJamName = [] { return juce::String ("Tuesday"); };
    exports.currentPresetName = [] { return juce::String ("Clean"); };
    // addSongFromJam returns a string that is empty on failure; the hook turns it into the yes or
    // no that decides the status.
    exports.sendToPractice = [&] (const juce::File& file, const juce::String& title, const juce::String& preset)
    {
        return practice.addSongFromJam (file, title, preset).isNotEmpty();
    };
    juce::String status;
    exports.showStatus = [&] (const juce::String& text, juce::Colour) { status = text; };

    // The folder handed to the callback is the one for the saved jam, Exports/Tuesday, and the mix
    // is written there as the jam's name plus "-practice". All of it is finished when the call
    // returns, so the status can be read at once.
    exports.withJamExportFolder ([&] (const juce::File& folder) { exports.sendMixToPractice (folder); });
    EXPECT_EQ (status, "Added to Practice  Tuesday-practice.wav");

    auto& songs = practice.getLibrary().songs;
    ASSERT_EQ (songs.size(), 1u);
    EXPECT_EQ (songs[0].title, "Tuesday");
    EXPECT_EQ (songs[0].preset, "Clean");
    const auto track = rig.folder.get().getChildFile ("Exports").getChildFile ("Tuesday").getChildFile ("Tuesday-practice.wav");
    EXPECT_EQ (songs[0].audio, track.getFullPathName());

    // Loading goes through the song entry, so the duration below is that of the file Practice
    // itself opened.
    ASSERT_TRUE (rig.selectAndLoad (0));
    EXPECT_NEAR (rig.player.getDurationSeconds(), 4.0, 0.01) << "two bars at 120 BPM";
}
