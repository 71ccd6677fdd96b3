// Where Tonmarr FX finds the application's files, and its own log.

#include "FxTestKit.h"
#include "fxplugin/FxLog.h"
#include "fxplugin/FxPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fxtest;

// Checks how the effect finds the application's profile, files and executable through small text
// files, and how it writes and rotates its log. Each test works in a temporary profile, and the
// path tests rewrite one marker file per table row and ask again at once, so an answer remembered
// from the row before would fail. The rotation test depends on whether a process has written to
// the log before, so it runs the one-line FxChild test in a second process.
TEST (FxPaths, UsesTheActiveProfileOnlyWhenItsNameAndFolderAreUsable)
{
    FxProfile p;
    const auto profiles = p.dataRoot().getChildFile ("Profiles");
    profiles.getChildFile ("Gigs").createDirectory();
    // This folder really exists, so the "a/b" row must fall back because of the separator in the
    // name and not because the folder is missing.
    profiles.getChildFile ("a").getChildFile ("b").createDirectory();

    struct Case { juce::String text; const char* expected; };
    const Case cases[] = {
        { "Gigs", "Gigs" },
        { "  Gigs \n", "Gigs" },
        { "", "Default" },
        { "..", "Default" },
        { ".", "Default" },
        { "a/b", "Default" },
        { "x:y", "Default" },
        { "Missing", "Default" },
        { juce::String::repeatedString ("G", 5000), "Default" },   // not a marker file
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (p.dataRoot().getChildFile ("active_profile.txt").replaceWithText (c.text));
        // Surrounding blanks and line ends do not count, so "  Gigs \n" still selects "Gigs". The
        // failure message cuts the name, since one of the rows is 5000 characters long.
        EXPECT_EQ (FxPaths::getActiveProfileFolder(), profiles.getChildFile (c.expected)) << c.text.substring (0, 20);
    }

    // The last row was refused, so the default profile is active here and the file paths must lie
    // in its folder.
    EXPECT_EQ (FxPaths::getPresetLibraryFile(), profiles.getChildFile ("Default/presets.xml"));
    EXPECT_EQ (FxPaths::getPluginListFile(), profiles.getChildFile ("Default/plugin_list.xml"));
    EXPECT_EQ (FxPaths::getLogFile(), p.log());
}

TEST (FxPaths, FindsTheApplicationOnlyAsAnExecutableOfItsName)
{
    FxProfile p;
    const auto bin = p.temp / "bin";

    // Creates the file and returns its full path, so building the table below also puts the files
    // on disk before the loop starts.
    const auto makeFile = [&] (const char* path, bool executable)
    {
        const auto f = bin.getChildFile (path);
        f.getParentDirectory().createDirectory();
        // Only the name and the execute permission matter here, as the script is not started.
        f.replaceWithText ("#!/bin/sh\n");
        ::chmod (f.getFullPathName().toRawUTF8(), executable ? 0755 : 0644);
        return f.getFullPathName();
    };

    // A folder with the right name at an absolute path: a matching name alone must not be enough.
    bin.getChildFile ("dir/Tonmarr").createDirectory();

    struct Case { juce::String location; bool found; };
    // Upper and lower case of the name are both accepted, but an extension, a relative path, a
    // missing execute permission or a missing file is refused.
    const Case cases[] = {
        { makeFile ("Tonmarr", true), true },
        { makeFile ("lower/tonmarr", true), true },
        { makeFile ("tonmarr.bat", true), false },
        { makeFile ("Other", true), false },
        { makeFile ("plain/Tonmarr", false), false },
        { "bin/Tonmarr", false },
        { bin.getChildFile ("dir/Tonmarr").getFullPathName(), false },
        { bin.getChildFile ("gone/Tonmarr").getFullPathName(), false },
    };

    for (const auto& c : cases)
    {
        // The added line end must be trimmed from the recorded path, or even the good rows would
        // name a file that does not exist.
        ASSERT_TRUE (p.dataRoot().getChildFile ("app_location.txt").replaceWithText (c.location + "\n"));
        const auto found = FxPaths::findApplicationExecutable();
        // A default-constructed File stands for "not found".
        EXPECT_EQ (found != juce::File(), c.found) << c.location;

        if (c.found)
            EXPECT_EQ (found.getFullPathName(), c.location);
    }
}

TEST (FxLog, WritesTimedLinesWithTheHomeFolderHidden)
{
    FxProfile p;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    writeFxLog ("opened " + home + "/presets.xml");
    writeFxLog ("second");

    const auto text = p.log().loadFileAsString();
    const auto lines = juce::StringArray::fromTokens (text, "\n", "");
    ASSERT_GE (lines.size(), 2);
    // The two blanks in front belong to the gap after the time, so this also shows that the
    // message starts right behind it.
    EXPECT_TRUE (text.contains ("  opened ~/presets.xml\r\n")) << text;
    EXPECT_FALSE (text.contains (home));
    EXPECT_TRUE (text.endsWith ("  second\r\n"));

    // "YYYY-MM-DD HH:MM:SS  message"
    const auto first = lines[0];
    EXPECT_EQ (first[4], '-');
    EXPECT_EQ (first[13], ':');
    // The date and time take 19 characters, 0 to 18, so the gap before the message is at 19 and
    // 20.
    EXPECT_EQ (first.substring (19, 21), "  ");
}

// The first line a process writes.
TEST_F (FxChild, WritesOneLogLine)
{
    // The rotation test below starts this through runChild(), which makes it the first write of a
    // new process.
    writeFxLog ("a new process");
}

TEST (FxLog, RotatesAtTheFirstWriteOfAProcessAndWhenItGrowsTooLarge)
{
    FxProfile p;
    p.log().getParentDirectory().createDirectory();
    const auto previous = p.log().getSiblingFile ("tonmarrfx-previous.log");
    // At 2 MiB the log is large enough to be rotated by a process's first write, yet below the 8
    // MiB at which any write rotates it.
    const juce::String big = juce::String::repeatedString ("x", 2 * 1048576);

    // This process has written before, so a large log stays.
    writeFxLog ("warm-up");
    ASSERT_TRUE (p.log().replaceWithText (big));
    writeFxLog ("still here");
    EXPECT_FALSE (previous.exists());
    EXPECT_TRUE (p.log().loadFileAsString().endsWith ("  still here\r\n"));

    // A new process starts a fresh log and keeps the old one once.
    ASSERT_TRUE (previous.replaceWithText ("older"));
    ASSERT_TRUE (p.log().replaceWithText (big));
    runChild ("FxChild.WritesOneLogLine");
    // The text is plain ASCII, so its length in characters equals the file size in bytes.
    EXPECT_EQ (previous.getSize(), (juce::int64) big.length());
    EXPECT_TRUE (p.log().loadFileAsString().endsWith ("  a new process\r\n"));
    EXPECT_LT (p.log().getSize(), 200);

    // Past 8 MiB even a long-running process rotates.
    ASSERT_TRUE (p.log().replaceWithText (juce::String::repeatedString ("y", 9 * 1048576)));
    writeFxLog ("after the limit");
    // The copy kept from the child's run had 2 MiB, so 9 MiB here shows that it was replaced a
    // second time.
    EXPECT_EQ (previous.getSize(), (juce::int64) 9 * 1048576);
    EXPECT_LT (p.log().getSize(), 200);
}
