// The About panel: the version, the notices of what the Linux build links,
// their wrapping to the list's width, and COPY.

#include "settings/AboutComponent.h"
#include "support/BareDisplay.h"
#include "support/StubOpeners.h"
#include "support/TestSupport.h"
#include "look/UiFonts.h"

#include <gtest/gtest.h>

// Drives a real About panel through an inspector that reaches its private labels, buttons and
// list. The tests check the layout and the notices text, feed lines of their own into the wrapping
// and measure the rows that come out, then click the buttons and look at the clipboard, the opened
// link and the callback.
class AboutComponentInspector
{
public:
    explicit AboutComponentInspector (AboutComponent& a) : about (a) {}

    juce::String version() const      { return about.versionLabel.getText(); }
    juce::String tagline() const      { return about.taglineLabel.getText(); }
    juce::ListBox& list()             { return about.notices; }
    juce::TextButton& copy()          { return about.copyButton; }
    juce::TextButton& support()       { return about.supportButton; }
    juce::TextButton& feedback()      { return about.feedbackButton; }
    // Resetting wrapWidth matters: rewrapNotices keeps its rows when the width is unchanged, so
    // new lines could otherwise be passed over.
    void setLines (const juce::StringArray& lines) { about.noticeLines = lines; about.wrapWidth = 0; }

private:
    AboutComponent& about;
};

namespace
{
    class AboutComponentGui : public testing::Test
    {
    protected:
        static void SetUpTestSuite() { prepareBareDisplay(); }
    };

    // Measures in the 12-unit UI font. The limits below only hold while the notices are wrapped
    // with that same font.
    float width (const juce::String& text)   { return uiFont (12.0f).getStringWidthFloat (text); }
}

TEST_F (AboutComponentGui, ShowsTheVersionAndTheNoticesOfWhatTheBuildLinks)
{
    AboutComponent about;
    AboutComponentInspector in (about);
    EXPECT_EQ (about.getWidth(), 520);
    EXPECT_EQ (about.getHeight(), 560);
    EXPECT_EQ (in.version(), "Version 1.1.2");
    EXPECT_EQ (in.tagline(), "PLAY. PRACTICE. JAM.");
    // The list keeps 16 px from the sides and the bottom: 520 - 2 * 16 = 488 wide, and its lower
    // edge is at 560 - 16 = 544. Its top is taken from the list itself and so is not fixed here.
    EXPECT_EQ (in.list().getBounds(), juce::Rectangle<int> (16, in.list().getY(), 488, 544 - in.list().getY()));

    const auto text = AboutComponent::getNoticesText();
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CR LF pair taken out, a remaining line feed would be one without its carriage
    // return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    for (auto* library : { "JUCE", "Steinberg VST3 SDK", "FLAC", "Ogg Vorbis", "FFmpeg", "libunwind", "nlohmann/json",
                           "libcurl", "GnuTLS", "ALSA library", "JACK", "zlib", "libpng", "libjpeg-turbo", "FreeType",
                           "Fontconfig", "X11 libraries", "Noto Sans" })
    {
        // Looks for the whole heading, the name between two rules of 72 signs, because a bare name
        // could also turn up inside another library's licence text.
        const auto rule = juce::String::repeatedString ("=", 72);
        EXPECT_TRUE (text.contains (rule + "\r\n" + library + "\r\n" + rule)) << library;
    }

    EXPECT_FALSE (text.contains ("ASIO"));
    EXPECT_GT (in.list().getModel()->getNumRows(), 100);
}

TEST_F (AboutComponentGui, NoticesWrapAtBlanksAndCutWordsWiderThanTheList)
{
    AboutComponent about;
    AboutComponentInspector in (about);
    const auto longWord = juce::String::repeatedString ("=", 200);
    in.setLines ({ "   indented words " + juce::String::repeatedString ("wrap me ", 40), longWord, "", "short" });
    about.rewrapNotices (300);
    const auto& rows = about.getWrappedLines();
    // Of the 300 px given, 16 are not available to text, which leaves 284 for a row.
    const auto limit = 300.0f - 16.0f;

    ASSERT_GT (rows.size(), 6);
    EXPECT_TRUE (rows[0].startsWith ("   indented"));
    int row = 1;

    // Continuation rows keep the indentation; every row fits.
    for (; row < rows.size() && rows[row].startsWith ("   "); ++row)
        EXPECT_LE (width (rows[row]), limit) << rows[row];

    // The rule is cut into pieces, each filling its row, none empty.
    juce::String joined;
    // The counter runs on from the indented rows, so this also checks that the pieces follow them
    // directly. Joined again they must give all 200 signs, with nothing lost or added at the cuts.
    for (; row < rows.size() && rows[row].startsWith ("="); ++row)
    {
        EXPECT_LE (width (rows[row]), limit);
        EXPECT_GE (rows[row].length(), 1);
        joined += rows[row];
    }
    EXPECT_EQ (joined, longWord);
    // Exactly two rows remain: an empty line keeps a row of its own, and the short one is
    // untouched.
    ASSERT_EQ (rows.size() - row, 2);
    EXPECT_EQ (rows[row], "");
    EXPECT_EQ (rows[row + 1], "short");

    // The same width keeps the rows; a very narrow list still wraps at 80 px.
    const auto count = rows.size();
    about.rewrapNotices (300);
    EXPECT_EQ (about.getWrappedLines().size(), count);
    // 20 px less the 16 would leave 4, too little for text, so the lower limit of 80 applies. Only
    // rows with a blank between words are measured, since a row of one word does not show where
    // wrapping took place.
    about.rewrapNotices (20);
    for (const auto& r : about.getWrappedLines())
        if (r.trim().contains (" "))
            EXPECT_LE (width (r), 80.0f) << r;
}

TEST_F (AboutComponentGui, CopyPutsTheWholeTextOnTheClipboardAndLinksOpenThroughTheLauncher)
{
    AboutComponent about;
    AboutComponentInspector in (about);
    {
        const testsupport::ClipboardLock clipboard;
        in.copy().triggerClick();
        // triggerClick posts the click as a message, so the loop has to run before the copy has
        // happened.
        testsupport::pump (50);
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), AboutComponent::getNoticesText());
    }

    testsupport::StubOpeners openers;
    in.support().triggerClick();
    EXPECT_EQ (openers.openedLink(), "https://tonmarr.app/support");

    int feedback = 0;
    about.onSendFeedback = [&feedback] { ++feedback; };
    in.feedback().triggerClick();
    testsupport::pump (20);
    EXPECT_EQ (feedback, 1);
}
