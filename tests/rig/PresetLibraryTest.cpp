// The preset library file: round trips, refusing files it must not
// overwrite, edits that undo themselves when the save fails, the merge with
// another process's writes, the text cache behind the saves and what the
// listeners are told.

#include "rig/PresetLibrary.h"
#include "platform/UserLock.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace
{
// The bytes depend on both size and seed, so a state compares equal only to the one made with the
// same arguments. As 5 is odd, seeds less than 256 apart differ from the first byte on: seed 2
// starts 10, 23, 36 and seed 7 starts 35, 48, 61.
juce::MemoryBlock stateBytes (int size, int seed)
{
    juce::MemoryBlock block ((size_t) size);

    for (int i = 0; i < size; ++i)
        static_cast<char*> (block.getData())[i] = (char) ((i * 13 + seed * 5) & 0xff);

    return block;
}

// The seed shows in the gain, the slot name and the state, so a test can tell from any of them
// which copy it got back. Seed 7 gives 3.5 dB and a state of 307 bytes. Seeds must stay at 72 or
// below, since 73 would give 36.5 dB, which the preset reader refuses.
Preset makePreset (const juce::String& name, const juce::String& group = {}, int seed = 1)
{
    Preset p;
    p.name = name;
    p.group = group;
    p.inputGainDb = (float) seed * 0.5f;

    PresetSlot s;
    s.description.name = "Gain " + juce::String (seed);
    s.description.pluginFormatName = "VST3";
    s.description.fileOrIdentifier = "/usr/lib/vst3/Gain.vst3";
    s.description.uniqueId = 0x4321;
    s.displayName = "Drive";
    s.state = stateBytes (300 + seed, seed);
    p.guitarSlots.add (s);
    return p;
}

juce::StringArray presetNames (const PresetLibrary& lib)
{
    juce::StringArray names;

    for (int i = 0; i < lib.getNumPresets(); ++i)
        names.add (lib.getPresetName (i));

    return names;
}

// Each test gets its own data root (for the lock) and library folder.
struct LibraryTest : ::testing::Test
{
    // The order of these members matters: the ones below take their paths from root, and members
    // are built from top to bottom. They are destroyed in reverse, so the environment object goes
    // before the folder it points to.
    TempFolder root;
    ScopedEnv config { "XDG_CONFIG_HOME", root.get().getFullPathName() };
    juce::File folder = root / "profile";
    juce::File file = folder.getChildFile ("presets.xml");
};
}

// The writing library ends with its inner block, so what the second one reports can have come only
// from the disk.
TEST_F (LibraryTest, RoundTripsPresetsGroupsFavouritesRecentsAndLabel)
{
    {
        PresetLibrary lib (folder);
        ASSERT_TRUE (lib.isWritable());
        EXPECT_EQ (lib.addGroup ("Clean"), 0);
        EXPECT_EQ (lib.savePreset (makePreset ("Deluxe", "Clean", 1)), 0);
        // The padding has to be trimmed from both name and group, and saving into a group that
        // does not exist yet adds it after "Clean".
        EXPECT_EQ (lib.savePreset (makePreset ("  Lead  ", " High Gain ", 2)), 1);
        EXPECT_EQ (lib.savePreset (makePreset ("Loose", {}, 3)), 2);
        // Lead is marked before Deluxe although its index is higher, so the check below shows that
        // favourites keep the order of marking and not that of the presets.
        EXPECT_TRUE (lib.toggleFavourite (1));
        EXPECT_TRUE (lib.toggleFavourite (0));
        EXPECT_TRUE (lib.setUngroupedLabel ("Misc"));
        // Recents run from newest to oldest: index 2 and then index 0 must come back as Deluxe,
        // Loose.
        lib.noteUsed (2);
        lib.noteUsed (0);
        EXPECT_TRUE (lib.save());
    }

    // One PRESET per line, after the groups.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("version=\"2\""));
    EXPECT_TRUE (text.contains ("ungroupedLabel=\"Misc\""));
    juce::StringArray lines;
    lines.addLines (text);
    int presetLines = 0;

    // The space after the tag name keeps the root's "<PRESETS" line out of the count.
    for (auto& l : lines)
        if (l.trimStart().startsWith ("<PRESET "))
        {
            ++presetLines;
            EXPECT_TRUE (l.trimEnd().endsWith ("</PRESET>"));
        }

    EXPECT_EQ (presetLines, 3);

    PresetLibrary back (folder);
    ASSERT_TRUE (back.isWritable());
    EXPECT_EQ (presetNames (back), juce::StringArray ({ "Deluxe", "Lead", "Loose" }));
    EXPECT_EQ (back.getGroups(), juce::StringArray ({ "Clean", "High Gain" }));
    EXPECT_EQ (back.getPresetGroup (1), "High Gain");
    EXPECT_EQ (back.getFavourites(), juce::StringArray ({ "Lead", "Deluxe" }));
    EXPECT_EQ (back.getRecents(), juce::StringArray ({ "Deluxe", "Loose" }));
    EXPECT_EQ (back.getUngroupedLabel(), "Misc");
    // An empty group name asks for the presets that have no group, here just Loose at index 2.
    EXPECT_EQ (back.getPresetsInGroup ({}), juce::Array<int> ({ 2 }));
    // Seed 2 makes a state of 300 + 2 bytes, hence the 302.
    EXPECT_EQ (back.getPreset (1)->guitarSlots[0].state, stateBytes (302, 2));
}

