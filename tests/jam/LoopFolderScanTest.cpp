// The LOOPS tree's folder listings on real folders: what is shown, in which
// order, the jams in place of the sessions folder, searches, and the bounds
// of the walks (symbolic-link cycles, depth, entries).

#include "jam/LoopFolderScan.h"
#include "support/TestSupport.h"
#include "JamTestFolders.h"
#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::TempFolder;
using namespace LoopFolderScan;

namespace
{
// Makes the parent folders first, then a file holding one letter. That is no real audio, so the
// listings below rest on names and folders alone. An ASSERT here leaves this helper but not the
// calling test, which goes on.
void touch (const juce::File& file)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("x"));
}

// Flattens a listing to strings, so that one comparison checks labels, kinds and order together.
// Folders stand in square brackets, and a display name, when there is one, wins over the file
// name.
juce::StringArray names (const std::vector<Entry>& entries)
{
    juce::StringArray out;
    for (const auto& e : entries)
        out.add ((e.folder ? "[" : "") + (e.displayName.isNotEmpty() ? e.displayName : e.file.getFileName()) + (e.folder ? "]" : ""));
    return out;
}

std::vector<Entry> list (const juce::File& folder, const juce::String& search = {})
{
    Request r;
    r.folder = folder;
    r.search = search;
    return listLoopFolder (r);
}
}

TEST (LoopFolderScan, FoldersWithAudioFirstThenAudioFilesInNaturalOrder)
{
    TempFolder temp;
    touch (temp / "loop10.wav");
    touch (temp / "Loop2.FLAC");
    touch (temp / "notes.txt");
    touch (temp / "b-folder" / "deep" / "deeper" / "x.mp3");
    touch (temp / "A-folder" / "readme.txt");
    touch (temp / ".hidden" / "y.wav");
    touch (temp / "Hidden only" / ".git" / "z.wav");
    ASSERT_TRUE ((temp / "empty").createDirectory());

    // b-folder counts because of an mp3 two folders further down. A-folder has just a text file,
    // "Hidden only" keeps its audio under a dot folder, and .hidden is itself a dot folder, so
    // none of them shows. Natural order puts 2 before 10.
    EXPECT_EQ (names (list (temp.get())), juce::StringArray ({ "[b-folder]", "Loop2.FLAC", "loop10.wav" }));
    // Neither file exists: the answer comes from the extension, in either case.
    EXPECT_TRUE (isAudioFile (temp / "a.AIFF"));
    EXPECT_FALSE (isAudioFile (temp / "a.m4a"));
}

TEST (LoopFolderScan, ASearchKeepsFoldersWithMatchingFilesBelow)
{
    TempFolder temp;
    touch (temp / "drums" / "funky groove.wav");
    touch (temp / "bass" / "line.wav");
    touch (temp / "Groove one.ogg");
    touch (temp / "other.wav");

    // drums stays for "funky groove.wav" below it, though its own name does not match, and bass
    // goes because line.wav does not. The case of the search word makes no difference.
    EXPECT_EQ (names (list (temp.get(), "GROOVE")), juce::StringArray ({ "[drums]", "Groove one.ogg" }));
}

TEST (LoopFolderScan, JamsStandInPlaceOfTheSessionsFolder)
{
    TempFolder temp;
    const auto media = temp / "Media";
    const auto root = media / "Jams" / "Sessions";
    touch (root / "j1" / "A.wav");
    touch (root / "j1" / "B.wav");
    touch (root / "j2" / "A.wav");
    ASSERT_TRUE ((root / "j3").createDirectory());
    touch (media / "Jams" / "Exports" / "mix.wav");
    touch (temp / "outside" / "A.wav");

    Request r;
    r.jamsRoot = root;
    auto jamOf = [] (const char* name, const juce::File& folder, const juce::StringArray& parts)
    {
        Jam j;
        j.name = name;
        j.folder = folder;
        j.partNames = parts;
        return j;
    };
    // Jam 10 is given before jam 9, so the order expected below has to come from sorting. The
    // folder of "no audio" is empty and that of "elsewhere" lies outside the jams root; neither
    // may be listed.
    r.jams = { jamOf ("jam 10", root / "j2", juce::StringArray ("", "")),
               jamOf ("jam 9", root / "j1", juce::StringArray ("Verse", "Chorus")),
               jamOf ("no audio", root / "j3", {}),
               jamOf ("elsewhere", temp / "outside", {}) };

    // Inside Jams the sessions folder itself gives way to the jams.
    r.folder = media / "Jams";
    EXPECT_EQ (names (listLoopFolder (r)), juce::StringArray ({ "[Exports]", "[jam 9]", "[jam 10]" }));

    // A jam shows its recordings by part name, or by file name with fewer than two names.
    const auto jams = listJams (r);
    // An entry for a jam carries what a request for the jam's own listing needs: folder, display
    // name and part names. After sorting, jams[0] is jam 9.
    Request jam;
    jam.folder = jams[0].file;
    jam.displayName = jams[0].displayName;
    jam.partNames = jams[0].partNames;
    EXPECT_EQ (names (listLoopFolder (jam)), juce::StringArray ({ "Verse", "Chorus" }));
    jam.partNames = {};
    EXPECT_EQ (names (listLoopFolder (jam)), juce::StringArray ({ "A.wav", "B.wav" }));

    // Searching a part name finds the jam from the media folder down.
    r.search = "chorus";
    r.folder = media;
    // No file is called "chorus", so Jams can match only through the part names of jam 9. The
    // request still carries the jams and their root from above.
    EXPECT_EQ (names (listLoopFolder (r)), juce::StringArray ({ "[Jams]" }));
    r.folder = media / "Jams";
    EXPECT_EQ (names (listLoopFolder (r)), juce::StringArray ({ "[jam 9]" }));
}

