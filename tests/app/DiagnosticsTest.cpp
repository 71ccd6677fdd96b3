// The application log: line format, the ring of the last lines, rotation at
// start, redaction of the home folder, the activity note and the context.

#include "AppTestHome.h"
#include "app/Diagnostics.h"
#include "app/HomeFolderText.h"
#include "app/ProfileStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace testsupport;

namespace
{
    // Each line ends with a line break, so reading the file yields an empty last entry, which is
    // dropped first. For an empty or missing file the index is -1, and StringArray answers that
    // with an empty string.
    juce::String lastLogLine (const juce::File& file)
    {
        juce::StringArray lines;
        file.readLines (lines);
        lines.removeEmptyStrings();
        return lines[lines.size() - 1];
    }
}

TEST (Diagnostics, RingKeepsTheLastFortyLinesCut)
{
    // The ring is shared by the whole process. A hundred lines push out whatever earlier tests
    // logged and leave numbers 61 to 100.
    for (int i = 1; i <= 100; ++i)
        Diagnostics::log ("ring line " + juce::String (i));

    auto lines = Diagnostics::getLastLines();
    ASSERT_EQ (lines.size(), Diagnostics::ringSize);
    EXPECT_TRUE (lines[0].endsWith (" ring line 61")) << lines[0];
    EXPECT_TRUE (lines[39].endsWith (" ring line 100")) << lines[39];
    EXPECT_TRUE (lines[0].matchesWildcard ("*:*:* ring line 61", false)) << lines[0];

    // 239 bytes at most, never inside a character: "é" is two bytes.
    // With "HH:MM:SS " and 229 letters the first "é" would straddle byte 239.
    Diagnostics::log (juce::String::repeatedString ("a", 229) + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 10));
    const auto cut = Diagnostics::getLastLines().strings.getLast();
    // The time and its space take 9 bytes, the letters 229: 238 in all. The next character would
    // need bytes 239 and 240, so it is dropped whole and byte 239 stays unused.
    EXPECT_EQ (cut.getNumBytesAsUTF8(), 238u);
    EXPECT_TRUE (cut.endsWith ("aaa"));
}

TEST (Diagnostics, LogFileRotatesAtEveryStartAndTakesWholeLines)
{
    TempFolder temp;
    const auto logs = temp / "Logs";

    Diagnostics::startIn (logs, temp / "home", "Tonmarr", "1.1.2");
    Diagnostics::log ("first run");
    // Longer than a ring entry may be: the log file has to take the line whole where the ring cuts
    // it.
    const auto longLine = juce::String::repeatedString ("x", 300);
    Diagnostics::log (longLine);
    EXPECT_TRUE (lastLogLine (logs.getChildFile ("tonmarr.log")).endsWith (" " + longLine));
    // Writes "Closed normally" as the last word of this run, which is looked for in the rotated
    // file below.
    Diagnostics::stop();

    // Starting again in the same folder moves the first run's log to tonmarr-previous.log and
    // begins a new one.
    Diagnostics::startIn (logs, temp / "home", "Tonmarr", "1.1.2");
    Diagnostics::log ("second run");

    const auto current = logs.getChildFile ("tonmarr.log").loadFileAsString();
    const auto previous = logs.getChildFile ("tonmarr-previous.log").loadFileAsString();
    EXPECT_TRUE (previous.contains ("first run"));
    EXPECT_TRUE (previous.contains ("Closed normally"));
    EXPECT_FALSE (current.contains ("first run"));
    EXPECT_TRUE (current.contains ("Started Tonmarr 1.1.2"));

    // Lines in the file carry the date as well as the time, while those in the ring have only the
    // time.
    const auto line = lastLogLine (logs.getChildFile ("tonmarr.log"));
    EXPECT_TRUE (line.matchesWildcard ("*-*-* *:*:* second run", false)) << line;
    EXPECT_TRUE (current.contains ("second run\r\n"));

    // After stop lines reach only the ring.
    Diagnostics::stop();
    Diagnostics::log ("after stop");
    // JUCE's own logger must be detached by stop as well, or its lines would still reach the
    // closed log.
    juce::Logger::writeToLog ("juce after stop");
    EXPECT_FALSE (logs.getChildFile ("tonmarr.log").loadFileAsString().contains ("after stop"));
    EXPECT_TRUE (Diagnostics::getLastLines().strings.getLast().endsWith ("after stop"));
}