TEST_F (LibraryTest, EmptyLibraryWritesAndReadsBackEmpty)
{
    {
        PresetLibrary lib (folder);
        EXPECT_TRUE (lib.save());
    }

    PresetLibrary back (folder);
    EXPECT_TRUE (back.isWritable());
    EXPECT_EQ (back.getNumPresets(), 0);
}

// Each case puts its file in place before the library is built, so the refusal happens in the
// constructor's load. From then on edits and saves must fail without touching the file, until a
// reload finds one that can be read.
TEST_F (LibraryTest, RefusesFilesItMustNotOverwriteAndKeepsThemIntact)
{
    struct Case { const char* what; std::function<void (const juce::File&)> make; };

    // One bad preset is enough to refuse the whole file: the gain of 50 dB lies above the reader's
    // limit of 36 dB. Dropping just that preset would lose it at the next save.
    const Case cases[] = {
        { "newer version", [] (const juce::File& f) { f.replaceWithText ("<?xml version=\"1.0\"?>\r\n<PRESETS version=\"3\"><PRESET name=\"Future\"/></PRESETS>"); } },
        { "malformed",     [] (const juce::File& f) { f.replaceWithText ("<PRESETS version=\"2\"><PRESET name="); } },
        { "other root",    [] (const juce::File& f) { f.replaceWithText ("<SETLISTS/>"); } },
        { "broken preset", [] (const juce::File& f) { f.replaceWithText ("<PRESETS version=\"2\"><PRESET name=\"X\" inputGainDb=\"50\"/></PRESETS>"); } },
        { "oversized",     [] (const juce::File& f)
            {
                f.replaceWithText ("<PRESETS version=\"2\"/>");
                // Growing the file by truncate makes it one byte too long without writing that
                // much data. ASSERT_EQ needs a function returning void and leaves only this
                // lambda, so the loop would still go on after a failure here.
                ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), PresetLibrary::maxFileBytes + 1), 0); // sparse
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.createDirectory();
        c.make (file);
        // Taken before the library opens the file, so a change made by the load itself would show
        // up as well as one made by the refused edits.
        const auto before = PresetLibrary::snapshotOf (file);
        // A large file is not read into memory. Its text stays empty, which skips the text
        // comparison below and leaves the snapshot to decide.
        const auto beforeText = file.getSize() < 4096 ? file.loadFileAsString() : juce::String();

        PresetLibrary lib (folder);
        EXPECT_FALSE (lib.isWritable());
        EXPECT_EQ (lib.getNumPresets(), 0);
        // Edits that return an index report a refusal as -1. The count is checked again because a
        // refused preset must not stay behind in memory either.
        EXPECT_EQ (lib.savePreset (makePreset ("Mine")), -1);
        EXPECT_EQ (lib.getNumPresets(), 0);
        EXPECT_EQ (lib.addGroup ("New"), -1);
        EXPECT_FALSE (lib.save());
        EXPECT_EQ (PresetLibrary::snapshotOf (file), before);

        if (beforeText.isNotEmpty())
            EXPECT_EQ (file.loadFileAsString(), beforeText);

        // Repaired, a reload makes the library writable again.
        file.replaceWithText ("<PRESETS version=\"2\"/>");
        lib.reload();
        EXPECT_TRUE (lib.isWritable());
        EXPECT_GE (lib.savePreset (makePreset ("Mine")), 0);
        // Removes the repaired file, so the next case starts without a presets.xml.
        file.deleteFile();
    }
}

