// Replacing a jam's part recordings all at once: commit, finish, rollback,
// and the recovery of a journal left behind.

#include "JamTestFiles.h"
#include "sources/JamSaveTransaction.h"
#include "sources/RiffManager.h"
#include "sources/RiffRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstring>

using namespace jamtest;

namespace
{
    // Each test gets its own temporary folder and drives the transaction against real files in it.
    // Short texts stand in for audio, so one string such as "old A|new B" shows which version of
    // each part is in place, and leftovers() shows whether a journal, backup or staged file is
    // still around.
    struct JamSaveTest : public ::testing::Test
    {
        // Has to stay the first member: members are initialised in declaration order, and folder,
        // a, b and journal are all built from it. Being destroyed last, it also outlives them.
        testsupport::TempFolder temp;
        juce::File folder = temp / "entry-0b7c2a3e-5d41-4f6a-9c8e-1a2b3c4d5e6f";
        juce::File a = folder.getChildFile ("A.wav"), b = folder.getChildFile ("B.wav");
        juce::File journal = folder.getChildFile (JamSaveTransaction::journalName);

        void SetUp() override   { folder.createDirectory(); }

        // "A|B" as the folder holds them.
        juce::String parts() const      { return contents (a) + "|" + contents (b); }

        // Everything else the folder holds.
        juce::StringArray leftovers() const
        {
            juce::StringArray names;

            // Not recursive, but it takes in subfolders and names that start with a dot, so a
            // hidden temporary file counts as a leftover too.
            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                if (f != a && f != b)
                    names.add (f.getFileName());

            return names;
        }

        // Plays the part of the audio writer: asks the transaction where the new file goes, then
        // fills that file. The target itself isn't touched until commit(). The ASSERT ends only
        // this helper, so after a refused target the calling test goes on with nothing staged.
        void stage (JamSaveTransaction& t, const juce::File& target, const juce::String& text)
        {
            const auto staged = t.stageFile (target);
            ASSERT_NE (staged, juce::File());
            writeFile (staged, text);
        }

        // A journal as a commit leaves it, with the old files aside and the new in place.
        void leaveCommittedSave (const juce::String& generation, const juce::String& extraFileLine = {})
        {
            // A had a file before, so it gets a backup and hadPrevious 1; B is new, so it has no
            // backup and hadPrevious 0. Undoing this save therefore gives "old A|-", completing it
            // gives "new A|new B". extraFileLine goes into the XML as it is, so a test can add
            // entries that a commit wouldn't write.
            writeFile (a, "new A");
            writeFile (b, "new B");
            writeFile (JamSaveTransaction::backupOf (a), "old A");
            writeFile (journal, "<TONMARR_SAVE generation=\"" + generation + "\">"
                                "<FILE name=\"A.wav\" hadPrevious=\"1\"/><FILE name=\"B.wav\" hadPrevious=\"0\"/>"
                                + extraFileLine + "</TONMARR_SAVE>");
        }
    };
}

TEST_F (JamSaveTest, SavingOnePartLeavesTheOtherAndJournalsOnlyIt)
{
    writeFile (a, "old A");
    writeFile (b, "old B");

    JamSaveTransaction t (folder);
    // The generation is parsed as a Uuid and printed again; getting the same text back proves it
    // is already in the dashed form that the journal and the library compare as plain strings.
    EXPECT_TRUE (juce::Uuid (t.getGeneration()).toDashedString() == t.getGeneration());
    EXPECT_EQ (t.stageFile (folder.getChildFile ("C.wav")), juce::File()) << "only the part files";
    EXPECT_EQ (t.stageFile (temp / "B.wav"), juce::File()) << "only in the jam's folder";
    stage (t, b, "new B");
    EXPECT_EQ (t.stageFile (b), JamSaveTransaction::stagedOf (b)) << "staging again gives the same file";

    // commit() puts the new file in place but keeps the old one as a backup, with the journal
    // beside it. Until finish() or rollback() both outcomes are still possible, which is why the
    // backup is checked here and the empty folder only after finish().
    ASSERT_TRUE (t.commit());
    EXPECT_EQ (parts(), "old A|new B");
    EXPECT_EQ (contents (JamSaveTransaction::backupOf (b)), "old B");

    const auto written = juce::parseXML (journal);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "TONMARR_SAVE");
    EXPECT_EQ (written->getStringAttribute ("generation"), t.getGeneration());
    // A wasn't staged, so it must not be listed: an entry for it would let a later recovery act on
    // a file this save never touched.
    ASSERT_EQ (written->getNumChildElements(), 1);
    EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("name"), "B.wav");
    EXPECT_EQ (written->getChildElement (0)->getIntAttribute ("hadPrevious"), 1);

    t.finish();
    EXPECT_EQ (parts(), "old A|new B");
    EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");
}