TEST (Diagnostics, ALogsFolderThatTakesNoFilesFallsBackAndSaysWhy)
{
    TempFolder temp;
    ASSERT_TRUE ((temp / "data").replaceWithText ("a file where the data root's folder would be"));
    // Its parent is a file, so this folder cannot be created by anyone, not even by root.
    const auto blocked = temp / "data/Logs";
    ::setenv ("XDG_STATE_HOME", (temp / "state").getFullPathName().toRawUTF8(), 1);

    Diagnostics::startIn (blocked, temp / "home", "Tonmarr", "1.1.2");
    Diagnostics::log ("kept somewhere");
    // The fallback lies under XDG_STATE_HOME, which was set above to a folder of this test and is
    // removed again at the end.
    const auto fallback = temp / "state/Tonmarr/Logs";
    EXPECT_EQ (Diagnostics::getLogsFolder(), fallback);
    EXPECT_EQ (Diagnostics::getLogFile(), fallback.getChildFile ("tonmarr.log"));
    const auto text = fallback.getChildFile ("tonmarr.log").loadFileAsString();
    EXPECT_TRUE (text.contains ("kept somewhere"));
    // The text is checked up to the colon and again after the bracket; the system's own reason in
    // between is left open.
    EXPECT_TRUE (text.contains ("The log cannot be written in " + blocked.getFullPathName() + " (Could not create the folder "
                                + blocked.getFullPathName() + ": ")) << text;
    EXPECT_TRUE (text.contains ("); it is written in " + fallback.getFullPathName() + " instead")) << text;
    Diagnostics::stop();
    ::unsetenv ("XDG_STATE_HOME");
}

TEST (Diagnostics, AWriteProblemNamesTheFolderAndTheReason)
{
    TempFolder temp;
    // The check has side effects: it creates the missing folder and tries a file in it. The folder
    // stays, the trial file does not.
    EXPECT_EQ (ProfileStore::findWriteProblem (temp / "fresh"), "");
    EXPECT_TRUE ((temp / "fresh").isDirectory());
    EXPECT_TRUE ((temp / "fresh").findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());

    ASSERT_TRUE ((temp / "file").replaceWithText ("x"));
    EXPECT_TRUE (ProfileStore::findWriteProblem (temp / "file/Default")
                     .startsWith ("Could not create the folder " + (temp / "file/Default").getFullPathName() + ": "));

    // A folder that refuses new files even to root.
    if (juce::File ("/sys").isDirectory())
        EXPECT_EQ (ProfileStore::findWriteProblem (juce::File ("/sys")), "Could not write in the folder /sys: Permission denied");
}

TEST (Diagnostics, JuceLoggerOutputLandsInTheLog)
{
    TempFolder temp;
    // Starting also routes the JUCE logger into this log, so messages written through JUCE end up
    // beside the program's own.
    Diagnostics::startIn (temp / "Logs", temp / "home", "Tonmarr", "1.1.2");
    juce::Logger::writeToLog ("from the JUCE logger");
    EXPECT_TRUE (lastLogLine (temp / "Logs/tonmarr.log").endsWith (" from the JUCE logger"));
    Diagnostics::stop();
}