TEST_F (LibraryTest, LimitOfPresetsHoldsForLoadAndSave)
{
    PresetLibrary lib (folder, false);
    Preset tiny;

    // Build the file directly: 1024 loads, 1025 does not.
    auto writeFile = [this] (int count)
    {
        // A name is all that a PRESET element needs here, as the reader has defaults for the rest.
        // The names are numbered, P0 upwards, so that no two are the same.
        juce::String text ("<PRESETS version=\"2\">");

        for (int i = 0; i < count; ++i)
            text << "<PRESET name=\"P" << i << "\"/>";

        folder.createDirectory();
        file.replaceWithText (text + "</PRESETS>");
    };

    writeFile (1024);
    lib.reload();
    EXPECT_TRUE (lib.isWritable());
    EXPECT_EQ (lib.getNumPresets(), 1024);
    tiny.name = "One too many";
    // A new name would make 1025 presets, so the save is refused and the count stays at 1024.
    EXPECT_EQ (lib.savePreset (tiny), -1);
    EXPECT_EQ (lib.getNumPresets(), 1024);

    writeFile (1025);
    lib.reload();
    // A refused reload stops writing but leaves the 1024 presets in memory. In a library whose
    // first load is refused there is nothing to keep, so it stays empty.
    EXPECT_FALSE (lib.isWritable());
    EXPECT_EQ (lib.getNumPresets(), 1024); // old content kept
}

// The return values are indices, which shows where an edit landed. Preset names are compared with
// their case, so "Lead" and "lead" are two presets, while a name that is blank after trimming is
// refused.
TEST_F (LibraryTest, NamesAndGroupRules)
{
    PresetLibrary lib (folder);
    ASSERT_EQ (lib.savePreset (makePreset ("Lead", "Solo", 1)), 0);
    ASSERT_EQ (lib.savePreset (makePreset ("lead", {}, 2)), 1);
    EXPECT_EQ (lib.savePreset (makePreset ("   ")), -1);

    // Same name replaces in place.
    ASSERT_EQ (lib.savePreset (makePreset ("Lead", "Solo", 7)), 0);
    // Seed 7 gives 7 * 0.5 = 3.5 dB, so index 0 now holds the new content, and the count of 2
    // shows that nothing was added.
    EXPECT_EQ (lib.getPreset (0)->inputGainDb, 3.5f);
    EXPECT_EQ (lib.getNumPresets(), 2);

    // The first rename would give two presets the same name. The second changes only the case of
    // the preset's own name and clashes with nothing, as the other preset is "lead".
    EXPECT_EQ (lib.renamePreset (1, "Lead"), -1);
    EXPECT_EQ (lib.renamePreset (0, "LEAD"), 0);
    EXPECT_EQ (lib.getPresetName (0), "LEAD");

    // "Ungrouped" is reserved: neither a rename nor a new group may take it, although no group in
    // the list has that name.
    EXPECT_EQ (lib.renameGroup (0, "Ungrouped"), -1);
    EXPECT_EQ (lib.renameGroup (0, "   "), -1);
    EXPECT_EQ (lib.addGroup ("Ungrouped"), -1);
    // Removing a group keeps its presets. LEAD moves to no group and joins "lead" there, which
    // makes the two ungrouped presets counted below.
    EXPECT_TRUE (lib.removeGroup (0));
    EXPECT_EQ (lib.getPresetGroup (0), "");
    EXPECT_EQ (lib.getPresetsInGroup ({}).size(), 2);

    EXPECT_TRUE (lib.renameScene (0, 1, "crunchy"));
    // The library stores the shortened form of a scene name, so the expected value goes through
    // the same function.
    EXPECT_EQ (lib.getSceneName (0, 1), normaliseSceneName ("crunchy"));
    // Scene 1 of this preset already has the name, and two scenes of one preset may not share it.
    EXPECT_FALSE (lib.renameScene (0, 2, "crunchy"));
}

