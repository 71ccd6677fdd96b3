// Opening web pages in a new browser window: which addresses may open, the
// browsers' new-window options, and the fall-back to the desktop's opener.

#include "practice/BrowserWindow.h"
#include "practice/WebLoop.h"
#include "support/DesktopFolders.h"
#include "support/StubOpeners.h"
#include "support/WebLoopSamples.h"

#include <gtest/gtest.h>

using testsupport::DesktopFolders;
using testsupport::StubOpeners;

// Checks three stages of opening a page: whether the address is acceptable, which option makes a
// browser open a new window, and the launch itself. The launch test runs stub programs that leave
// a record of their name and arguments, with desktop entries and defaults choosing the browser.
// Its steps share one set of stubs and one record file, so they depend on their order.
TEST (BrowserWindow, OpensOnlyWebPageAddresses)
{
    struct Case { juce::String address; bool page; };
    const Case cases[] = {
        { "https://tonmarr.app/practice#video%3Dx", true },
        { "HTTP://Example.COM:8080/a?b=c&d=(e)", true },
        { "https://[2001:db8::1]/x", true },
        { "https://127.0.0.1", true },
        { "https://", false },
        { "https:///path", false },
        { "ftp://example.com/", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "https://user@example.com/", false },
        { "https://example.com:80a/", false },
        { "https://-example.com/", false },
        { "https://example.com/a b", false },
        { "https://example.com/\"$(touch x)\"", false },
        { "https://example.com/`x`", false },
        { "https://example.com/<script>", false },
        { "https://example.com/a\\b", false },
        { "https://example.com/\n", false },
        { juce::String::fromUTF8 ("https://example.com/\xc3\xbc"), false },
        { "https://example.com/" + juce::String::repeatedString ("a", 65536 - 20), true },
        { "https://example.com/" + juce::String::repeatedString ("a", 65536 - 19), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isWebPageAddress (c.address), c.page) << c.address.substring (0, 80);
}

TEST (BrowserWindow, KnowsTheNewWindowOptionOfCommonBrowsers)
{
    struct Case { const char* program; const char* option; };
    const Case cases[] = {
        { "firefox", "-new-window" }, { "firefox-esr", "-new-window" },
        { "chromium", "--new-window" }, { "google-chrome-stable", "--new-window" }, { "brave-browser", "--new-window" },
        { "vivaldi-stable", "--new-window" }, { "opera", "--new-window" }, { "microsoft-edge-stable", "--new-window" },
        { "netsurf-gtk", "" }, { "epiphany", "" }, { "", "" },
    };

    // An empty option means that none is known for the program. The launch test relies on this for
    // netsurf, which goes to the desktop's opener instead.
    for (const auto& c : cases)
        EXPECT_EQ (newWindowOptionFor (c.program), juce::String (c.option)) << c.program;
}

TEST (BrowserWindow, StartsTheDefaultBrowserWithItsNewWindowOptionElseTheOpener)
{
    DesktopFolders desktop;
    StubOpeners stubs ({ "xdg-open", "netsurf" });
    // Firefox is added apart from the other stubs because its file is needed twice: for the full
    // path in its desktop entry, and to delete it later.
    const auto firefox = stubs.addStub ("firefox");

    // An address the program builds, fragment included, as one argument.
    const auto page = makeWebLooperUrl (testsupport::sampleLoop());
    // Waits up to 20 seconds for a stub to run, then reads the record before deleting it, so the
    // next step cannot mistake an old run for its own. On a timeout it returns an empty array,
    // which matches no expected run.
    const auto waitForRun = [&stubs]
    {
        const auto ran = testsupport::pumpUntil ([&stubs] { return stubs.record.existsAsFile(); }, 20000);
        const auto recorded = stubs.recorded();
        stubs.record.deleteFile();
        return ran ? recorded : juce::StringArray();
    };

    desktop.addEntry ("firefox.desktop", firefox.getFullPathName() + " %u");
    desktop.addDefaults ("config/mimeapps.list", "x-scheme-handler/https=firefox.desktop;");
    // createWithoutParsing keeps the address as one text; the ordinary constructor would split off
    // query parameters, and the comparison with page needs the text unchanged.
    ASSERT_TRUE (openUrlInNewBrowserWindow (juce::URL::createWithoutParsing (page)));
    // A record holds the program's name, its argument count and then the arguments: here 2, the
    // option and the whole page address.
    EXPECT_EQ (waitForRun(), juce::StringArray ("firefox", "2", "-new-window", page));

    // A browser without a known option: the desktop's opener.
    desktop.addEntry ("netsurf.desktop", "netsurf %u");
    desktop.addDefaults ("config/mimeapps.list", "x-scheme-handler/https=netsurf.desktop;");
    ASSERT_TRUE (openUrlInNewBrowserWindow (juce::URL ("https://example.com/tab").withParameter ("q", "a b")));
    // The opener gets the address alone, and the blank in "a b" arrives as %20, so it stays one
    // argument.
    EXPECT_EQ (waitForRun(), juce::StringArray ("xdg-open", "1", "https://example.com/tab?q=a%20b"));

    // A known browser that cannot be started: the opener again.
    ASSERT_TRUE (firefox.deleteFile());
    desktop.addDefaults ("config/mimeapps.list", "x-scheme-handler/https=firefox.desktop;");
    ASSERT_TRUE (openUrlInNewBrowserWindow (juce::URL ("https://example.com/")));
    EXPECT_EQ (waitForRun(), juce::StringArray ("xdg-open", "1", "https://example.com/"));

    // Other addresses are not opened at all.
    EXPECT_FALSE (openUrlInNewBrowserWindow (juce::URL::createWithoutParsing ("file:///etc/passwd")));
    EXPECT_FALSE (openUrlInNewBrowserWindow (juce::URL::createWithoutParsing ("https://example.com/$(reboot) now")));
    // Gives a wrongly started program time to write its record; checked at once, its absence would
    // prove little. The last waitForRun removed the earlier record, so one found here could only
    // come from a later start.
    testsupport::pump (300);
    EXPECT_FALSE (stubs.record.exists());
}
