// The built-in user guide: its Markdown rendered to one HTML page by the
// program's own renderer, and the page written and opened.

#include "settings/UserGuide.h"
#include "support/StubOpeners.h"
#include "controls/ShortcutManager.h"
#include "support/TestSupport.h"
#include "TonmarrBinaryData.h"

#include <gtest/gtest.h>

using namespace UserGuide;

namespace
{
    // Cuts away the page's frame so that the cases below state only their own blocks. If the
    // opening tags were missing, the result would be an empty string and the cases would fail.
    juce::String bodyOf (const juce::String& markdown)
    {
        const auto page = renderUserGuideHtml (markdown);
        return page.fromFirstOccurrenceOf ("<body><main>\n", false, false).upToLastOccurrenceOf ("</main>", false, false);
    }
}

TEST (UserGuide, BlocksRenderAsTheGuideUsesThem)
{
    // Some limits are the renderer's own: seven # signs still give h6, four hyphens are plain
    // text, and only a hyphen or a number with a dot starts a list item. After a blank line, an
    // indented line continues the item and an unindented one ends the list. A table row whose
    // first cell is empty is dropped.
    const std::pair<const char*, const char*> cases[] = {
        { "####### Deep", "<h6 id=\"deep\">Deep</h6>\n" },
        { "## 3. Set up the rig", "<h2 id=\"3-set-up-the-rig\">3. Set up the rig</h2>\n" },
        { "one\ntwo", "<p>one two</p>\n" },
        { "---\n----", "<hr>\n<p>----</p>\n" },
        { "> a\n> b\nc", "<blockquote><p>a b</p></blockquote>\n<p>c</p>\n" },
        { "1. a\n- b", "<ol>\n<li>a</li></ol>\n<ul>\n<li>b</li></ul>\n" },
        { "- a\n  - b\n- c", "<ul>\n<li>a<ul>\n<li>b</li></ul>\n</li>\n<li>c</li></ul>\n" },
        { "- a\n\n  more\n- b", "<ul>\n<li>a more</li>\n<li>b</li></ul>\n" },
        { "- a\n\ntext", "<ul>\n<li>a</li></ul>\n<p>text</p>\n" },
        { "| H | I |\n|---|---|\n| a | b |\n|  | dropped |",
          "<table>\n<tr><th>H</th><th>I</th></tr>\n<tr><td>a</td><td>b</td></tr>\n</table>\n" },
        { "* not a list", "<p>* not a list</p>\n" },
        { "1) not a list", "<p>1) not a list</p>\n" },
    };

    for (const auto& [markdown, html] : cases)
        EXPECT_EQ (bodyOf (markdown), html) << markdown;

    const auto page = renderUserGuideHtml ("# A & B\r\ntext\r\n");
    EXPECT_TRUE (page.startsWith ("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"));
    EXPECT_TRUE (page.contains ("<title>A &amp; B</title>"));
    // The id is the lower-case heading without its punctuation and with a hyphen for each space.
    // Dropping the & from A & B leaves two spaces, hence two hyphens.
    EXPECT_TRUE (page.contains ("<h1 id=\"a--b\">A &amp; B</h1>"));
    EXPECT_TRUE (page.endsWith ("</main></body></html>\n"));
    EXPECT_FALSE (page.contains ("\r"));
}

TEST (UserGuide, InlineFormsAndEscaping)
{
    // Emphasis is still rendered inside code, and a star with blanks around it stays a star.
    EXPECT_EQ (renderInlineMarkdown ("a `b*c*` **d** *e* [f](#g) * h <i> & j"),
               "a <code>b<em>c</em></code> <strong>d</strong> <em>e</em> <a href=\"#g\">f</a> * h &lt;i&gt; &amp; j");
    // The & is escaped inside the link's address too, as an HTML attribute needs.
    EXPECT_EQ (renderInlineMarkdown ("[x](a?b&c)"), "<a href=\"a?b&amp;c\">x</a>");

    // Starts as true so that the change to false by the hyphen item can be seen.
    bool ordered = true;
    EXPECT_EQ (listItemPrefixLength ("- x", ordered), 2);
    EXPECT_FALSE (ordered);
    // The length takes in the marker and its blank: two digits, the dot and the space make 4. A
    // result of 0 means the line is no list item.
    EXPECT_EQ (listItemPrefixLength ("12. x", ordered), 4);
    EXPECT_TRUE (ordered);
    EXPECT_EQ (listItemPrefixLength ("+ x", ordered), 0);
    // Outer bars and padding go, but an empty cell between two others is kept, so later cells stay
    // in their columns.
    EXPECT_EQ (splitTableRow (" | a | | b | "), juce::StringArray ({ "a", "", "b" }));
    EXPECT_TRUE (splitTableRow ("||").isEmpty());
}

