// The jam library after a crash: a process that saves a jam's audio, deletes
// or copies a jam is killed just before each file-system change it makes,
// and the library loaded afterwards (which recovers) holds either the old or
// the new state, never a mix and never less.

#include "FileChangeKiller.h"
#include "JamTestFiles.h"
#include "sources/JamSaveTransaction.h"
#include "sources/RiffManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace jamtest;

namespace
{
    const juce::String oldGeneration = "11111111-2222-4333-8444-555555555555";

    struct JamLibraryCrashTest : public ::testing::Test
    {
        testsupport::TempFolder temp;
        juce::File root = temp / "library";

        // A library of two jams; "Jam" holds the given parts ("-" for none).
        void makeLibrary (const juce::String& oldA, const juce::String& oldB)
        {
            root.deleteRecursively();
            RiffManager library (root);
            ASSERT_EQ (library.addJam ("Jam", "Rock"), 0);
            ASSERT_EQ (library.addJam ("Other", ""), 1);

            auto jam = *library.getJam (0);
            jam.audioGeneration = oldGeneration;
            ASSERT_TRUE (library.updateJam (0, jam));

            if (oldA != "-") writeFile (library.jamAudioFile ("Jam", 0), oldA);
            if (oldB != "-") writeFile (library.jamAudioFile ("Jam", 1), oldB);
            writeFile (library.jamAudioFile ("Other", 0), "other A");
        }

        // The Jam window's order: stage and write, commit, record the
        // generation in the library, then finish or roll back.
        void saveParts (const juce::String& newA, const juce::String& newB)
        {
            RiffManager library (root);
            auto jam = *library.getJam (0);
            const auto folder = library.jamFolder ("Jam");
            JamSaveTransaction save (folder, jam.audioGeneration);

            if (newA.isNotEmpty()) writeFile (save.stageFile (folder.getChildFile ("A.wav")), newA);
            if (newB.isNotEmpty()) writeFile (save.stageFile (folder.getChildFile ("B.wav")), newB);

            if (! save.commit())
                return;

            jam.hasA = jam.hasA || newA.isNotEmpty();
            jam.hasB = jam.hasB || newB.isNotEmpty();
            jam.audioGeneration = save.getGeneration();

            if (library.updateJam (0, jam))
                save.finish();
            else
                save.rollback();
        }

        static juce::StringArray transactionLeftovers (const juce::File& folder)
        {
            juce::StringArray names;

            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                if (f.getFileName() == JamSaveTransaction::journalName
                     || f.getFileName().endsWith (JamSaveTransaction::previousSuffix)
                     || f.getFileName().endsWith (JamSaveTransaction::stagedSuffix))
                    names.add (f.getFileName());

            return names;
        }

        static juce::StringArray deletedFolders (const juce::File& base)
        {
            juce::StringArray names;

            for (const auto& f : base.findChildFiles (juce::File::findDirectories, false, ".deleted-*"))
                names.add (f.getFileName());

            return names;
        }
    };
}

