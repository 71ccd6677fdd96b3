// The jam library after a crash: a process that saves a jam's audio (through
// the Jam window's save, JamTakeSave), deletes or copies a jam is killed just
// before each file-system change it makes, and the library loaded afterwards
// (which recovers) holds either the old or the new state, never a mix and
// never less.

#include "FileChangeKiller.h"
#include "JamTestFiles.h"
#include "sources/JamRecorderExchange.h"
#include "sources/JamSaveTransaction.h"
#include "sources/JamTakeSave.h"
#include "sources/RiffManager.h"
#include "sources/RiffRecorder.h"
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

        // The looper holds the new take: a loop in each part named ("" for none).
        RiffRecorder looper;
        juce::MemoryBlock newWav[2];

        void setTake (const juce::String& newA, const juce::String& newB)
        {
            looper.prepare (8000.0, 128, 2);

            for (int p = 0; p < 2; ++p)
            {
                const bool wanted = (p == 0 ? newA : newB).isNotEmpty();
                juce::AudioBuffer<float> audio (2, 16000 * (p + 1));

                for (int i = 0; i < audio.getNumSamples(); ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        audio.setSample (ch, i, (float) ((i % 40) - 20 + p) / 100.0f);

                ASSERT_TRUE (looper.replacePartAudio (p, audio.getReadPointer (0), audio.getReadPointer (1),
                                                      wanted ? audio.getNumSamples() : 0, p + 1));

                const auto reference = temp / ("reference" + juce::String (p) + ".wav");
                newWav[p].reset();

                if (wanted)
                {
                    ASSERT_TRUE (looper.writePartWav (p, reference, true));
                    ASSERT_TRUE (reference.loadFileAsData (newWav[p]));
                }
            }
        }

        // The file's text; the new take's loops read as "new A" and "new B".
        juce::String partText (const juce::File& file) const
        {
            juce::MemoryBlock bytes;

            if (file.existsAsFile() && file.loadFileAsData (bytes))
                for (int p = 0; p < 2; ++p)
                    if (newWav[p].getSize() > 0 && bytes == newWav[p])
                        return p == 0 ? "new A" : "new B";

            return contents (file);
        }

        // The Jam window's automatic save of the take into the loaded jam.
        void saveParts()
        {
            RiffManager library (root);
            JamTakeSave saver (library, looper);
            saver.isMediaFolderMissing = [] { return false; };
            saver.setLoadedJam ({ library.getJam (0)->storageId, "Jam" });
            saver.save (captureJamFromRecorder (looper), true);
        }

        static juce::StringArray transactionLeftovers (const juce::File& folder)
        {
            juce::StringArray names;

            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                if (f.getFileName() == JamSaveTransaction::journalName
                     || f.getFileName().endsWith (JamSaveTransaction::previousSuffix)
                     || f.getFileName().contains (JamSaveTransaction::stagedSuffix))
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
        { "old A", "old B", "",      "new B" },   // part A cleared: its file goes
        { "old A", "old B", "new A", ""      },   // part B cleared
        { "old A", "old B", "",      ""      },   // both cleared
        { "old A", "-",     "new A", "new B" },   // a new part beside an old one
    };

    for (const auto& c : cases)
    {
        // A part that holds no loop after the save has no file.
        const juce::String oldParts = juce::String (c.oldA) + "|" + c.oldB;
        const juce::String newParts = (juce::String (c.newA).isNotEmpty() ? c.newA : "-") + juce::String ("|")
                                    + (juce::String (c.newB).isNotEmpty() ? c.newB : "-");

        // Check the library as the next start finds it, and after a crash
        // in the middle of that recovery too.
        auto checkRecovered = [&] (int killedAt, const juce::String& when)
        {
            RiffManager library (root);
            const auto jam = library.getJam (0);
            ASSERT_TRUE (jam.has_value());
            const auto folder = library.jamFolder ("Jam");
            const auto parts = partText (folder.getChildFile ("A.wav")) + "|" + partText (folder.getChildFile ("B.wav"));
            const auto where = oldParts + " killed at change " + juce::String (killedAt) + when;

            if (killedAt == 0)
                EXPECT_EQ (parts, newParts) << where;
            else
                EXPECT_TRUE (parts == oldParts || parts == newParts) << where << ": " << parts;

            EXPECT_EQ (jam->audioGeneration == oldGeneration, parts == oldParts && oldParts != newParts) << where;
            EXPECT_EQ (jam->hasA, parts.upToFirstOccurrenceOf ("|", false, false) != "-") << where;
            EXPECT_EQ (jam->hasB, parts.fromFirstOccurrenceOf ("|", false, false) != "-") << where;
            EXPECT_EQ (jam->group, "Rock") << where;
            EXPECT_TRUE (transactionLeftovers (folder).isEmpty()) << where << ": " << transactionLeftovers (folder).joinIntoString (", ");
            EXPECT_EQ (contents (library.jamAudioFile ("Other", 0)), "other A") << where;
        };

        const auto snapshot = temp / "snapshot";
        setTake (c.newA, c.newB);

        const auto kills = filechangekiller::killAtEveryChange (
            [&] { makeLibrary (c.oldA, c.oldB); },
            [&] { saveParts(); },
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
