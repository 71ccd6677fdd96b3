/*
 * Runs the real desktop install script as a child process and inspects what it leaves behind. Each
 * test points XDG_DATA_HOME at a temporary folder before the script starts; the child inherits it,
 * so the user's own launcher entries stay untouched. The tests then read the launcher entry and
 * the file type description from that folder, and one of them also reads the databases that the
 * desktop tools build from these.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace
{
    // The exit code stays -1 when the script could not be started at all, which no test takes for
    // success.
    struct Run { int exitCode = -1; juce::String output; };

    Run runInstaller (const juce::String& executable)
    {
        juce::ChildProcess process;
        const auto script = juce::File (TONMARR_SOURCE_DIR).getChildFile ("tools/install-desktop.sh");

        if (! process.start (juce::StringArray { script.getFullPathName(), executable }))
            return {};

        Run run;
        // Read to the end before waiting: a child that fills the output pipe would otherwise block
        // and never finish.
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        run.exitCode = (int) process.getExitCode();
        return run;
    }

    // Looks in /usr/bin only, not along PATH.
    bool toolExists (const char* name)
    {
        return juce::File ("/usr/bin").getChildFile (name).existsAsFile();
    }
}

TEST (DesktopInstallTest, InstallsTheLauncherTheLinkSchemeAndThePracticeFileType)
{
    TempFolder temp;
    ScopedEnv dataHome ("XDG_DATA_HOME", (temp / "share").getFullPathName());
    const auto exe = testsupport::appExecutable().getFullPathName();
    const auto desktop = temp / "share/applications/tonmarr.desktop";

    const auto first = runInstaller (exe);
    ASSERT_EQ (first.exitCode, 0) << first.output;

    const auto entry = desktop.loadFileAsString();
    // The line breaks on both sides make this match the whole line, so nothing may stand before
    // Exec or after %u.
    EXPECT_TRUE (entry.contains ("\nExec=\"" + exe + "\" %u\n")) << entry;
    EXPECT_TRUE (entry.contains ("\nMimeType=x-scheme-handler/tonmarr;application/x-tonmarr-practice;\n"));
    EXPECT_TRUE (entry.contains ("[Desktop Action safe-mode]\nName=Start in Safe Mode\nExec=\"" + exe + "\" --safe-mode\n"));
    EXPECT_TRUE ((temp / "share/mime/packages/tonmarr-practice.xml").loadFileAsString().contains ("*.tonmarr-practice"));

    // Nothing changed: nothing is written again.
    const auto written = desktop.getLastModificationTime();
    // Lets the clock move on, so that a second write would give the entry a different modification
    // time.
    juce::Thread::sleep (20);
    const auto second = runInstaller (exe);
    EXPECT_EQ (second.exitCode, 0);
    EXPECT_FALSE (second.output.contains ("installed")) << second.output;
    EXPECT_EQ (desktop.getLastModificationTime(), written);
}

TEST (DesktopInstallTest, TheDesktopToolsRegisterTheEntryAndTheType)
{
    for (auto* tool : { "update-desktop-database", "update-mime-database", "desktop-file-validate" })
        if (! toolExists (tool))
            GTEST_SKIP() << tool << " is not installed (build.sh installs desktop-file-utils and shared-mime-info)";

    TempFolder temp;
    ScopedEnv dataHome ("XDG_DATA_HOME", (temp / "share").getFullPathName());
    const auto run = runInstaller (testsupport::appExecutable().getFullPathName());
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // update-desktop-database writes this cache and update-mime-database writes globs2, so both
    // checks fail if the script copies its files without running the tools.
    EXPECT_TRUE ((temp / "share/applications/mimeinfo.cache").loadFileAsString()
                     .contains ("x-scheme-handler/tonmarr=tonmarr.desktop;"));
    EXPECT_TRUE ((temp / "share/mime/globs2").loadFileAsString()
                     .contains ("application/x-tonmarr-practice:*.tonmarr-practice"));

    juce::ChildProcess validate;
    ASSERT_TRUE (validate.start (juce::StringArray { "desktop-file-validate",
                                                     (temp / "share/applications/tonmarr.desktop").getFullPathName() }));
    const auto complaints = validate.readAllProcessOutput();
    validate.waitForProcessToFinish (30000);
    EXPECT_EQ (validate.getExitCode(), 0u) << complaints;
}

TEST (DesktopInstallTest, AnExecutableInAnOddFolderIsQuotedAsOneArgument)
{
    TempFolder temp;
    ScopedEnv dataHome ("XDG_DATA_HOME", (temp / "share").getFullPathName());

    const auto folder = temp / "My Apps/Ton$marr \"q\" 100% `x` a\\b";
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto exe = folder.getChildFile ("Tonmarr");
    // The oddly named path is only a link here, so this first run tests how links are resolved;
    // quoting is tested further down with a real file.
    ASSERT_TRUE (testsupport::appExecutable().createSymbolicLink (exe, true));

    const auto run = runInstaller (exe.getFullPathName());
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Inside the quotes " ` $ \ take a backslash; the value's escaping doubles
    // each backslash; % is written %%. The link is resolved to its target.
    const auto target = testsupport::appExecutable().getFullPathName();
    const auto entry = (temp / "share/applications/tonmarr.desktop").loadFileAsString();
    EXPECT_TRUE (entry.contains ("\nExec=\"" + target + "\" %u\n")) << entry;

    // A real file in an odd folder has no link to resolve, so its special characters must reach
    // the Exec line. Any executable will do, because the script installs it without the test ever
    // starting it.
    const auto realFolder = temp / "Real Ton$marr \"q\" 100% `x` a\\b";
    ASSERT_TRUE (realFolder.createDirectory().wasOk());
    const auto copy = realFolder.getChildFile ("Tonmarr");
    ASSERT_TRUE (juce::File ("/bin/true").copyFileTo (copy));
    ::chmod (copy.getFullPathName().toRawUTF8(), 0755);

    // Runs over the entry of the first run, which must be replaced because the executable has
    // changed.
    const auto again = runInstaller (copy.getFullPathName());
    ASSERT_EQ (again.exitCode, 0) << again.output;
    // Traced for the dollar sign: quoting puts one backslash before it, and the value's escaping
    // makes that two. The single backslash in a\b becomes two by quoting and then four. This
    // literal doubles them once more for C++.
    const auto escaped = temp.get().getFullPathName() + "/Real Ton\\\\$marr \\\\\"q\\\\\" 100%% \\\\`x\\\\` a\\\\\\\\b/Tonmarr";
    EXPECT_TRUE ((temp / "share/applications/tonmarr.desktop").loadFileAsString()
                     .contains ("\nExec=\"" + escaped + "\" %u\n"))
        << (temp / "share/applications/tonmarr.desktop").loadFileAsString();
}

TEST (DesktopInstallTest, AMissingExecutableInstallsNothing)
{
    TempFolder temp;
    ScopedEnv dataHome ("XDG_DATA_HOME", (temp / "share").getFullPathName());

    const auto run = runInstaller ((temp / "no-such/Tonmarr").getFullPathName());
    EXPECT_NE (run.exitCode, 0);
    // Not even the data folder may appear, so the script has to check the executable before it
    // creates anything.
    EXPECT_FALSE ((temp / "share").exists());
}
