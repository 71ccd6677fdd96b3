// The Jam view's exports run against a real looper: loop files and the mix
// hold what the looper plays, names and folders follow the jam, and nothing
// is left behind by an export that wrote nothing.

#include "audio/Transport.h"
#include "jam/JamExports.h"
#include "sources/RiffRecorder.h"
#include "sources/SourcesTestAudio.h"
#include "support/TestSupport.h"
#include "JamTestFolders.h"
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace
{
// Runs the export flows against a real looper and checks the files they write. run() opens the
// jam's folder under the temporary root and passes it to a flow; the flow gets its target file,
// from the chooser callback or by its own naming, writes it and reports through showStatus. The
// callbacks answer on the spot, so a whole flow is over when run() returns. Loops are noise played
// at 0 dB without drums, which lets holds() compare files with the looper's own samples exactly.
// The last tests use JamExportFolder directly.
constexpr double rate = 48000.0;
constexpr int barSamples = 96000;   // one 4/4 bar at 120 BPM

// The fixed seed makes each run repeatable. One generator fills channel 0 and then channel 1, so
// the channels differ and a swap or a shift in time would show up in holds(). The values lie
// between -0.2 and 0.2.
juce::AudioBuffer<float> noise (int frames, int seed)
{
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.2f * (random.nextFloat() * 2.0f - 1.0f));
    return audio;
}

// Bundles a looper with the exports under test. The callbacks capture this, so an object must stay
// where it was built.
struct Exports
{
    explicit Exports (const juce::File& root) : exports (view, jam, transport, root)
    {
        transport.setBpm (120.0);
        transport.setTimeSignature (4, 4);
        jam.prepare (rate, 128, 2);
        jam.setLoopLevelDb (0.0f);
        jam.setPartDrums (0, false);
        jam.setPartDrums (1, false);
        // Read when an export asks for it, so a test can switch to another jam's folder by
        // assigning savedName.
        exports.getSavedJamName = [this] { return savedName; };
        exports.showStatus = [this] (const juce::String& text, juce::Colour colour) { statuses.add (text); colours.add (colour); };
        exports.chooseSaveFile = [this] (const juce::String& title, const juce::File& proposal,
                                         std::function<void (const juce::File&)> chosen)
        {
            titles.add (title);
            proposals.add (proposal.getFullPathName());
            // Without an answer the proposal is accepted. An answer that returns an empty
            // juce::File plays the user cancelling.
            chosen (answer != nullptr ? answer (proposal) : proposal);
        };
    }

    void putPart (int part, const juce::AudioBuffer<float>& audio, int bars)
    {
        ASSERT_TRUE (jam.replacePartAudio (part, audio.getReadPointer (0), audio.getReadPointer (1), audio.getNumSamples(), bars));
    }

    // The export flow of the FILE menu, with the folder it chose.
    juce::File run (std::function<void (JamExports&, const juce::File&)> flow)
    {
        juce::File used;
        // used is captured by reference and returned below, so the callback has to run before
        // withJamExportFolder() returns. The folder may already be gone again if the flow wrote
        // nothing.
        exports.withJamExportFolder ([&] (const juce::File& folder) { used = folder; flow (exports, folder); });
        return used;
    }

    // exports is declared after view, transport and jam because its constructor is given all
    // three.
    juce::Component view;
    Transport transport;
    RiffRecorder jam;
    JamExports exports;
    juce::String savedName = "Sunday Jam";
    juce::StringArray statuses, titles, proposals;
    juce::Array<juce::Colour> colours;
    std::function<juce::File (const juce::File&)> answer;
};

::testing::AssertionResult holds (const juce::AudioBuffer<float>& file, const RiffRecorder& jam, int part, int from, int length)
{
    // from shifts the file and not the loop: with from = 192000, file sample 192000 is compared
    // with loop sample 0. The comparison has no tolerance, so any gain, rounding or drum sound on
    // the way fails at the first sample that differs.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            if (file.getSample (c, from + i) != jam.getPartSamples (part, c)[i])
                return ::testing::AssertionFailure() << "channel " << c << " sample " << from + i;
    return ::testing::AssertionSuccess();
}
}