TEST_F (JamSaveTest, AnUnfinishedSavePutsBackWhatWasThere)
{
    // before is the folder's starting state in the form parts() returns, with "-" for a part that
    // has no file. The same string is the expected end state, so each row reads as "this goes in,
    // this must come out".
    struct Case { const char* before; bool byDestructor; };
    const Case cases[] = {
        { "-|-", false },          // a first save whose library update failed
        { "old A|-", false },
        { "old A|old B", false },
        { "old A|old B", true },   // dropped without finish or rollback
    };

    for (const auto& c : cases)
    {
        // All rows share the fixture's folder, so each one starts from an empty folder.
        folder.deleteRecursively();
        folder.createDirectory();
        const auto before = juce::StringArray::fromTokens (c.before, "|", {});

        // A "-" must leave the file missing, not create one holding a dash: contents() returns "-"
        // for both, and the rollback has to delete the new file in the first case but restore a
        // backup in the second.
        if (before[0] != "-") writeFile (a, before[0]);
        if (before[1] != "-") writeFile (b, before[1]);

        {
            // The inner scope makes the destructor run before the checks below. In the
            // byDestructor row it is the only thing that undoes the commit.
            JamSaveTransaction t (folder);
            stage (t, a, "new A");
            stage (t, b, "new B");
            ASSERT_TRUE (t.commit());
            EXPECT_EQ (parts(), "new A|new B");

            if (! c.byDestructor)
                t.rollback();
        }

        // For "old A|-" this means two different undo steps in one rollback: A comes back from its
        // backup, while B, which had no file, is deleted.
        EXPECT_EQ (parts(), c.before);
        EXPECT_TRUE (leftovers().isEmpty()) << c.before << ": " << leftovers().joinIntoString (", ");
    }
}

TEST_F (JamSaveTest, ARemovedPartGoesWithTheCommitAndComesBackWithARollback)
{
    // Runs the same staged change to both ends, since a removal is final only after finish().
    for (const bool finish : { true, false })
    {
        folder.deleteRecursively();
        folder.createDirectory();
        writeFile (a, "old A");
        writeFile (b, "old B");

        JamSaveTransaction t (folder);
        EXPECT_FALSE (t.stageRemoval (folder.getChildFile ("C.wav"))) << "only the part files";
        // Staging a removal doesn't touch A yet; it disappears at commit(), in the same step that
        // puts the new B in place.
        ASSERT_TRUE (t.stageRemoval (a));
        stage (t, b, "new B");
        ASSERT_TRUE (t.commit());
        EXPECT_EQ (parts(), "-|new B");
        EXPECT_EQ (contents (JamSaveTransaction::backupOf (a)), "old A") << "kept until the library decides";

        const auto written = juce::parseXML (journal);
        ASSERT_NE (written, nullptr);
        // The removed part is journalled like a replaced one. Without its entry, a recovery after
        // a crash would have no record that A.wav had a file to put back.
        ASSERT_EQ (written->getNumChildElements(), 2);
        EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("name"), "A.wav");
        EXPECT_EQ (written->getChildElement (0)->getIntAttribute ("hadPrevious"), 1);

        if (finish)
            t.finish();
        else
            t.rollback();

        EXPECT_EQ (parts(), finish ? "-|new B" : "old A|old B");
        EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");
    }

    // Removing a part that has no file stages nothing: alone it has nothing to commit.
    folder.deleteRecursively();
    folder.createDirectory();
    // The folder is empty here, so stageRemoval() succeeds because A is already gone, yet commit()
    // returns false as there is no change to make.
    JamSaveTransaction t (folder);
    EXPECT_TRUE (t.stageRemoval (a));
    EXPECT_FALSE (t.commit());
}