TEST (Diagnostics, ReplacesOnlyTheWholeHomeFolder)
{
    struct Case { const char* home; const char* text; const char* expected; };
    // The home folder is replaced only where its name ends: at a slash, a quote or the end of the
    // text. So "/home/anna" keeps its full form under the home "/home/ann". A slash at the end of
    // the home folder makes no difference. "/" and an empty home replace nothing, as otherwise
    // "/usr/lib/x.so" would lose its start.
    const Case cases[] = {
        { "/home/ann", "/home/ann/Music/a.wav", "~/Music/a.wav" },
        { "/home/ann/", "open /home/ann/x and /home/ann", "open ~/x and ~" },
        { "/home/ann", "/home/anna/Music", "/home/anna/Music" },
        { "/home/ann", "\"/home/ann\" 'x'", "\"~\" 'x'" },
        { "/home/ann", "/HOME/ANN/Music", "/HOME/ANN/Music" },   // Linux paths are case-sensitive
        { "/", "/usr/lib/x.so", "/usr/lib/x.so" },
        { "", "/home/ann/x", "/home/ann/x" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (replaceHomeFolder (c.text, c.home), juce::String (c.expected)) << c.home << " | " << c.text;
}

TEST (Diagnostics, LogLinesHideTheHomeFolder)
{
    TempFolder temp;
    const auto home = temp / "home";
    Diagnostics::startIn (temp / "Logs", home, "Tonmarr", "1.1.2");
    Diagnostics::log ("Loaded " + home.getChildFile ("Music/song.wav").getFullPathName());
    EXPECT_TRUE (lastLogLine (temp / "Logs/tonmarr.log").endsWith (" Loaded ~/Music/song.wav"));
    // The ring must hide the folder too, not just the file, since its lines are handed out by
    // getLastLines.
    EXPECT_TRUE (Diagnostics::getLastLines().strings.getLast().endsWith (" Loaded ~/Music/song.wav"));
    Diagnostics::stop();
}

TEST (Diagnostics, ActivityAndContext)
{
    Diagnostics::setActivity ("Loading plugin Amp (VST3)");
    EXPECT_EQ (Diagnostics::getActivity(), "Loading plugin Amp (VST3)");
    Diagnostics::setActivity (juce::String::repeatedString ("z", 600));
    // The note has a fixed limit: of the 600 letters 511 remain.
    EXPECT_EQ (Diagnostics::getActivity().length(), 511);
    Diagnostics::clearCrashBreadcrumb();
    EXPECT_TRUE (Diagnostics::getActivity().isEmpty());

    // Context outlives a single test. An empty text removes the system section that an earlier
    // start may have filled in, and a section without text gets no heading.
    Diagnostics::setContext (Diagnostics::systemSection, "");
    Diagnostics::setContext (Diagnostics::audioSection, "  Device: Dummy  ");
    // 4 is not one of the sections, and the call is ignored without an error.
    Diagnostics::setContext (4, "ignored");
    EXPECT_EQ (Diagnostics::getContextText(), "== AUDIO ==\r\nDevice: Dummy\r\n\r\n");

    // Set after the audio section but printed before it: the order of the sections is fixed and
    // does not follow the calls.
    Diagnostics::setContext (Diagnostics::sessionSection, "Preset: Clean");
    EXPECT_EQ (Diagnostics::getContextText(),
               "== SESSION ==\r\nPreset: Clean\r\n\r\n== AUDIO ==\r\nDevice: Dummy\r\n\r\n");
}

TEST (Diagnostics, StartBuildsTheSystemSection)
{
    TempFolder temp;
    Diagnostics::startIn (temp / "Logs", temp / "home", "Tonmarr", "1.1.2");
    const auto context = Diagnostics::getContextText();
    EXPECT_TRUE (context.startsWith ("== SYSTEM ==\r\nApp: Tonmarr 1.1.2 (Release build)\r\nExecutable: ")) << context;
    EXPECT_TRUE (context.contains ("\r\nOS: Linux"));
    EXPECT_TRUE (context.contains ("\r\nMemory: "));
    // Starting also creates this folder, beside the logs folder and not inside it.
    EXPECT_TRUE ((temp / "Crash Reports").isDirectory());
    Diagnostics::stop();
}

TEST (Diagnostics, ReadsTheLastThreeHundredLinesOfALog)
{
    TempFolder temp;
    juce::String text;
    for (int i = 1; i <= 500; ++i)
        text << "line " << i << "\r\n";
    (temp / "big.log").replaceWithText (text);

    const auto tail = Diagnostics::readLogTail (temp / "big.log");
    juce::StringArray lines;
    lines.addLines (tail);
    ASSERT_EQ (lines.size(), 300);
    // Of 500 lines the last 300 are numbers 201 to 500, in their original order.
    EXPECT_EQ (lines[0], "line 201");
    EXPECT_EQ (lines[299], "line 500");
    EXPECT_TRUE (Diagnostics::readLogTail (temp / "missing.log").isEmpty());
}