TEST (JamExports, EachLoopIsWrittenAsItPlaysAndCountsAsSaved)
{
    TempFolder temp;
    Exports e (temp.get());
    e.putPart (0, noise (2 * barSamples, 1), 2);
    e.putPart (1, noise (barSamples, 2), 1);
    ASSERT_TRUE (e.jam.hasUnsavedAudio());

    // The third argument runs once loop A is finished and starts loop B; nullptr ends the chain.
    // The folder is captured by value there, so the continuation does not depend on the caller's
    // reference.
    const auto folder = e.run ([] (JamExports& x, const juce::File& f) { x.exportLoop (f, 0, [&x, f] { x.exportLoop (f, 1, nullptr); }); });
    EXPECT_EQ (folder, temp / "Sunday Jam");
    EXPECT_EQ (e.titles, juce::StringArray ({ "Export loop A", "Export loop B" }));
    EXPECT_EQ (e.statuses, juce::StringArray ({ "Exported  Sunday Jam-Loop A.wav", "Exported  Sunday Jam-Loop B.wav" }));

    for (int part = 0; part < 2; ++part)
    {
        const auto wav = sourcestest::readWav (folder.getChildFile (part == 0 ? "Sunday Jam-Loop A.wav" : "Sunday Jam-Loop B.wav"));
        // Must match before holds() runs, because that reads the looper's samples up to the file's
        // length.
        ASSERT_EQ (wav.audio.getNumSamples(), e.jam.getPartLoopLength (part));
        EXPECT_EQ (wav.sampleRate, rate);
        EXPECT_TRUE (holds (wav.audio, e.jam, part, 0, wav.audio.getNumSamples()));
    }

    EXPECT_FALSE (e.jam.hasUnsavedAudio());
}

TEST (JamExports, OnlyBHoldingAudioExportsBWithoutAsking)
{
    TempFolder temp;
    Exports e (temp.get());
    e.putPart (1, noise (barSamples, 3), 1);
    e.run ([] (JamExports& x, const juce::File& f) { x.exportLoops (f); });
    EXPECT_EQ (e.titles, juce::StringArray ({ "Export loop B" }));
    EXPECT_TRUE ((temp / "Sunday Jam" / "Sunday Jam-Loop B.wav").existsAsFile());
}

TEST (JamExports, ACancelledChooserLeavesNoFolderAndBothStillAsksForB)
{
    TempFolder temp;
    Exports e (temp.get());
    e.putPart (0, noise (barSamples, 4), 1);
    e.putPart (1, noise (barSamples, 5), 1);

    // A cancelled, B chosen.
    e.answer = [] (const juce::File& proposal) { return proposal.getFileName().contains ("Loop A") ? juce::File() : proposal; };
    // The continuation also runs after a cancel: the chooser is asked twice although A writes
    // nothing.
    e.run ([] (JamExports& x, const juce::File& f) { x.exportLoop (f, 0, [&x, f] { x.exportLoop (f, 1, nullptr); }); });
    EXPECT_EQ (e.titles.size(), 2);
    EXPECT_TRUE ((temp / "Sunday Jam" / "Sunday Jam-Loop B.wav").existsAsFile());

    // Everything cancelled in a new folder: the folder goes again.
    e.savedName = "Monday";
    e.answer = [] (const juce::File&) { return juce::File(); };
    e.run ([] (JamExports& x, const juce::File& f) { x.exportLoop (f, 0, [&x, f] { x.exportLoop (f, 1, nullptr); }); });
    e.run ([] (JamExports& x, const juce::File& f) { x.exportMix (f); });
    EXPECT_FALSE ((temp / "Monday").exists());
    EXPECT_TRUE ((temp / "Sunday Jam").isDirectory());
}