TEST_F (JamSaveTest, ACommitThatCannotStartChangesNothing)
{
    writeFile (a, "old A");
    // A list of names and sizes, compared once at the end, so every refused commit below must also
    // clear away its own staged files when its transaction goes out of scope.
    const auto untouched = tree (folder);

    {
        JamSaveTransaction t (folder);
        EXPECT_FALSE (t.commit()) << "nothing staged";
    }
    {
        JamSaveTransaction t (folder);
        // Only asks for the staged path and writes nothing there, as when a writer fails to open
        // its file. Committing must not take A away with nothing to put in its place.
        t.stageFile (a);
        EXPECT_FALSE (t.commit()) << "the staged file was never written";
    }
    {
        JamSaveTransaction t (folder);
        stage (t, b, "new B");
        // The directory appears after staging, so it is commit() that has to notice it. It is
        // removed again before the scope ends, to leave the tree as it was.
        b.createDirectory();
        EXPECT_FALSE (t.commit()) << "a folder where the part goes";
        b.deleteRecursively();
    }
    {
        JamSaveTransaction t (folder);
        stage (t, a, "new A");
        ASSERT_TRUE (t.commit());
        // The refused second commit must not disturb the first one: the rollback that follows
        // still has to find the backup and restore "old A".
        EXPECT_FALSE (t.commit()) << "committed twice";
        t.rollback();
    }

    EXPECT_EQ (tree (folder), untouched);
}

TEST_F (JamSaveTest, RecoveryCompletesASaveTheLibraryRecordedAndUndoesAnyOther)
{
    const juce::String g = "5f0e1d2c-3b4a-4968-8776-a5b4c3d2e1f0";

    struct Case { const char* libraryGeneration; const char* after; };
    // The journal holds g. The first row names it, so the save is completed; the second names
    // another generation and the third none at all, so both are undone to "old A|-".
    const Case cases[] = {
        { "5f0e1d2c-3b4a-4968-8776-a5b4c3d2e1f0", "new A|new B" },
        { "0e1d2c3b-4a59-4867-9766-b4c3d2e1f0a9", "old A|-" },
        { "", "old A|-" },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        // Both extra entries say hadPrevious 0, which for a real part means "delete it when
        // undoing". C.wav isn't a part and ../A.wav points outside the jam's folder, so neither
        // may be acted on, whichever way the save is settled.
        leaveCommittedSave (g, "<FILE name=\"C.wav\" hadPrevious=\"0\"/><FILE name=\"../A.wav\" hadPrevious=\"0\"/>");
        writeFile (folder.getChildFile ("C.wav"), "kept");
        // A staged file can outlive its process beside a finished commit. Recovery has to remove
        // it in both directions, without ever moving it into B's place.
        writeFile (JamSaveTransaction::stagedOf (b), "left by a crash");

        JamSaveTransaction::recover (folder, c.libraryGeneration);

        EXPECT_EQ (parts(), c.after) << c.libraryGeneration;
        EXPECT_EQ (leftovers(), juce::StringArray ("C.wav")) << "other names are ignored, the journal and staged files go";
        // This is where ../A.wav would lead from the jam's folder; nothing may turn up there.
        EXPECT_EQ (contents (temp / "A.wav"), "-");
    }
}

