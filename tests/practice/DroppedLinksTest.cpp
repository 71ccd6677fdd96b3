// Links read from what a drop carries: dropped text, entries of a file drop,
// shortcut files, hosts typed without a scheme, and the link as it is stored.

#include "practice/DroppedLinks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace DroppedLinks;

TEST (DroppedLinks, FindTheLinkInDroppedText)
{
    struct Case { const char* text; const char* link; };
    const Case cases[] = {
        { "  HTTPS://www.youtube.com/watch?v=abc  ", "HTTPS://www.youtube.com/watch?v=abc" },
        { "http://tabs.example.org/a\nsecond line", "http://tabs.example.org/a" },
        { "Great tab here:\nhttps://tabs.example.org/song\nhttps://other.example.org", "https://tabs.example.org/song" },
        // A host typed without a scheme, read from the first line only.
        { "ultimate-guitar.com/tab/123?x=1#top", "https://ultimate-guitar.com/tab/123?x=1#top" },
        { "tabs.example.org:8080/a", "https://tabs.example.org:8080/a" },
        { "localhost/tab", "" },                 // no dot
        { "example.c/tab", "" },                 // one-letter ending
        { "example.co1", "" },                   // ending not letters
        { "tabs.example.org:80a/x", "" },        // port with a non-digit
        { "tabs.example.org:/x", "" },           // empty port
        { "-tabs.example.org", "" },
        { "tabs..example.org", "" },
        { "tabs example.org", "" },
        { "ftp://example.org/file", "" },
        { "just some words", "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (extractWebLink (c.text), juce::String (c.link)) << c.text;

    // Broken UTF-8 from a drag is refused before any path is made of it (JUCE's
    // separator clean-up never ends on such a string).
    const char broken[] = "/x\xff:/ww://\xfe.url";
    const auto text = juce::String::fromUTF8 (broken, (int) sizeof (broken) - 1);
    EXPECT_FALSE (isWellFormed (text));
    EXPECT_EQ (extractWebLink (text), "");
    EXPECT_EQ (linkFromDroppedEntry (text), "");
}

TEST (DroppedLinks, ShortcutFilesGiveTheirUrlLineWhenSmallAndRegular)
{
    testsupport::TempFolder folder;
    const auto lowerKey = folder / "lesson.url";
    lowerKey.replaceWithText ("[InternetShortcut]\r\nurl = https://www.youtube.com/watch?v=xyz \r\n");
    EXPECT_EQ (linkFromDroppedEntry (lowerKey.getFullPathName()), "https://www.youtube.com/watch?v=xyz");

    const auto desktopLink = folder / "tab.desktop";
    desktopLink.replaceWithText ("[Desktop Entry]\nType=Link\nURL=https://tabs.example.org/x\n");
    EXPECT_EQ (linkFromDroppedEntry (desktopLink.getFullPathName()), "https://tabs.example.org/x");

    const auto noLine = folder / "empty.url";
    noLine.replaceWithText ("[InternetShortcut]\nIconIndex=0\n");
    EXPECT_EQ (linkFromDroppedEntry (noLine.getFullPathName()), "");

    // Too large to be a shortcut: ignored rather than read whole.
    const auto huge = folder / "huge.url";
    huge.replaceWithText ("URL=https://tabs.example.org/x\n" + juce::String::repeatedString ("x", maxTextBytes));
    EXPECT_EQ (linkFromDroppedEntry (huge.getFullPathName()), "");

    // A FIFO under a shortcut's name never blocks the view.
    const auto fifo = folder / "pipe.url";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (linkFromDroppedEntry (fifo.getFullPathName()), "");

    // Only absolute paths name files; other entries are not links.
    EXPECT_EQ (linkFromDroppedEntry ("lesson.url"), "");
    EXPECT_EQ (linkFromDroppedEntry ((folder / "song.wav").getFullPathName()), "");
}

TEST (DroppedLinks, StoredLinksAreEscapedAgainAndWellFormed)
{
    struct Case { const char* dropped; const char* stored; };
    const Case cases[] = {
        // The drag decoded the escapes; they are escaped again before the link is kept.
        { "https://tabs.example.org/Song One \"live\"", "https://tabs.example.org/Song%20One%20%22live%22" },
        { "https://tabs.example.org/$(touch x)`id`", "https://tabs.example.org/$(touch%20x)%60id%60" },
        { "https://tabs.example.org/caf\xc3\xa9", "https://tabs.example.org/caf%C3%A9" },
        { "HTTP://Example.org", "HTTP://Example.org" },
        { "https://exa mple.org/x", "" },          // a blank in the host is no host
        { "https://", "" },
        { "javascript:alert(1)", "" },
        { "file:///etc/passwd", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (checkedLink (juce::String::fromUTF8 (c.dropped)), juce::String (c.stored)) << c.dropped;

    EXPECT_TRUE (isVideoLink ("https://www.YouTube.com/watch?v=1"));
    EXPECT_TRUE (isVideoLink ("https://youtu.be/abc"));
    EXPECT_FALSE (isVideoLink ("https://tabs.example.org/youtube"));
}
