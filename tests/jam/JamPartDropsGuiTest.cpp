// Audio files dropped onto the Jam parts by a real XDND drag source on the
// test display: the part under the pointer gets the file, decoded on a thread
// of its own, and plays it; a file longer than a part says it was shortened;
// a drop beside the parts only says where to drop, and only audio is taken.

#include "jam/JamPartDrops.h"
#include "sources/RiffRecorder.h"
#include "sources/SourcesTestAudio.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"
#include "support/XdndSource.h"
#include <gtest/gtest.h>

using testsupport::pump;
using testsupport::pumpUntil;
using testsupport::TempFolder;

namespace
{
constexpr double rate = 48000.0;

// Two part strips side by side, as the Jam view lays them out, forwarding its drops.
struct PartsView : juce::Component, juce::FileDragAndDropTarget
{
    // Stands in for the Jam view: it owns the JamPartDrops, supplies its hooks and records what
    // comes back. The looper is held by the fixture and so outlives the view.
    explicit PartsView (RiffRecorder& jam) : drops (jam)
    {
        // A's strip covers x 20 to 379 and B's 420 to 779, both y 40 to 239. The gap between them
        // and the band below belong to no part.
        drops.getPartStrip = [] (int part) { return juce::Rectangle<int> (part == 0 ? 20 : 420, 40, 360, 200); };
        drops.showStatus = [this] (const juce::String& text, juce::Colour colour) { statuses.add (text); colours.add (colour); };
        drops.getPartName = [this] (int part) { return names[part]; };
        setBounds (100, 100, 800, 300);
        // The drag source talks to a native window, which a component has only once it is on the
        // desktop.
        addToDesktop (0);
        setVisible (true);
    }

    bool isInterestedInFileDrag (const juce::StringArray& files) override       { return drops.isInterestedInFiles (files); }
    void fileDragEnter (const juce::StringArray&, int x, int y) override          { drops.dragMoved ({ x, y }); }
    // The hovered part is noted at each move because it is back to -1 after the drop, too late for
    // a test to see it.
    void fileDragMove (const juce::StringArray&, int x, int y) override           { drops.dragMoved ({ x, y }); hovered.add (drops.getDropHoverPart()); }
    void fileDragExit (const juce::StringArray&) override                         { drops.dragExited(); }
    void filesDropped (const juce::StringArray& files, int x, int y) override     { drops.filesDropped (files, { x, y }); }

    // Needs a peer, so the tests wait for one before they drop anything.
    unsigned long window() const   { return (unsigned long) (juce::pointer_sized_uint) getPeer()->getNativeHandle(); }
    juce::Point<int> screenPoint (int x, int y) const   { return localPointToGlobal (juce::Point<int> (x, y)); }

    JamPartDrops drops;
    // Empty names make the messages fall back to Verse and Chorus.
    juce::StringArray statuses, names { "", "" };
    juce::Array<juce::Colour> colours;
    juce::Array<int> hovered;
};

class JamPartDropsGui : public testing::Test
{
protected:
    void SetUp() override
    {
        prepareBareDisplay();
        jam.prepare (rate, 128, 2);
    }

    // Writes at the looper's own rate, so an import needs no resampling and the samples can be
    // compared one to one.
    juce::File writeLoop (const juce::String& name, double seconds)
    {
        const auto file = temp / name;
        EXPECT_TRUE (sourcestest::writeWav (file, sourcestest::stereoToneBuffer (2, (int) (seconds * rate), rate), rate));
        return file;
    }

    ::testing::AssertionResult dropAt (PartsView& view, int x, int y, const juce::StringArray& files)
    {
        // The drag source works in screen positions, while the tests give positions inside the
        // view.
        const auto at = view.screenPoint (x, y);
        const auto outcome = source.drop (view.window(), at.x, at.y, "text/uri-list", testsupport::XdndSource::uriList (files));
        // The pump comes first so that the drop is handled and an import can begin; a wait for the
        // import to end could otherwise pass before it had started.
        pump (100);

        if (! pumpUntil ([&] { return ! view.drops.isImporting(); }, 20000))
            return ::testing::AssertionFailure() << "the import did not end";

        // A drop the view did not accept counts as success here, since some tests expect just
        // that. Only a drop that was accepted and then not finished is a failure.
        return outcome.finished || ! outcome.accepted ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "drop not finished";
    }

    TempFolder temp;
    RiffRecorder jam;
    testsupport::XdndSource source;
};
}

