// Finding the default web browser from the desktop's mimeapps.list files.

#include "platform/DefaultBrowser.h"
#include "support/DesktopFolders.h"

#include <gtest/gtest.h>

using testsupport::DesktopFolders;

// One set of folders serves the whole test: each step adds or removes a list, and the expected
// browser changes only through that step. The order of the steps therefore matters.
TEST (DefaultBrowserTest, FollowsTheMimeAppsListsInTheirOrder)
{
    DesktopFolders desktop;
    EXPECT_EQ (DefaultBrowser::findDesktopEntry(), juce::File()) << "nothing registered";
    EXPECT_EQ (DefaultBrowser::findExecutable(), "");

    const auto firefox = desktop.addEntry ("firefox-esr.desktop", "/usr/lib/firefox-esr/firefox-esr %u");
    const auto chromium = desktop.addEntry ("chromium.desktop", "/usr/bin/chromium %U", "data");
    desktop.addEntry ("netsurf.desktop", "netsurf-gtk %u");

    // The system list, then the user's, then the desktop's own list of the user.
    desktop.addDefaults ("etc-xdg/mimeapps.list", "x-scheme-handler/https=firefox-esr.desktop;");
    EXPECT_EQ (DefaultBrowser::findDesktopEntry(), firefox);

    // The first id has no installed entry, so the search moves on to the second id in the same
    // list instead of falling back to the system list.
    desktop.addDefaults ("config/mimeapps.list", "x-scheme-handler/https=missing.desktop;chromium.desktop;");
    EXPECT_EQ (DefaultBrowser::findDesktopEntry(), chromium) << "an entry that is not installed is passed over";
    EXPECT_EQ (DefaultBrowser::findExecutable(), "/usr/bin/chromium");

    // Written with spaces around the equals sign and no closing semicolon, which must be read all
    // the same.
    desktop.addDefaults ("config/test-mimeapps.list", "x-scheme-handler/https = netsurf.desktop");
    // The program comes back as the Exec line gives it, without a search for its full path.
    EXPECT_EQ (DefaultBrowser::findExecutable(), "netsurf-gtk");

    // Without an https handler, the http handler.
    for (auto* list : { "etc-xdg/mimeapps.list", "config/mimeapps.list", "config/test-mimeapps.list" })
        (desktop.temp / list).deleteFile();
    // With the other three lists deleted, this is the only one left, and it names no https
    // handler.
    desktop.addDefaults ("data/applications/mimeapps.list", "x-scheme-handler/http=firefox-esr.desktop");
    EXPECT_EQ (DefaultBrowser::findDesktopEntry(), firefox);

    // Desktop ids that would leave the applications folders are refused.
    desktop.addDefaults ("config/mimeapps.list", "x-scheme-handler/https=../applications/chromium.desktop;");
    EXPECT_EQ (DefaultBrowser::findDesktopEntry(), firefox);
}

TEST (DefaultBrowserTest, TakesTheProgramFromTheExecLine)
{
    struct Case { const char* exec; const char* program; };
    // The fourth row is unescaped twice: the value's escaping turns two backslashes into one, then
    // the quoting turns backslash and quote into a plain quote. The env row shows that only the
    // first word is taken, even when the browser comes later. A quote that never closes gives no
    // program.
    const Case cases[] = {
        { "/usr/bin/firefox-esr %u", "/usr/bin/firefox-esr" },
        { "  chromium  --incognito %U", "chromium" },
        { "\"/opt/My Browser/chrome\" --flag %U", "/opt/My Browser/chrome" },
        { "\"/opt/a \\\\\"b\\\\\"/brave\" %u", "/opt/a \"b\"/brave" },
        { "env GDK_BACKEND=x11 /usr/bin/firefox %u", "env" },
        { "\"/opt/unterminated %u", "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DefaultBrowser::programOfExecLine (c.exec), juce::String (c.program)) << c.exec;
}
