/*
 * Drives the calls that hand links, mails, files and folders to the desktop's opener programs,
 * with stubs standing in for them, and checks what arrives there. A start reports twice: the
 * returned string is non-empty when nothing was started, and the completion later carries how the
 * opener ended, empty for success. That completion arrives through the message loop, so a test has
 * to pump after starting one. Environment changes last for the scope of their guard object, hence
 * the inner blocks around single cases.
 */
#include "platform/Launcher.h"
#include "support/StubOpeners.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ScopedEnv;
using testsupport::StubOpeners;
using testsupport::TempFolder;

namespace
{
    // Builds the record expected from a stub: program name, argument count, argument. The fixed
    // "1" catches a text that was split on its way, since a link broken at its spaces would come
    // with a higher count.
    juce::StringArray oneArgument (const juce::String& program, const juce::String& argument)
    {
        juce::StringArray expected;
        expected.add (program);
        expected.add ("1");
        expected.add (argument);
        return expected;
    }

    // Runs an opening call and waits for its completion.
    juce::String openAndWait (const std::function<juce::String (Launcher::Completion)>& open)
    {
        bool finished = false;
        juce::String outcome;
        const auto started = open ([&] (const juce::String& error)
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            outcome = error;
            finished = true;
        });

        // A refused start brings no completion to wait for. The prefix tells this failure apart
        // from one reported later by the opener, as both are non-empty strings.
        if (started.isNotEmpty())
            return "not started: " + started;

        // Pumping lets the completion run, because it is expected on the message thread, which is
        // busy here. The 20000 ms only bound a hang.
        if (! testsupport::pumpUntil ([&] { return finished; }, 20000))
            return "no completion";

        return outcome;
    }
}

TEST (LauncherTest, TextReachesTheOpenerUnchangedAsOneArgument)
{
    StubOpeners stubs;
    TempFolder files;
    const auto marker = files / "ran";

    // Command substitution in both spellings, two kinds of quotes, a semicolon, a variable and a
    // pipe. Both touch commands aim at marker, so a shell anywhere on the way would leave that
    // file behind.
    const auto link = "https://example.com/a?q=$(touch " + marker.getFullPathName() + ")&b='x'\"y\"`touch "
                    + marker.getFullPathName() + "`;echo $HOME | cat";
    ASSERT_EQ (openAndWait ([&] (auto done) { return Launcher::openLink (link, done); }), "");
    EXPECT_EQ (stubs.recorded(), oneArgument ("xdg-open", link));
    EXPECT_FALSE (marker.exists()) << "no shell ran the text";

    const auto mail = juce::String ("mailto:ann@example.com?subject=Tonmarr crash&body=see \"log\"");
    ASSERT_EQ (openAndWait ([&] (auto done) { return Launcher::openMail (mail, done); }), "");
    EXPECT_EQ (stubs.recorded(), oneArgument ("xdg-email", mail));

    // The file has to exist, since a missing one is refused before any opener starts; create()
    // also makes the Riffs folder.
    const auto file = files / "Riffs/my riff $(x).wav";
    file.create();
    ASSERT_EQ (openAndWait ([&] (auto done) { return Launcher::openFile (file, done); }), "");
    EXPECT_EQ (stubs.recorded(), oneArgument ("xdg-open", file.getFullPathName()));

    // Revealing is expected to open the containing folder and not the file itself, so the argument
    // here is the path of Riffs.
    ASSERT_EQ (openAndWait ([&] (auto done) { return Launcher::reveal (file, done); }), "");
    EXPECT_EQ (stubs.recorded(), oneArgument ("xdg-open", file.getParentDirectory().getFullPathName()));

    ASSERT_EQ (openAndWait ([&] (auto done) { return Launcher::openFolder (files.get(), done); }), "");
    EXPECT_EQ (stubs.recorded(), oneArgument ("xdg-open", files.get().getFullPathName()));
}

TEST (LauncherTest, AFailingOrMissingOpenerIsReported)
{
    StubOpeners stubs;

    {
        // The stub starts and then ends with code 4, so this failure comes through the completion.
        // The message must name both the link and the code.
        ScopedEnv failing ("STUB_EXIT", "4");
        const auto error = openAndWait ([] (auto done) { return Launcher::openLink ("https://example.com", done); });
        EXPECT_TRUE (error.contains ("https://example.com") && error.contains ("4")) << error;
    }

    {
        // With no opener to be found on PATH the failure is known at once and comes back from the
        // call itself, so nothing is pumped here.
        ScopedEnv noOpeners ("PATH", (stubs.temp / "nothing-here").getFullPathName());
        const auto error = Launcher::openLink ("https://example.com");
        EXPECT_TRUE (error.contains ("xdg-open")) << error;
    }
}