TEST_F (JamPartDropsGui, AWavDroppedOntoAPartPlaysInIt)
{
    PartsView view (jam);
    ASSERT_TRUE (pumpUntil ([&] { return view.isShowing() && view.getPeer() != nullptr; }, 5000));
    pump (200);
    // B takes drops only while the looper has two parts.
    ASSERT_TRUE (jam.setTwoParts (true));

    // A text file first, the WAV second: the WAV is taken.
    const auto notes = temp / "notes.txt";
    ASSERT_TRUE (notes.replaceWithText ("x"));
    const auto loop = writeLoop ("Big Riff.wav", 4.0);
    // x 600 lies within B's strip, 420 to 779.
    ASSERT_TRUE (dropAt (view, 600, 100, { notes.getFullPathName(), loop.getFullPathName() }));
    ASSERT_TRUE (jam.partHasLoop (1));
    EXPECT_FALSE (jam.partHasLoop (0));
    // Only B has a loop, so the looper is set to play B alone; once A is filled further down, the
    // mode becomes 2 for both.
    EXPECT_EQ (jam.getPlayMode(), 1);
    EXPECT_EQ (jam.getActivePart(), 1);
    EXPECT_TRUE (view.hovered.contains (1));
    EXPECT_EQ (view.drops.getDropHoverPart(), -1);
    ASSERT_EQ (view.statuses.size(), 2);
    EXPECT_EQ (view.statuses[0], "Importing  Big Riff...");
    // fromUTF8 is needed because a plain juce::String literal is expected to be ASCII. The bar
    // count is read from the looper, so the test does not depend on how it is worked out.
    EXPECT_EQ (view.statuses[1], juce::String::fromUTF8 ("Imported  Big Riff  \xe2\x86\x92  Chorus  (")
                                     + juce::String (jam.getPartBars (1)) + " bars)");
    EXPECT_EQ (view.colours[1], JamPartDrops::accentColour);

    // What the part holds is the file's audio.
    const auto wav = sourcestest::readWav (loop);
    // Every 97th sample of the first second is compared, 495 for each channel.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < rate; i += 97)
            ASSERT_NEAR (jam.getPartSamples (1, c)[i], wav.audio.getSample (c, i), 1.0e-6f) << c << " " << i;

    // And it plays: the looper renders it.
    ASSERT_TRUE (jam.play());
    EXPECT_TRUE (jam.isPlaying());
    jam.stop();

    // Onto A with B holding a loop: both play, A then B.
    view.names = { "Intro", "Outro" };
    ASSERT_TRUE (dropAt (view, 100, 100, { writeLoop ("Second.wav", 2.0).getFullPathName() }));
    EXPECT_TRUE (jam.partHasLoop (0));
    EXPECT_EQ (jam.getPlayMode(), 2);
    // Each import adds two messages, so the second drop's result is at index 3.
    EXPECT_TRUE (view.statuses[3].contains ("Intro"));
}

TEST_F (JamPartDropsGui, AFileLongerThanAPartIsShortenedAndSaysSoWhileTheViewStaysFree)
{
    PartsView view (jam);
    ASSERT_TRUE (pumpUntil ([&] { return view.isShowing() && view.getPeer() != nullptr; }, 5000));
    ASSERT_TRUE (jam.setTwoParts (true));

    // Seventy seconds at another rate: resampled and cut to the looper's minute.
    const auto file = temp / "Long Take.wav";
    // 70 s at 22050 Hz become 3,360,000 samples at 48000 Hz, while 60 s hold 2,880,000, so ten
    // seconds must go.
    ASSERT_TRUE (sourcestest::writeWav (file, sourcestest::stereoToneBuffer (2, 70 * 22050, 22050.0), 22050.0));
    view.drops.importAudio (file, 0, JamPartDrops::failureColour);

    // The call returns at once; the part changes only when the file is read.
    EXPECT_TRUE (view.drops.isImporting());
    EXPECT_EQ (view.statuses, juce::StringArray ({ "Importing  Long Take..." }));
    EXPECT_FALSE (jam.partHasLoop (0));
    ASSERT_TRUE (pumpUntil ([&] { return ! view.drops.isImporting(); }, 30000));

    ASSERT_TRUE (jam.partHasLoop (0));
    EXPECT_TRUE (jam.wasImportTruncated());
    // A shortened import fills the part to its last sample.
    EXPECT_EQ (jam.getPartRecordedLength (0), jam.getCapacity());
    ASSERT_EQ (view.statuses.size(), 2);
    EXPECT_EQ (view.statuses[1], juce::String::fromUTF8 ("Imported  Long Take  \xe2\x86\x92  Verse  (")
                                     + juce::String (jam.getPartBars (0)) + " bars), shortened to the looper's 60 s");

    // A second import while one runs is refused and says so.
    view.drops.importAudio (file, 1, JamPartDrops::failureColour);
    view.drops.importAudio (file, 1, JamPartDrops::failureColour);
    EXPECT_EQ (view.statuses[view.statuses.size() - 1], "Still importing the last file");
    ASSERT_TRUE (pumpUntil ([&] { return ! view.drops.isImporting(); }, 30000));
    EXPECT_TRUE (jam.partHasLoop (1));
}