TEST (JamExports, AFailedLoopWriteIsReported)
{
    TempFolder temp;
    Exports e (temp.get());
    e.putPart (0, noise (barSamples, 6), 1);
    ASSERT_TRUE ((temp / "blocker").replaceWithText ("a file where a folder should be"));
    // blocker is a plain file, so no loop.wav can be created beneath it. The chosen target also
    // lies outside the jam's folder, which therefore stays empty and is removed.
    e.answer = [&] (const juce::File&) { return temp / "blocker" / "loop.wav"; };
    e.run ([] (JamExports& x, const juce::File& f) { x.exportLoop (f, 0, nullptr); });
    ASSERT_EQ (e.statuses.size(), 1);
    EXPECT_TRUE (e.statuses[0].startsWith ("Loop export failed")) << e.statuses[0];
    EXPECT_EQ (e.colours[0], JamExports::failureColour);
    // A failed write must leave the take marked as unsaved, since no file holds it.
    EXPECT_TRUE (e.jam.hasUnsavedAudio());
    EXPECT_FALSE ((temp / "Sunday Jam").exists());
}

TEST (JamExports, TheMixIsTheLoopsInSongOrderToTheBarLine)
{
    TempFolder temp;
    Exports e (temp.get());
    e.putPart (0, noise (2 * barSamples, 7), 2);
    e.putPart (1, noise (barSamples, 8), 1);
    // Mode 2 puts A and then B into the mix: 2 bars + 1 bar = 3 * 96000 = 288000 samples, with B
    // starting at 192000.
    ASSERT_TRUE (e.jam.setPlayMode (2));

    // Another extension is replaced by .wav.
    e.answer = [] (const juce::File& proposal) { return proposal.withFileExtension (".mp3"); };
    const auto folder = e.run ([] (JamExports& x, const juce::File& f) { x.exportMix (f); });
    EXPECT_EQ (e.titles, juce::StringArray ({ "Export mix" }));
    // The proposal is recorded before the answer changes it to .mp3, and the file written still
    // ends in .wav.
    EXPECT_EQ (e.proposals[0], folder.getChildFile ("Sunday Jam-mix.wav").getFullPathName());
    EXPECT_EQ (e.statuses, juce::StringArray ({ "Exported mix  Sunday Jam-mix.wav" }));

    const auto mix = sourcestest::readWav (folder.getChildFile ("Sunday Jam-mix.wav"));
    ASSERT_EQ (mix.audio.getNumSamples(), 3 * barSamples);
    EXPECT_TRUE (holds (mix.audio, e.jam, 0, 0, 2 * barSamples));
    EXPECT_TRUE (holds (mix.audio, e.jam, 1, 2 * barSamples, barSamples));
}

TEST (JamExports, SendToPracticeNumbersTheSecondMixAndReportsARefusal)
{
    TempFolder temp;
    Exports e (temp.get());
    e.putPart (0, noise (barSamples, 9), 1);
    juce::StringArray sent;
    bool accept = true;
    e.exports.currentPresetName = [] { return juce::String ("Crunch"); };
    e.exports.sendToPractice = [&] (const juce::File& file, const juce::String& title, const juce::String& preset)
    {
        sent.add (file.getFileName() + "|" + title + "|" + preset);
        return accept;
    };

    e.run ([] (JamExports& x, const juce::File& f) { x.sendMixToPractice (f); });
    accept = false;
    // The first mix still exists, so this one gets the number 2 instead of overwriting it. The
    // refusal comes after the file was written, as the status text says.
    e.run ([] (JamExports& x, const juce::File& f) { x.sendMixToPractice (f); });

    EXPECT_EQ (sent, juce::StringArray ({ "Sunday Jam-practice.wav|Sunday Jam|Crunch", "Sunday Jam-practice2.wav|Sunday Jam|Crunch" }));
    EXPECT_EQ (e.statuses, juce::StringArray ({ "Added to Practice  Sunday Jam-practice.wav",
                                                "Mix saved, but Practice could not add it  Sunday Jam-practice2.wav" }));
    EXPECT_TRUE ((temp / "Sunday Jam" / "Sunday Jam-practice.wav").existsAsFile());
    EXPECT_TRUE (e.titles.isEmpty());

    // Nothing to play: the render fails and the new folder goes.
    e.jam.clearAll();
    e.savedName = "Empty";
    e.run ([] (JamExports& x, const juce::File& f) { x.sendMixToPractice (f); });
    EXPECT_EQ (e.statuses[2], "Mix export failed");
    EXPECT_FALSE ((temp / "Empty").exists());
}