TEST_F (LibraryTest, RecentsKeepTheLastThreeAndAnOversizedRecentsFileIsIgnored)
{
    {
        PresetLibrary lib (folder);

        for (auto n : { "A", "B", "C", "D" })
            lib.savePreset (makePreset (n));

        // Four uses in the order A, B, C, D push A out and leave D, C, B.
        for (int i = 0; i < 4; ++i)
            lib.noteUsed (i);

        EXPECT_EQ (lib.getRecents(), juce::StringArray ({ "D", "C", "B" }));
        // This edit saves presets.xml after the last use was noted, so its RECENTS holds D, C, B
        // for the fallback further down. It also makes A the favourite that disappears at the end.
        EXPECT_TRUE (lib.toggleFavourite (0));
    }

    auto recentsFile = folder.getChildFile ("recent_presets.xml");
    auto recents = juce::parseXML (recentsFile);
    ASSERT_NE (recents, nullptr);
    EXPECT_EQ (recents->getNumChildElements(), 3);
    EXPECT_EQ (recents->getFirstChildElement()->getAllSubText(), "D");

    // presets.xml's own RECENTS (written at the last save) is used instead.
    juce::String big ("<RECENTS><NAME>A</NAME>");
    // The XML stays well formed and names A, so a library that read it in spite of its size would
    // report A and fail the check. Only the 70000 spaces make it too large.
    big << juce::String::repeatedString (" ", 70000) << "</RECENTS>";
    recentsFile.replaceWithText (big);

    PresetLibrary back (folder);
    EXPECT_EQ (back.getRecents(), juce::StringArray ({ "D", "C", "B" }));

    // A favourite whose preset went away on disk is dropped at load.
    auto xml = juce::parseXML (file);
    // The first PRESET child is A, the favourite. It is removed behind the library's back, so the
    // reload finds a favourite name without a preset.
    xml->removeChildElement (xml->getChildByName ("PRESET"), true);
    xml->writeTo (file);
    back.reload();
    EXPECT_TRUE (back.getFavourites().isEmpty());
}