TEST_F (JamSaveTest, AJournalThatCannotBeReadStaysAndBlocksCommits)
{
    // As many spaces as the size limit allows, so the first journal, well formed XML apart from
    // its length, is over the limit by the length of its own text.
    const juce::String padding = juce::String::repeatedString (" ", (int) JamSaveTransaction::maxJournalBytes);
    // Three ways to be unreadable: too long, cut off in the middle of a tag, and well formed with
    // the wrong root tag. Each one names A.wav, so a reader that used what it could make out would
    // touch that file.
    const juce::String journals[] = {
        "<TONMARR_SAVE generation=\"x\"><FILE name=\"A.wav\" hadPrevious=\"0\"/></TONMARR_SAVE>" + padding,
        "<TONMARR_SAVE generation=\"x\"><FILE name=\"A.wav\"",
        "<OTHER generation=\"x\"><FILE name=\"A.wav\" hadPrevious=\"0\"/></OTHER>",
    };

    for (const auto& text : journals)
    {
        writeFile (a, "A of unknown age");
        writeFile (journal, text);

        // "x" is the generation the journals carry, so even a match must not settle a journal that
        // can't be read whole.
        JamSaveTransaction::recover (folder, "x");
        EXPECT_EQ (contents (journal), text);
        EXPECT_EQ (contents (a), "A of unknown age");

        JamSaveTransaction t (folder);
        stage (t, a, "new A");
        // A new commit would have to replace the journal, and with it the only record of what
        // happened to the files, so it is refused and A stays as it is.
        EXPECT_FALSE (t.commit());
        EXPECT_EQ (contents (a), "A of unknown age");
    }
}

TEST_F (JamSaveTest, ACommitSettlesAnEarlierJournalByWhatTheLibraryRecorded)
{
    const juce::String g = "5f0e1d2c-3b4a-4968-8776-a5b4c3d2e1f0";

    // The earlier save's new audio is the jam's audio when the library names
    // it: a later save that fails goes back to that, not to older audio.
    struct Case { const char* recorded; const char* afterFailedSave; };
    // With g recorded, the earlier save is completed first and "new A|new B" becomes the state to
    // return to. With nothing recorded it is undone first, so the later rollback ends at "old
    // A|-".
    const Case cases[] = { { "5f0e1d2c-3b4a-4968-8776-a5b4c3d2e1f0", "new A|new B" }, { "", "old A|-" } };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        leaveCommittedSave (g);

        {
            // The second argument is the generation the library holds. commit() settles the old
            // journal by it before setting aside A, so the backup is made from the settled file.
            JamSaveTransaction t (folder, c.recorded);
            stage (t, a, "newer A");
            ASSERT_TRUE (t.commit());
            EXPECT_EQ (contents (a), "newer A");
            t.rollback();
        }

        EXPECT_EQ (parts(), c.afterFailedSave) << c.recorded;
        EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");
    }
}

// The whole save with the real looper: its parts written into the staged
// files, the generation recorded in the library, and the jam loaded back.
TEST (JamSaveWithLooper, PartsSavedThroughTheTransactionLoadBackIntoALooper)
{
    constexpr double rate = 48000.0;
    testsupport::TempFolder temp;
    const auto root = temp / "library";

    RiffRecorder looper;
    looper.prepare (rate, 128, 2);
    // At 48000 Hz a 4/4 bar at 120 BPM lasts two seconds, or 96000 samples, so the parts are 2 and
    // 4 bars long, matching the bar counts handed to replacePartAudio().
    juce::AudioBuffer<float> parts[2] = { { 2, 2 * 96000 }, { 2, 4 * 96000 } };

    for (int p = 0; p < 2; ++p)
    {
        for (int i = 0; i < parts[p].getNumSamples(); ++i)
        {
            // The ramp runs from 0 to 0.479 for part A and from 0.001 to 0.480 for part B, with
            // the right channel negated. No two of the four channels are alike, so swapped parts
            // or channels fail the comparison at the end.
            parts[p].setSample (0, i, (float) ((i % 480) + p) / 1000.0f);
            parts[p].setSample (1, i, -(float) ((i % 480) + p) / 1000.0f);
        }

        ASSERT_TRUE (looper.replacePartAudio (p, parts[p].getReadPointer (0), parts[p].getReadPointer (1),
                                              parts[p].getNumSamples(), p == 0 ? 2 : 4));
    }

    {
        // The scope ends this library before a second one opens the same root, so what is checked
        // afterwards comes from disk.
        RiffManager library (root);
        ASSERT_EQ (library.addJam ("Sunday", ""), 0);
        // A copy: the changes made to it below reach the library only through updateJam().
        auto jam = *library.getJam (0);
        const auto folder = library.jamFolder ("Sunday");

        JamSaveTransaction save (folder, jam.audioGeneration);
        ASSERT_TRUE (looper.writePartWav (0, save.stageFile (folder.getChildFile ("A.wav")), false));
        ASSERT_TRUE (looper.writePartWav (1, save.stageFile (folder.getChildFile ("B.wav")), false));
        // The order matters. If the process dies after commit() but before updateJam(), the
        // library still names the old generation and recovery undoes the save; once updateJam()
        // has stored the new one, recovery completes it. finish() comes last because it drops the
        // backups that undoing needs.
        ASSERT_TRUE (save.commit());

        jam.hasA = jam.hasB = true;
        jam.barsA = 2;
        jam.audioGeneration = save.getGeneration();
        ASSERT_TRUE (library.updateJam (0, jam));
        save.finish();
    }

    RiffManager library (root);
    const auto jam = *library.getJam (0);
    EXPECT_TRUE (jam.hasA && jam.hasB);
    // Exactly A.wav and B.wav: the journal and staged files must be gone.
    EXPECT_EQ (library.jamFolder ("Sunday").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    RiffRecorder again;
    again.prepare (rate, 128, 2);
    ASSERT_TRUE (again.loadJamAudio (library.jamAudioFile ("Sunday", 0), library.jamAudioFile ("Sunday", 1),
                                     jam.hasA, jam.hasB, jam.bpm, jam.numerator, jam.denominator));

    for (int p = 0; p < 2; ++p)
    {
        ASSERT_EQ (again.getPartLoopLength (p), parts[p].getNumSamples()) << p;

        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (again.getPartSamples (p, c), parts[p].getReadPointer (c),
                                    sizeof (float) * (size_t) parts[p].getNumSamples()), 0) << p << c;
    }
}