TEST_F (JamPartDropsGui, ADropBesideThePartsOrOntoAMissingBOnlyTellsWhereToDrop)
{
    PartsView view (jam);
    ASSERT_TRUE (pumpUntil ([&] { return view.isShowing() && view.getPeer() != nullptr; }, 5000));
    pump (200);
    const auto loop = writeLoop ("Loop.wav", 2.0);
    // With one part, B's strip is still laid out in the view, but a drop there has no part to go
    // to.
    ASSERT_TRUE (jam.setTwoParts (false));

    // One loop: B's place is no part.
    ASSERT_TRUE (dropAt (view, 600, 100, { loop.getFullPathName() }));
    EXPECT_FALSE (jam.partHasLoop (1));
    EXPECT_EQ (view.statuses, juce::StringArray ({ "Drop onto the Verse or the Chorus" }));

    // This point lies in the gap between the strips and also below both.
    ASSERT_TRUE (dropAt (view, 400, 280, { loop.getFullPathName() }));
    // One message for each drop and no "Importing" line, so neither drop started an import.
    EXPECT_EQ (view.statuses.size(), 2);
    EXPECT_FALSE (jam.partHasLoop (0));

    // Files without audio are refused before the drop.
    EXPECT_FALSE (view.drops.isInterestedInFiles ({ (temp / "a.txt").getFullPathName() }));
    // While the manager is open, even a valid audio file is turned away.
    view.drops.isJamManagerOpen = [] { return true; };
    EXPECT_FALSE (view.drops.isInterestedInFiles ({ loop.getFullPathName() }));
    // A drag's text counts as a loop only if it is the full path of an existing audio file; a bare
    // name or a missing file does not.
    EXPECT_TRUE (JamPartDrops::isLoopDescription (loop.getFullPathName()));
    EXPECT_FALSE (JamPartDrops::isLoopDescription ("Loop.wav"));
    EXPECT_FALSE (JamPartDrops::isLoopDescription ((temp / "missing.wav").getFullPathName()));
}

TEST_F (JamPartDropsGui, AddAudioLoadsTheChosenFileAndTellsAFailureInYellow)
{
    JamPartDrops drops (jam);
    juce::StringArray statuses;
    juce::Array<juce::Colour> colours;
    juce::File answer;
    juce::String title;
    drops.showStatus = [&] (const juce::String& text, juce::Colour colour) { statuses.add (text); colours.add (colour); };
    drops.getPartName = [] (int part) { return part == 0 ? juce::String ("Intro") : juce::String(); };
    drops.getLoopFolder = [&] { return temp.get(); };
    // Takes the place of the file dialog: it records the title, checks the starting folder and
    // hands over answer at once. Each case therefore sets answer before calling addAudioToPart.
    drops.chooseAudioFile.replace ([&] (const juce::String& t, const juce::File& start, std::function<void (const juce::File&)> chosen)
    {
        title = t;
        EXPECT_EQ (start, temp.get());
        chosen (answer);
    });

    answer = writeLoop ("Chosen.wav", 2.0);
    drops.addAudioToPart (0);
    EXPECT_EQ (title, "Add audio to the Intro");
    ASSERT_TRUE (pumpUntil ([&] { return ! drops.isImporting(); }, 20000));
    EXPECT_TRUE (jam.partHasLoop (0));
    ASSERT_EQ (statuses.size(), 2);
    EXPECT_EQ (statuses[0], "Importing  Chosen...");
    EXPECT_EQ (statuses[1], juce::String::fromUTF8 ("Imported  Chosen  \xe2\x86\x92  Intro  (") + juce::String (jam.getPartBars (0)) + " bars)");
    EXPECT_EQ (colours[1], JamPartDrops::accentColour);

    // Not audio: ignored without a word. Unreadable audio: "Import failed" in yellow.
    answer = temp / "notes.txt";
    ASSERT_TRUE (answer.replaceWithText ("x"));
    // The text file is turned away after the choice, so the dialog title changes while the list of
    // messages stays at two.
    drops.addAudioToPart (1);
    EXPECT_EQ (title, "Add audio to the Chorus");
    EXPECT_EQ (statuses.size(), 2);

    // The name ends in .wav, so the file gets past the check that stopped the text file and fails
    // only when it is decoded, which is why this case waits for the import to end.
    answer = temp / "broken.wav";
    ASSERT_TRUE (answer.replaceWithText ("not a wave file"));
    drops.addAudioToPart (1);
    ASSERT_TRUE (pumpUntil ([&] { return ! drops.isImporting(); }, 20000));
    EXPECT_EQ (statuses[statuses.size() - 1], "Import failed");
    // Message and colour are stored together, so the last colour belongs to the last message.
    EXPECT_EQ (colours.getLast(), JamPartDrops::addFailureColour);
    EXPECT_FALSE (jam.partHasLoop (1));
}