// Edits change the lists in memory and then save. When the save fails, presets, groups and
// favourites must all be back as they were, because callers see just the failed result.
TEST_F (LibraryTest, FailedSavesUndoTheEdit)
{
    PresetLibrary lib (folder);
    ASSERT_GE (lib.savePreset (makePreset ("Keep", "Clean", 1)), 0);
    ASSERT_TRUE (lib.toggleFavourite (0));

    // A preset that does not read back fails the save and leaves nothing behind.
    auto broken = makePreset ("Broken");
    // 50 dB is above the reader's limit of 36 dB, so the preset's text would be refused at the
    // next load. The save has to notice this before the file is replaced.
    broken.outputGainDb = 50.0f;
    EXPECT_EQ (lib.savePreset (broken), -1);
    EXPECT_EQ (presetNames (lib), juce::StringArray ({ "Keep" }));

    // A folder in the file's place makes every write fail.
    const auto good = file.loadFileAsString();
    file.deleteFile();
    file.createDirectory();
    // With something inside, the folder cannot be removed by a plain delete, so it keeps blocking
    // the file's path.
    file.getChildFile ("keep").create();

    // Removing a preset also drops its favourite mark, so the undo has to bring back both.
    EXPECT_FALSE (lib.removePreset (0));
    EXPECT_EQ (presetNames (lib), juce::StringArray ({ "Keep" }));
    EXPECT_TRUE (lib.isFavourite (0));
    EXPECT_FALSE (lib.getLastSaveError().isEmpty());

    // A rename carries the favourite along under the new name, so the favourites are checked for
    // the old one too.
    EXPECT_EQ (lib.renamePreset (0, "Other"), -1);
    EXPECT_EQ (lib.getPresetName (0), "Keep");
    EXPECT_EQ (lib.getFavourites(), juce::StringArray ({ "Keep" }));

    EXPECT_FALSE (lib.removeGroup (0));
    EXPECT_EQ (lib.getPresetGroup (0), "Clean");
    EXPECT_EQ (lib.renameGroup (0, "Warm"), -1);
    EXPECT_EQ (lib.getGroups(), juce::StringArray ({ "Clean" }));
    // The move would create the group "Hot" on the way, and that group must go again with the
    // failed save.
    EXPECT_FALSE (lib.movePresetToGroup (0, "Hot"));
    EXPECT_EQ (lib.getGroups(), juce::StringArray ({ "Clean" }));
    // The result tells whether the edit was saved and not what the mark is now: it is false here
    // while the preset is still a favourite.
    EXPECT_FALSE (lib.toggleFavourite (0));
    EXPECT_TRUE (lib.isFavourite (0));
    EXPECT_EQ (lib.savePreset (makePreset ("Keep", "Other", 9)), -1);
    // The refused replacement has seed 9 and so 4.5 dB, while 0.5 dB is the original with seed 1.
    EXPECT_EQ (lib.getPreset (0)->inputGainDb, 0.5f);
    EXPECT_EQ (lib.getGroups(), juce::StringArray ({ "Clean" }));

    // With the good text back in place the next edit goes through, so the earlier failures left
    // the library usable.
    file.deleteRecursively();
    file.replaceWithText (good);
    EXPECT_TRUE (lib.removePreset (0));
}

TEST_F (LibraryTest, SaveGivesUpWhenAnotherProcessHoldsTheLock)
{
    PresetLibrary lib (folder);
    ASSERT_GE (lib.savePreset (makePreset ("Before")), 0);
    const auto before = file.loadFileAsString();

    // The pipe makes the order certain: the parent blocks in read until the child has tried to
    // enter the lock. Without it the save could run first and succeed.
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // The child inherits XDG_CONFIG_HOME, so both processes use the same lock. enter returns
        // an error text, empty on success. The child then sleeps with the lock held, and the 30
        // seconds also end it should the test stop early.
        UserLock held (UserLock::presetLibrary);
        const bool entered = held.enter (1000).isEmpty();
        [[maybe_unused]] auto n = ::write (ready[1], entered ? "1" : "0", 1);
        ::sleep (30);
        ::_exit (0);
    }

    char answer = 0;
    ASSERT_EQ (::read (ready[0], &answer, 1), 1);
    ASSERT_EQ (answer, '1');

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (lib.savePreset (makePreset ("Blocked")), -1);
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    // The save waits about five seconds, with a little room for the timer. The upper bound lies
    // below the child's 30 seconds, so the failure cannot have come after the child let go.
    EXPECT_GE (waited, 4900.0);
    EXPECT_LT (waited, 20000.0);
    EXPECT_FALSE (lib.getLastSaveError().isEmpty());
    EXPECT_EQ (presetNames (lib), juce::StringArray ({ "Before" }));
    EXPECT_EQ (file.loadFileAsString(), before);

    ::kill (child, SIGKILL);
    ::waitpid (child, nullptr, 0);
    ::close (ready[0]);
    ::close (ready[1]);
    // waitpid has returned by now, so the killed child no longer holds the lock, and the preset
    // refused before is accepted.
    EXPECT_GE (lib.savePreset (makePreset ("Blocked")), 0);
}