TEST (UserGuide, TheBuiltInGuideIsWrittenAndOpened)
{
    // Has to exist before showUserGuide runs, so that the opening is recorded here.
    testsupport::StubOpeners openers;

    // Every heading the contents list links to exists.
    const auto markdown = juce::String::fromUTF8 (TonmarrBinaryData::USER_GUIDE_md, TonmarrBinaryData::USER_GUIDE_mdSize);
    const auto page = renderUserGuideHtml (markdown);
    int links = 0;

    // Each round cuts the text just past the next link, which both exposes the target up to its
    // closing quote and makes the loop end.
    for (auto rest = page; rest.contains ("href=\"#"); ++links)
    {
        rest = rest.fromFirstOccurrenceOf ("href=\"#", false, false);
        EXPECT_TRUE (page.contains ("id=\"" + rest.upToFirstOccurrenceOf ("\"", false, false) + "\""));
    }

    // Without this, a page with no links at all would pass the loop above.
    EXPECT_GE (links, 10);

    juce::StringArray answers;
    showUserGuide ([&] (const juce::String& instead) { answers.add (instead); });
    // Compared before any pumping, so the page has to be on disk when showUserGuide returns; the
    // opening and the answer may come later.
    EXPECT_EQ (getPageFile().loadFileAsString(), page);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return openers.recorded().contains (getPageFile().getFullPathName()); }, 10000));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! answers.isEmpty(); }, 10000));
    // One answer holding an empty string, not an empty list: that is how success is reported. A
    // failure passes text, which describeFailure turns into the message checked below.
    EXPECT_EQ (answers, juce::StringArray (juce::String()));

    // The guide describes the whole program: each mode and tool has its section.
    EXPECT_GT (markdown.getNumBytesAsUTF8(), 25000);

    // The search covers the dot before the heading and the line end after it, so sections can be
    // renumbered freely, while a passing mention in a sentence does not count.
    for (auto* heading : { "Presets and scenes", "The keys rig", "Tuner", "Metronome", "Recorder", "Practice",
                           "The journal and the Song Explorer", "Setlists", "Jam", "Keys, MIDI and footswitches",
                           "Settings, files and backups", "Updates, feedback and reports", "Tonmarr FX in your DAW" })
        EXPECT_TRUE (markdown.contains (juce::String (". ") + heading + "\n")) << heading;

    // Every action of the key table is named in the guide's table of keys.
    for (int action = 0; action < ShortcutManager::numActions; ++action)
    {
        const auto label = ShortcutManager::getActionLabel (action);
        // The guide may sum up the scene actions as Scene A to D, so their labels need not appear
        // one by one.
        const auto named = markdown.contains (label) || (label.startsWith ("Scene ") && markdown.contains ("Scene A to D"));
        EXPECT_TRUE (named) << label;
    }

    // No browser: the page stays written and its path is given.
    testsupport::ScopedEnv failing ("STUB_EXIT", "3");
    // The answer of the first run would otherwise end the wait below at once.
    answers.clear();
    showUserGuide ([&] (const juce::String& instead) { answers.add (instead); });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! answers.isEmpty(); }, 10000));
    EXPECT_EQ (describeFailure (answers[0]),
               "Could not open the user guide. Open it in your browser: " + getPageFile().getFullPathName());
    EXPECT_EQ (getPageFile().loadFileAsString(), page);
}