TEST_F (JamLibraryCrashTest, AnAudioSaveKilledAtAnyStepRecoversToTheOldOrTheNewAudio)
{
    struct Case { const char* oldA; const char* oldB; const char* newA; const char* newB; };
    const Case cases[] = {
        { "old A", "old B", "new A", "new B" },
        { "-",     "-",     "new A", "new B" },   // the first save
        { "old A", "old B", "",      "new B" },   // one part only
        { "old A", "-",     "new A", "new B" },   // a new part beside an old one
    };

    for (const auto& c : cases)
    {
        const juce::String oldParts = juce::String (c.oldA) + "|" + c.oldB;
        const juce::String newParts = (juce::String (c.newA).isNotEmpty() ? c.newA : c.oldA) + juce::String ("|")
                                    + (juce::String (c.newB).isNotEmpty() ? c.newB : c.oldB);

        // Check the library as the next start finds it, and after a crash
        // in the middle of that recovery too.
        auto checkRecovered = [&] (int killedAt, const juce::String& when)
        {
            RiffManager library (root);
            const auto jam = library.getJam (0);
            ASSERT_TRUE (jam.has_value());
            const auto folder = library.jamFolder ("Jam");
            const auto parts = contents (folder.getChildFile ("A.wav")) + "|" + contents (folder.getChildFile ("B.wav"));
            const auto where = oldParts + " killed at change " + juce::String (killedAt) + when;

            if (killedAt == 0)
                EXPECT_EQ (parts, newParts) << where;
            else
                EXPECT_TRUE (parts == oldParts || parts == newParts) << where << ": " << parts;

            EXPECT_EQ (jam->audioGeneration == oldGeneration, parts == oldParts && oldParts != newParts) << where;
            EXPECT_EQ (jam->hasA, parts.upToFirstOccurrenceOf ("|", false, false) != "-") << where;
            EXPECT_EQ (jam->group, "Rock") << where;
            EXPECT_TRUE (transactionLeftovers (folder).isEmpty()) << where << ": " << transactionLeftovers (folder).joinIntoString (", ");
            EXPECT_EQ (contents (library.jamAudioFile ("Other", 0)), "other A") << where;
        };

        const auto snapshot = temp / "snapshot";

        const auto kills = filechangekiller::killAtEveryChange (
            [&] { makeLibrary (c.oldA, c.oldB); },
            [&] { saveParts (c.newA, c.newB); },
            [&] (int killedAt)
            {
                if (killedAt == 0)
                {
                    checkRecovered (0, {});
                    return;
                }

                // The disk as the crash left it, then a crash at every step of
                // the recovery, each followed by a recovery that runs whole.
                snapshot.deleteRecursively();
                ASSERT_TRUE (root.copyDirectoryTo (snapshot));

                filechangekiller::killAtEveryChange (
                    [&] { root.deleteRecursively(); ASSERT_TRUE (snapshot.copyDirectoryTo (root)); },
                    [&] { RiffManager library (root); },
                    [&] (int recoveryKilledAt)
                    {
                        checkRecovered (killedAt, recoveryKilledAt == 0 ? juce::String()
                                                  : " and in the recovery at " + juce::String (recoveryKilledAt));
                    });
            });

        EXPECT_GE (kills, 5) << oldParts << ": the save made fewer changes than it takes";
    }
}

TEST_F (JamLibraryCrashTest, ADeleteOrACopyKilledAtAnyStepLeavesTheJamWholeOrGone)
{
    struct Case { const char* what; std::function<void (RiffManager&)> edit; int jamsAfter; const char* made; };
    const Case cases[] = {
        { "delete", [] (RiffManager& l) { l.deleteJam (0); }, 1, nullptr },
        { "copy", [] (RiffManager& l) { l.duplicateJam (0); }, 3, "Jam copy" },
    };

    for (const auto& c : cases)
    {
        const auto kills = filechangekiller::killAtEveryChange (
            [&] { makeLibrary ("old A", "old B"); },
            [&] { RiffManager library (root); c.edit (library); },
            [&] (int killedAt)
            {
                RiffManager library (root);
                const auto where = juce::String (c.what) + " killed at change " + juce::String (killedAt);

                for (auto* name : { "Jam", "Jam copy" })
                {
                    if (library.findJam (name) < 0)
                        continue;

                    EXPECT_EQ (contents (library.jamAudioFile (name, 0)) + "|" + contents (library.jamAudioFile (name, 1)),
                               "old A|old B") << where << ": " << name;
                    EXPECT_TRUE (library.getJam (library.findJam (name))->hasA) << where;
                }

                if (killedAt == 0)
                    EXPECT_EQ (library.getNumJams(), c.jamsAfter) << where;

                if (c.made != nullptr)
                    EXPECT_GE (library.findJam ("Jam"), 0) << where << ": the source stays";

                EXPECT_EQ (contents (library.jamAudioFile ("Other", 0)), "other A") << where;
                EXPECT_TRUE (deletedFolders (library.jamsMediaRoot()).isEmpty()) << where;
            });

        EXPECT_GE (kills, 3) << c.what;
    }
}