TEST_F (LibraryTest, MergeKeepsTheOtherSidesPresetsAndNeverRevivesADeletedOne)
{
    PresetLibrary a (folder);
    ASSERT_GE (a.savePreset (makePreset ("Shared")), 0);
    ASSERT_GE (a.savePreset (makePreset ("Doomed")), 0);

    // b loads Shared and Doomed here and keeps both in memory. That makes it the side that could
    // bring Doomed back later.
    PresetLibrary b (folder);
    ASSERT_EQ (b.getNumPresets(), 2);
    ASSERT_GE (b.savePreset (makePreset ("From B", {}, 4)), 0);

    // Rewritten at once: same second, same size would fool a whole-second check.
    ASSERT_TRUE (a.hasChangedOnDisk());
    // This save merges with the file b wrote: it must take over From B, yet leave out Doomed,
    // which the file still contains.
    ASSERT_TRUE (a.removePreset (a.indexOfPreset ("Doomed")));

    PresetLibrary check (folder);
    EXPECT_EQ (presetNames (check), juce::StringArray ({ "Shared", "From B" }));

    // Two sides saving alternately without reloading merge each other's presets.
    ASSERT_GE (b.savePreset (makePreset ("B2")), 0);
    // The save by b just above still had Doomed in memory but not on disk. It has to read that as
    // a removal by the other side and not as a preset of its own to add.
    ASSERT_GE (a.savePreset (makePreset ("A2")), 0);
    ASSERT_GE (b.savePreset (makePreset ("B3")), 0);
    check.reload();
    for (auto n : { "Shared", "From B", "B2", "A2", "B3" })
        EXPECT_TRUE (presetNames (check).contains (n)) << n;
    EXPECT_FALSE (presetNames (check).contains ("Doomed"));
}

TEST_F (LibraryTest, APresetTheOtherSideReplacedIsNotWrittenBackUnlessThisSideChangedIt)
{
    PresetLibrary app (folder);
    ASSERT_GE (app.savePreset (makePreset ("Lead", "Amps", 1)), 0);
    ASSERT_GE (app.savePreset (makePreset ("Rhythm", "Amps", 1)), 0);

    // The plug-in replaces both while the application holds its older copies.
    PresetLibrary fx (folder);
    // Seed 7 stands for the plug-in's copies at 3.5 dB. The application still holds seed 1 at 0.5
    // dB, so the gain shows whose copy survived.
    ASSERT_GE (fx.savePreset (makePreset ("Lead", "Amps", 7)), 0);
    ASSERT_GE (fx.savePreset (makePreset ("Rhythm", "Amps", 7)), 0);

    // The application changes Rhythm only: Lead is the plug-in's on disk and in memory.
    ASSERT_GE (app.savePreset (makePreset ("Rhythm", "Amps", 3)), 0);
    // This second save matters for Lead: the library must not take the copy it merged in for a
    // change of its own.
    ASSERT_GE (app.savePreset (makePreset ("Clean", {}, 2)), 0);

    PresetLibrary check (folder);
    ASSERT_EQ (presetNames (check), juce::StringArray ({ "Lead", "Rhythm", "Clean" }));
    EXPECT_FLOAT_EQ (check.getPreset (check.indexOfPreset ("Lead"))->inputGainDb, 3.5f);
    // Both sides changed Rhythm and the later save wins: seed 3 gives 1.5 dB. Lead, which the
    // application left alone, keeps the plug-in's 3.5 dB.
    EXPECT_FLOAT_EQ (check.getPreset (check.indexOfPreset ("Rhythm"))->inputGainDb, 1.5f);
    EXPECT_FLOAT_EQ (app.getPreset (app.indexOfPreset ("Lead"))->inputGainDb, 3.5f);
    EXPECT_EQ (app.getPreset (app.indexOfPreset ("Lead"))->guitarSlots[0].state, stateBytes (307, 7));

    // A later save of the application keeps the plug-in's Lead too.
    ASSERT_TRUE (app.toggleFavourite (app.indexOfPreset ("Clean")));
    check.reload();
    EXPECT_FLOAT_EQ (check.getPreset (check.indexOfPreset ("Lead"))->inputGainDb, 3.5f);
}