TEST_F (JamSaveTest, ASaveInFlightOwnsItsJournalUntilItFinishes)
{
    writeFile (a, "old A");

    {
        // The second argument stands for what the library held before this save. The save has its
        // own new generation, which the library never gets to record in this test.
        JamSaveTransaction t (folder, "old-generation");
        stage (t, a, "new A");
        ASSERT_TRUE (t.commit());
        EXPECT_TRUE (JamSaveTransaction::isOwned (folder));

        // A library load meanwhile recovers with the generation it reads,
        // which does not name this save yet: it must leave the folder alone.
        JamSaveTransaction::recover (folder, "old-generation");
        EXPECT_EQ (parts(), "new A|-");
        EXPECT_TRUE (journal.existsAsFile());

        // The second transaction may stage its file, but its commit() would need the journal that
        // t still owns. Its staged file is dropped when it goes out of scope, as the empty
        // leftovers further down confirm.
        JamSaveTransaction second (folder, "old-generation");
        stage (second, b, "other B");
        EXPECT_FALSE (second.commit()) << "a second save cannot take the journal over";
        EXPECT_EQ (parts(), "new A|-");

        t.finish();
        EXPECT_FALSE (JamSaveTransaction::isOwned (folder));
    }

    EXPECT_EQ (parts(), "new A|-");
    EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");

    // Once the save is over the folder is recovered as usual again.
    {
        // Ownership belongs to one save, not to the folder for good: after finish() a new
        // transaction can commit here, and rollback() releases it just as finish() does.
        JamSaveTransaction t (folder);
        stage (t, a, "newer A");
        ASSERT_TRUE (t.commit());
        t.rollback();
        EXPECT_FALSE (JamSaveTransaction::isOwned (folder));
    }

    EXPECT_EQ (parts(), "new A|-");
}

TEST_F (JamSaveTest, TheRecoveryRemovesTheTemporaryFileOfAStagedWrite)
{
    // The name is a dot, the staged file's name and a ".tmp-" ending, as a half-written staged
    // file would leave. The second file has the same shape around another name, so matching on
    // ".tmp-" alone would delete too much.
    writeFile (folder.getChildFile ("." + JamSaveTransaction::stagedOf (a).getFileName() + ".tmp-1a2b"), "half");
    writeFile (folder.getChildFile (".notes.tmp-1a2b"), "not ours");
    // There is no journal and no generation here, so this clean-up must not depend on a save
    // having been committed.
    JamSaveTransaction::recover (folder, {});
    EXPECT_EQ (leftovers().joinIntoString (","), ".notes.tmp-1a2b");
}