TEST (LauncherTest, ASettledOpenAnswersOnceWithHowTheOpenerEnded)
{
    StubOpeners stubs;

    // Each case answers once: the opener's failure, its good end, a refusal
    // before it starts, and an opener still running when the time is up.
    const auto settle = [] (const Launcher::OpenCall& open, int milliseconds)
    {
        // A list and not a single string, so that a second answer shows as a second entry. Success
        // is stored as "opened" to be readable in a failed comparison.
        juce::StringArray answers;
        Launcher::whenSettled (open, [&answers] (const juce::String& error) { answers.add (error.isEmpty() ? "opened" : error); },
                               milliseconds);
        // The extra 1500 ms leave room for an answer that is given right at the time limit. The
        // 200 ms pumped afterwards let a duplicate arrive before the list is returned.
        testsupport::pumpUntil ([&] { return ! answers.isEmpty(); }, milliseconds + 1500);
        testsupport::pump (200);
        return answers;
    };

    {
        ScopedEnv failing ("STUB_EXIT", "3");
        const auto answers = settle ([] (auto done) { return Launcher::openMail ("mailto:ann@example.com", done); }, 3000);
        ASSERT_EQ (answers.size(), 1);
        EXPECT_TRUE (answers[0].contains ("xdg-email") && answers[0].contains ("3")) << answers[0];
    }

    EXPECT_EQ (settle ([] (auto done) { return Launcher::openLink ("https://example.com", done); }, 3000),
               juce::StringArray ("opened"));

    // A text that begins with a dash could be taken for an option by the opener. The call refuses
    // it without a start, and whenSettled must pass that refusal on as its one answer.
    const auto refused = settle ([] (auto done) { return Launcher::openLink ("--help", done); }, 300);
    ASSERT_EQ (refused.size(), 1);
    EXPECT_NE (refused[0], "opened");

    // xdg-open waits as long as a browser it started: still running counts as opened.
    const auto slow = stubs.bin().getChildFile ("xdg-open");
    // This opener outlives the 300 ms limit: the answer is due at 300 ms, the exit with code 3 at
    // about 1000 ms, and 1500 ms of pumping cover both. The explicit "\n" matters because JUCE
    // writes "\r\n" by default, and the first line would then name an interpreter called
    // "/bin/sh\r".
    slow.replaceWithText ("#!/bin/sh\nsleep 1\nexit 3\n", false, false, "\n");
    slow.setExecutePermission (true);
    juce::StringArray answers;
    Launcher::whenSettled ([] (auto done) { return Launcher::openLink ("https://example.com", done); },
                           [&answers] (const juce::String& error) { answers.add (error.isEmpty() ? "opened" : error); }, 300);
    testsupport::pump (1500);
    EXPECT_EQ (answers, juce::StringArray ("opened")) << "its late failure is not a second answer";
}

TEST (LauncherTest, TextWithControlCharactersOrMissingItemsIsRefused)
{
    StubOpeners stubs;
    TempFolder temp;

    // Control characters are refused wherever they stand, including 0x7f and 0x85 from above the
    // usual range. Those two are built as code points, since 0x85 takes two bytes in UTF-8 and a
    // bare \x85 in a literal would not be valid text.
    const juce::String refused[] = {
        "https://example.com/\nrm -rf ~",
        "https://example.com/\r",
        juce::String ("https://example.com/") + juce::String::charToString (0x7f),
        juce::String ("https://example.com/") + juce::String::charToString (0x85),
        "--help",
        "",
    };

    // No completion is passed, so the returned string alone has to carry the refusal.
    for (auto& text : refused)
        EXPECT_NE (Launcher::openLink (text), "") << text.quoted();

    // The address would do as a link, but openMail has its own rule about the scheme.
    EXPECT_NE (Launcher::openMail ("https://not-mail.example.com"), "");
    EXPECT_NE (Launcher::openFile (temp / "missing.wav"), "");
    EXPECT_NE (Launcher::openFolder (temp / "missing"), "");
    EXPECT_NE (Launcher::reveal (temp / "missing.wav"), "");

    // An opener runs as a separate process. Without this wait, one started by mistake could write
    // its record after the check.
    testsupport::pump (200);
    EXPECT_FALSE (stubs.record.exists()) << "no opener was started";
}

TEST (Launcher, StartsAnExecutableWithoutTheHostsLoaderVariables)
{
    TempFolder temp;
    const auto record = temp / "environment";
    const auto program = temp / "Tonmarr";
    // The script writes its whole environment to the file named by RECORD_TO, so that variable has
    // to reach it as well.
    program.replaceWithText ("#!/bin/sh\nenv > \"$RECORD_TO\"\n", false, false, "\n");
    ::chmod (program.getFullPathName().toRawUTF8(), 0755);

    ScopedEnv recordTo ("RECORD_TO", record.getFullPathName());
    ScopedEnv preload ("LD_PRELOAD", "");
    ScopedEnv libraries ("LD_LIBRARY_PATH", (temp / "daw-libs").getFullPathName());
    // A program started with an empty environment would lack the loader variables too. This one
    // shows that the rest is passed on and just those are taken out.
    ScopedEnv kept ("TONMARR_KEPT", "yes");

    // The start value differs from both outcomes, an empty string for a good end and a message for
    // a failure, so it can only mean that the completion has not run yet.
    juce::String ended = "not yet";
    ASSERT_EQ (Launcher::startExecutable (program, [&] (const juce::String& e) { ended = e; }), "");
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ended != "not yet"; }, 20000));
    EXPECT_EQ (ended, "");

    const auto environment = record.loadFileAsString();
    EXPECT_TRUE (environment.contains ("TONMARR_KEPT=yes"));
    EXPECT_FALSE (environment.contains ("LD_PRELOAD"));
    EXPECT_FALSE (environment.contains ("LD_LIBRARY_PATH"));

    // A null file and a missing path are both refused by the returned string, before any process
    // exists.
    EXPECT_NE (Launcher::startExecutable (juce::File()), "");
    EXPECT_NE (Launcher::startExecutable (temp / "missing"), "");
}