TEST_F (LibraryTest, SameSizeRewriteWithinOneSecondIsSeen)
{
    PresetLibrary a (folder);
    ASSERT_GE (a.savePreset (makePreset ("One")), 0);
    const auto text = file.loadFileAsString();
    // The library's own save must not count as an outside change, so it has to remember the file
    // as it stands after writing.
    ASSERT_FALSE (a.hasChangedOnDisk());

    // Same bytes written in place: only the nanosecond time tells.
    juce::Thread::sleep (5);
    { juce::FileOutputStream out (file); out.setPosition (0); out.writeText (text, false, false, nullptr); }
    // A JUCE output stream starts at the end of an existing file, so the move to position 0 is
    // what makes it overwrite. The equal size shows that nothing was appended and that size cannot
    // reveal the rewrite.
    EXPECT_EQ (file.getSize(), (juce::int64) text.getNumBytesAsUTF8());
    EXPECT_TRUE (a.hasChangedOnDisk());
}

TEST_F (LibraryTest, TwoProcessesSavingAtOnceLoseNothing)
{
    constexpr int rounds = 40;
    PresetLibrary seed (folder);
    // The file exists before the fork, so both processes start from the same empty library.
    ASSERT_TRUE (seed.save());

    const auto child = ::fork();
    ASSERT_GE (child, 0);

    // The child leaves through _exit so that it does not run the test framework's or the fixture's
    // clean-up, which belongs to the parent. Its failures reach the parent as the exit code, since
    // expectations failing in the child would not be counted there.
    if (child == 0)
    {
        int failures = 0;
        {
            PresetLibrary fx (folder);

            for (int i = 0; i < rounds; ++i)
                if (fx.savePreset (makePreset ("FX " + juce::String (i), "Plug-in", i)) < 0)
                    ++failures;
        }
        ::_exit (failures == 0 ? 0 : 1);
    }

    PresetLibrary app (folder);
    int failures = 0;

    for (int i = 0; i < rounds; ++i)
        if (app.savePreset (makePreset ("App " + juce::String (i), {}, i)) < 0)
            ++failures;

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    EXPECT_EQ (failures, 0);

    PresetLibrary check (folder);
    EXPECT_TRUE (check.isWritable());
    // 40 presets from each side make 80. Fewer would mean that one process wrote over a save it
    // had not merged.
    EXPECT_EQ (check.getNumPresets(), 2 * rounds);

    for (int i = 0; i < rounds; ++i)
    {
        EXPECT_GE (check.indexOfPreset ("FX " + juce::String (i)), 0) << i;
        EXPECT_GE (check.indexOfPreset ("App " + juce::String (i)), 0) << i;
    }
}

TEST_F (LibraryTest, TextCacheEncodesOnlyWhatChanged)
{
    PresetLibrary lib (folder, false);
    auto cache = lib.getTextCache();

    for (auto n : { "A", "B", "C" })
        ASSERT_GE (lib.savePreset (makePreset (n)), 0);

    // The three saves have filled the cache by now. Later checks count from this number, so they
    // do not depend on how many encodes those saves took.
    const auto encodes = cache->getNumEncodes();
    EXPECT_TRUE (lib.save());
    EXPECT_EQ (cache->getNumEncodes(), encodes);

    // One changed state: that preset alone.
    auto changed = *lib.getPreset (1);
    // The name stays "B", so the save replaces index 1, and the new state alone makes the cached
    // text out of date.
    changed.guitarSlots.getReference (0).state = stateBytes (64, 99);
    ASSERT_EQ (lib.savePreset (changed), 1);
    EXPECT_EQ (cache->getNumEncodes(), encodes + 1);

    // A rename is a new key; the old entry goes at the save's prune.
    ASSERT_EQ (lib.renamePreset (2, "C2"), 2);
    EXPECT_EQ (cache->getNumEncodes(), encodes + 2);
    EXPECT_EQ (cache->getNumEntries(), 3);

    // A clone shares the cache.
    auto copy = lib.clone();
    EXPECT_EQ (copy->getTextCache(), cache);
    // The clone shares the cached texts but starts its own revision count at 0.
    EXPECT_EQ (copy->getRevision(), 0u);
    EXPECT_TRUE (copy->save());
    EXPECT_EQ (cache->getNumEncodes(), encodes + 2);

    // A preset that does not read back gives no text and is not stored.
    auto broken = makePreset ("Broken");
    // 99 dB is out of range for the reader. The cache is asked directly here, without a save, to
    // show that it checks the text itself.
    broken.inputGainDb = 99.0f;
    EXPECT_TRUE (cache->getText (broken).isEmpty());
    EXPECT_EQ (cache->getNumEntries(), 3);
}

