/*
 * Checks how outside names become paths without leaving their folder. A single name is either
 * accepted as a direct child or refused with an error, a relative path is judged part by part, and
 * a cleaned name must pass the same check that refuses raw ones. Further tests cover symbolic
 * links, which only show on a real disk, and names from a folder listing, which are carried over
 * unchanged even where a typed name would be refused. Each test works in its own temporary folder.
 */
#include "platform/ChildPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST (ChildPathTest, HostileNamesAreRefusedAndOrdinaryOnesStayInTheirFolder)
{
    TempFolder temp;
    const auto folder = temp / "Recordings";

    struct Case { juce::String name; bool accepted; };
    // A tilde is refused only at the start, so a~b passes, and three dots are an ordinary name
    // while one or two are not. The last two rows are a control character inside a name and a name
    // of 300 characters.
    const Case cases[] = {
        { "take 1.wav", true },       { "Ünïcödé 曲.wav", true },  { "...", true },
        { ".hidden", true },          { "a~b", true },              { "TAKE 1.WAV", true },
        { "", false },                { ".", false },               { "..", false },
        { "~", false },               { "~/x", false },             { "~root/x", false },
        { "~mix", false },            { "../x", false },            { "a/b", false },
        { "a\\b", false },            { "/etc/passwd", false },     { "new\nline", false },
        { juce::String ("nul") + juce::String::charToString (1) + "x", false },
        { juce::String::repeatedString ("x", 300), false },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto child = ChildPath::make (folder, c.name, &error);
        // Result and error must agree: an accepted name gives a file and no error, a refused one
        // an empty File and a reason.
        EXPECT_EQ (child != juce::File(), c.accepted) << c.name;
        EXPECT_EQ (error.isEmpty(), c.accepted) << c.name;
        if (c.accepted)
            EXPECT_EQ (child.getParentDirectory(), folder) << c.name;
    }
}

TEST (ChildPathTest, RelativePathsStayBelowTheirFolder)
{
    TempFolder temp;
    const auto folder = temp / "staging";

    EXPECT_EQ (ChildPath::makeRelative (folder, "Loops/Jam 1/A.wav"), folder.getChildFile ("Loops/Jam 1/A.wav"));
    // A trailing slash is dropped, so a folder entry maps to the folder itself.
    EXPECT_EQ (ChildPath::makeRelative (folder, "Loops/"), folder.getChildFile ("Loops"));

    // Every part of the path is checked, not just the first: a/~root/x fails on its second part
    // and a//b on its empty one.
    for (auto bad : { "", "/abs", "~/x", "a/~root/x", "a/../../x", "a//b", "./a", "a\\..\\b" })
    {
        juce::String error;
        EXPECT_EQ (ChildPath::makeRelative (folder, bad, &error), juce::File()) << bad;
        EXPECT_TRUE (error.isNotEmpty()) << bad;
    }
}

TEST (ChildPathTest, CleanedNamesAreAlwaysAccepted)
{
    // The last name is 400 bytes in UTF-8, because each é takes two, so cleaning must shorten by
    // bytes and not by characters.
    const juce::String names[] = { "~/x", "~root", "../x", "a/b\\c", "..", "", " ~ ", "new\nline",
                                   juce::String::repeatedString ("é", 200) };
    for (const auto& name : names)
    {
        const auto cleaned = ChildPath::cleanName (name, "Untitled");
        EXPECT_TRUE (ChildPath::checkName (cleaned).isEmpty()) << name << " -> " << cleaned;
    }

    EXPECT_EQ (ChildPath::cleanName ("AC/DC", "x"), "AC_DC");
    EXPECT_EQ (ChildPath::cleanName ("~mix", "x"), "mix");
    EXPECT_EQ (ChildPath::cleanName ("..", "Untitled"), "Untitled");
}

TEST (ChildPathTest, LinksThatLeaveTheFolderAreSeen)
{
    TempFolder temp;
    const auto root = temp / "root";
    const auto outside = temp / "outside";
    ASSERT_TRUE (root.getChildFile ("inside").createDirectory().wasOk());
    ASSERT_TRUE (outside.createDirectory().wasOk());
    // The link sits at root/link and points to the outside folder.
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("link"), false));

    // new.wav does not exist in either case, so the answer has to come from the folders above it.
    // By its text alone, link/new.wav would also seem to lie below root.
    EXPECT_TRUE (ChildPath::liesWithin (root.getChildFile ("inside/new.wav"), root));
    EXPECT_FALSE (ChildPath::liesWithin (root.getChildFile ("link/new.wav"), root));
    EXPECT_FALSE (ChildPath::liesWithin (outside, root));
}

TEST (ChildPathTest, ListedNamesAndPlacesAreTakenLiterally)
{
    TempFolder temp;
    const auto from = temp / "old", to = temp / "new";

    // Names a folder listing can give, "~" ones included, stay names.
    for (auto* name : { "~", "~x.wav", "~root", "take 1.wav", "new\nline" })
    {
        // Built by joining strings because getChildFile takes a name that starts with a tilde for
        // an absolute path and would leave the folder.
        const auto item = juce::File (from.getFullPathName() + "/" + name);
        EXPECT_EQ (ChildPath::sameName (to, item).getParentDirectory(), to) << name;
        EXPECT_EQ (ChildPath::sameName (to, item).getFileName(), juce::String (name)) << name;
    }

    const juce::File deep (from.getFullPathName() + "/Loops/~lib/~x.wav");
    EXPECT_EQ (ChildPath::samePlace (deep, from, to).getFullPathName(), to.getFullPathName() + "/Loops/~lib/~x.wav");
    // A place outside the old folder, or the old folder itself, has no counterpart and gives an
    // empty File.
    EXPECT_EQ (ChildPath::samePlace (temp / "elsewhere/x.wav", from, to), juce::File());
    EXPECT_EQ (ChildPath::samePlace (from, from, to), juce::File());
}

TEST (ChildPathTest, CleaningLeavesRoomAndMayGiveNoName)
{
    // An empty fallback: nothing left means no name (a song with no folder).
    EXPECT_EQ (ChildPath::cleanName ("~", {}), juce::String());
    EXPECT_EQ (ChildPath::cleanName (" . ", {}), juce::String());
    EXPECT_EQ (ChildPath::cleanName ("Blue Moon", {}), "Blue Moon");

    // The limit counts bytes: 100 bytes hold 50 two-byte letters, and none is cut in half.
    const auto cleaned = ChildPath::cleanName (juce::String::repeatedString ("é", 200), "x", '_', 100);
    EXPECT_LE ((int) cleaned.getNumBytesAsUTF8(), 100);
    EXPECT_EQ (cleaned, juce::String::repeatedString ("é", 50));
}