TEST (LoopFolderScan, WalksAreBoundedAndFollowNoLinks)
{
    TempFolder temp;
    // A link back to the top (a cycle) and a link to a folder full of audio.
    ASSERT_TRUE ((temp / "loop" / "inner").createDirectory());
    // The first argument is the link's target, the second the path of the link itself.
    ASSERT_EQ (symlink (temp.get().getFullPathName().toRawUTF8(), (temp / "loop" / "inner" / "back").getFullPathName().toRawUTF8()), 0);
    touch (temp / "elsewhere" / "real.wav");
    ASSERT_TRUE ((temp / "linked").createDirectory());
    ASSERT_EQ (symlink ((temp / "elsewhere").getFullPathName().toRawUTF8(), (temp / "linked" / "to").getFullPathName().toRawUTF8()), 0);

    const Limits limits;
    // Following the link would lead to the top folder and so to elsewhere/real.wav, which would
    // turn this answer to true.
    EXPECT_FALSE (holdsAudio (temp / "loop", {}, limits));
    EXPECT_FALSE (holdsAudio (temp / "linked", {}, limits));
    EXPECT_EQ (names (list (temp.get())), juce::StringArray ({ "[elsewhere]" }));

    // Past a bound the folder counts as holding audio: opening it tells more.
    auto deep = temp / "deep";
    for (int i = 0; i < 5; ++i)
        deep = deep.getChildFile ("d" + juce::String (i));
    ASSERT_TRUE (deep.createDirectory());
    EXPECT_FALSE (holdsAudio (temp / "deep", {}, limits));
    // Five nested folders lie below "deep", more than the three levels allowed here, so the walk
    // stops early and answers true. The default limits reach the end and find nothing.
    EXPECT_TRUE (holdsAudio (temp / "deep", {}, Limits { 3, 1000 }));

    for (int i = 0; i < 30; ++i)
        touch (temp / "many" / ("f" + juce::String (i) + ".txt"));
    EXPECT_FALSE (holdsAudio (temp / "many", {}, limits));
    // The 30 text files exceed the bound of 10 entries. Under the default limits the same folder
    // is walked to its end and holds no audio.
    EXPECT_TRUE (holdsAudio (temp / "many", {}, Limits { 12, 10 }));
}

TEST (LoopFolderScan, TheScannerAnswersOnTheMessageThreadAndDropsCancelledAnswers)
{
    TempFolder temp;
    touch (temp / "a.wav");
    LoopFolderScanner scanner;
    Request r;
    r.folder = temp.get();

    std::vector<Entry> first;
    bool dropped = true;
    // The message loop is not pumped between this request and cancelAll, so no answer can arrive
    // on the message thread before the cancel.
    scanner.list (r, [&] (std::vector<Entry> e) { dropped = false; });
    scanner.cancelAll();
    // A request made after cancelAll must still be answered.
    scanner.list (r, [&] (std::vector<Entry> e)
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        first = std::move (e);
    });

    // The callbacks write to locals of this test, so it waits until the scanner is idle before it
    // reads them or returns.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return scanner.isIdle(); }, 30000));
    EXPECT_TRUE (dropped);
    EXPECT_EQ (names (first), juce::StringArray ({ "a.wav" }));
}