TEST_F (LibraryTest, LoadsInQuickSuccessionRestartThePrefill)
{
    {
        PresetLibrary lib (folder);
        for (int i = 0; i < 20; ++i)
            lib.savePreset (makePreset ("P" + juce::String (i), {}, i));
    }

    // A new library starts with an empty cache, and nothing is saved after this, so the 20 entries
    // can come only from the prefill. The two reloads arrive right behind the first load, and the
    // last one must still run to its end.
    PresetLibrary lib (folder);
    lib.reload();
    lib.reload();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return lib.getTextCache()->getNumEntries() == 20; }, 20000));
}

TEST_F (LibraryTest, ListenersHearEveryChangedContentButNotAFailedSave)
{
    // Records the names at the moment of the call, so the checks can tell that the edit was
    // already in place then and not just afterwards.
    struct Counter : PresetLibrary::Listener
    {
        explicit Counter (PresetLibrary& l) : lib (l) {}
        void presetLibraryChanged() override  { ++told; namesWhenTold = presetNames (lib); }
        PresetLibrary& lib;
        int told = 0;
        juce::StringArray namesWhenTold;
    };

    PresetLibrary lib (folder);
    Counter counter (lib);
    lib.addListener (&counter);

    // Told once an edit is saved, with the edit in place.
    ASSERT_GE (lib.savePreset (makePreset ("Clean")), 0);
    EXPECT_EQ (counter.told, 1);
    EXPECT_EQ (counter.namesWhenTold, juce::StringArray ({ "Clean" }));
    ASSERT_GE (lib.renamePreset (0, "Crunch"), 0);
    EXPECT_EQ (counter.told, 2);
    EXPECT_EQ (counter.namesWhenTold, juce::StringArray ({ "Crunch" }));

    // A save that fails undoes the edit and tells nothing.
    const auto good = file.loadFileAsString();
    // The folder in the file's place makes the save of the rename fail.
    file.deleteFile();
    file.createDirectory();
    EXPECT_EQ (lib.renamePreset (0, "Lead"), -1);
    EXPECT_EQ (counter.told, 2);
    file.deleteRecursively();
    file.replaceWithText (good);

    // A reload and a clone's content taken over are changes too.
    lib.reload();
    // The file holds the same single preset as the memory, so a reload tells the listeners even
    // when the presets come back unchanged.
    EXPECT_EQ (counter.told, 3);
    auto clone = lib.clone();
    ASSERT_GE (clone->savePreset (makePreset ("Lead")), 0);
    EXPECT_EQ (counter.told, 3) << "the clone has listeners of its own";
    // Adopting brings two presets over in one step and is told once, with both in place.
    lib.adoptContentFrom (*clone);
    EXPECT_EQ (counter.told, 4);
    EXPECT_EQ (counter.namesWhenTold, juce::StringArray ({ "Crunch", "Lead" }));

    lib.removeListener (&counter);
    // The edit still works after the listener has left, and the count stays at 4.
    EXPECT_TRUE (lib.removePreset (0));
    EXPECT_EQ (counter.told, 4);
}