TEST (JamExportFolder, NamesAreMadeLegalAndEmptyNamesWriteNothing)
{
    struct Case { const char* given; const char* folder; };
    const Case cases[] = {
        { "  Jam: <one>?  ", "Jam one" },
        { "a/b\\c#d@e,f;g*h^i|j\"k", "abcdefghijk" },
        { "Trailing dots...", "Trailing dots" },
        { "...", "" },
        { " . ", "" },
        { "..", "" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        TempFolder temp;
        // A new root for each name, so the child count below is about this name alone.
        JamExportFolder folder (temp.get());
        juce::String error;
        const auto opened = folder.open (c.given, error);
        // A name with nothing legal left is no error: open() returns an empty File, leaves error
        // empty and creates nothing. Used as it stands, ".." would mean the folder above the root.
        EXPECT_EQ (error, juce::String()) << c.given;
        EXPECT_EQ (opened.getFileName(), juce::String (c.folder)) << c.given;
        EXPECT_EQ (juce::String (c.folder).isEmpty(), opened == juce::File()) << c.given;
        EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), juce::String (c.folder).isEmpty() ? 0 : 1);
    }

    const auto longName = juce::String::repeatedString ("x", 200) + ".wave";
    // 205 characters are cut to 128 with the extension kept: 128 - 5 for ".wave" leaves 123 of the
    // x. Without an extension the name is simply cut at 128.
    EXPECT_EQ (JamExportFolder::legalFileName (longName), juce::String::repeatedString ("x", 123) + ".wave");
    EXPECT_EQ (JamExportFolder::legalFileName (juce::String::repeatedString ("y", 200)).length(), 128);
}

TEST (JamExportFolder, AnUncreatableFolderIsAnErrorAndTheNameResets)
{
    TempFolder temp;
    ASSERT_TRUE ((temp / "root").replaceWithText ("not a folder"));
    JamExportFolder blocked (temp / "root");
    juce::String error;
    EXPECT_EQ (blocked.open ("Jam", error), juce::File());
    EXPECT_EQ (error, "The jam's export folder could not be created.");

    JamExportFolder folder (temp / "exports");
    ASSERT_NE (folder.open ("First", error), juce::File());
    EXPECT_EQ (folder.getJamName(), "First");
    EXPECT_EQ (folder.getCreatedFolder(), temp / "exports" / "First");

    // Opened again it existed already: this export did not create it.
    ASSERT_NE (folder.open ("First", error), juce::File());
    // discardIfEmpty() removes a folder that this export created, so one that was there before
    // stays, even when it is empty.
    EXPECT_EQ (folder.getCreatedFolder(), juce::File());
    folder.discardIfEmpty (temp / "exports" / "First");
    EXPECT_TRUE ((temp / "exports" / "First").isDirectory());

    folder.resetJamName();
    EXPECT_EQ (folder.getJamName(), juce::String());

    // A folder holding only hidden files counts as empty.
    ASSERT_NE (folder.open ("Second", error), juce::File());
    ASSERT_TRUE ((temp / "exports" / "Second" / ".hidden").replaceWithText ("x"));
    folder.discardIfEmpty (temp / "exports" / "Second");
    EXPECT_FALSE ((temp / "exports" / "Second").exists());
}
