/*
 * Turns the Markdown guide built into the program into one HTML page, saves it under the data root
 * and has the launcher open it. renderUserGuideHtml feeds the lines to a Renderer, which
 * recognises headings, rules, quotes, tables, nested lists and paragraphs, and sends their text
 * through renderInlineMarkdown for escaping and inline marks. The Renderer holds at most one kind
 * of unfinished block at a time: either paragraph text or open lists. Whatever starts a new block
 * must first finish the old one, or the tags would end up in the wrong order.
 */
#include "settings/UserGuide.h"
#include "app/ProfileStore.h"
#include "platform/Launcher.h"
#include "platform/SafeFile.h"
#include "TonmarrBinaryData.h"

#include <regex>
#include <vector>

namespace
{
    // The rules take their colours from the variables in :root, so the dark scheme only has to set
    // those anew. The sheet goes into the page itself, which therefore needs no second file beside
    // it.
    const char* const styleSheet =
        ":root{--bg:#f6f6f4;--fg:#1d1f22;--dim:#5b6068;--rule:#d9dbde;--accent:#2f6fd6;--code:#ececea}\n"
        "@media (prefers-color-scheme: dark){:root{--bg:#17191c;--fg:#e6e7e9;--dim:#9aa0a8;--rule:#2c3036;--accent:#6ea2ff;--code:#23262b}}\n"
        "body{margin:0;background:var(--bg);color:var(--fg);font:16px/1.6 \"Segoe UI\",system-ui,sans-serif}\n"
        "main{max-width:820px;margin:0 auto;padding:32px 20px 64px}\n"
        "h1{font-size:2em;margin:.2em 0}h2{margin-top:2em;padding-top:.6em;border-top:1px solid var(--rule)}h3{margin-top:1.6em}\n"
        "a{color:var(--accent)}hr{border:0;border-top:1px solid var(--rule);margin:2em 0}\n"
        "code{background:var(--code);padding:.1em .35em;border-radius:4px;font-size:.92em}\n"
        "table{border-collapse:collapse;width:100%;margin:1em 0;display:block;overflow-x:auto}\n"
        "th,td{border:1px solid var(--rule);padding:6px 10px;text-align:left;vertical-align:top}th{background:var(--code)}\n"
        "blockquote{margin:1em 0;padding:.4em 1em;border-left:3px solid var(--accent);color:var(--dim)}li{margin:.25em 0}\n";

    // One open list: its kind and the leading blanks of the items that belong to it.
    struct ListEntry
    {
        bool ordered = false;
        int indent = 0;
    };

    // Counts spaces only; a tab ends the count.
    int leadingBlanks (const juce::String& line)
    {
        int n = 0;

        while (n < line.length() && line[n] == ' ')
            ++n;

        return n;
    }

    // Makes the anchor that a link inside the guide must name: "Audio & MIDI" becomes
    // "audio--midi", as the "&" is dropped and both blanks turn into "-". Quotes and angle
    // brackets are dropped too, so the result fits into the id attribute unescaped.
    juce::String headingId (const juce::String& text)
    {
        juce::String id;

        for (auto c : text.toLowerCase())
        {
            if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_')
                id << juce::String::charToString (c);
            else if (c == ' ')
                id << "-";
        }

        return id;
    }

    // Serves one document: call render once, then read title and body. The title is plain text,
    // still to be escaped, while body is finished HTML.
    class Renderer
    {
    public:
        juce::String title { "Tonmarr User Guide" };
        juce::String body;

        void flushParagraph()
        {
            // Inline marks are looked for in the joined text, so bold text may run over a line
            // break in the source.
            if (paragraph.isNotEmpty())
                body << "<p>" << UserGuide::renderInlineMarkdown (paragraph) << "</p>\n";

            paragraph.clear();
        }

        // Needs an open list. The newest item of an open list is left without its end tag, so that
        // a deeper list can go inside it; that is why the item is closed here along with the list.
        void closeList()
        {
            body << "</li></" << (lists.back().ordered ? "ol" : "ul") << ">\n";
            lists.pop_back();
        }

        void closeAllLists()
        {
            while (! lists.empty())
                closeList();
        }

        // Places an item by its indent. The open lists' indents grow strictly from first to last,
        // and deeper ones are closed until the last is no deeper than the item. With items at 0, 2
        // and 0, the second opens a list inside the first item, and the third closes that list and
        // continues the outer one.
        void listItem (const juce::String& t, int n, bool ordered, int indent)
        {
            flushParagraph();
            bool sibling = false;

            while (! lists.empty())
            {
                if (indent < lists.back().indent)
                {
                    closeList();
                    continue;
                }

                // A change between bullets and numbers at the same indent ends the old list; the
                // list then left on top has a smaller indent, so a new one is opened below.
                if (indent == lists.back().indent && ordered != lists.back().ordered)
                    closeList();

                if (! lists.empty() && lists.back().indent == indent)
                {
                    body << "</li>\n<li>";
                    sibling = true;
                }

                break;
            }

            if (! sibling)
            {
                body << (ordered ? "<ol>\n<li>" : "<ul>\n<li>");
                lists.push_back ({ ordered, indent });
            }

            // Only the text after the prefix is written; a typed number is dropped and the browser
            // counts the items.
            body << UserGuide::renderInlineMarkdown (t.substring (n));
        }

        void render (const juce::StringArray& lines)
        {
            for (int i = 0; i < lines.size(); ++i)
            {
                const auto raw = lines[i];
                const auto t = raw.trim();
                const int indent = leadingBlanks (raw);
                bool ordered = false;

                if (t.isEmpty())
                {
                    flushParagraph();
                    int next = i + 1;

                    // Looks past the whole run of blank lines: a list stays open when the next
                    // text is another item or starts with a space, and ends otherwise, also at the
                    // end of the document.
                    while (next < lines.size() && lines[next].trim().isEmpty())
                        ++next;

                    bool nextOrdered = false;
                    const bool keep = next < lines.size()
                                      && (UserGuide::listItemPrefixLength (lines[next].trim(), nextOrdered) > 0
                                          || lines[next].startsWithChar (' '));

                    if (! keep)
                        closeAllLists();

                    continue;
                }

                // Tested before the continuation below, because a nested item is indented as well
                // and would be taken for more text of its parent.
                if (const int n = UserGuide::listItemPrefixLength (t, ordered); n > 0)
                {
                    listItem (t, n, ordered, indent);
                    continue;
                }

                // An indented line with a list open belongs to the current item. With no list open
                // the indent means nothing and the line is treated like any other.
                if (! lists.empty() && indent >= 1)
                {
                    body << " " << UserGuide::renderInlineMarkdown (t);
                    continue;
                }

                // From here on the line is no part of a list, so an unindented line right after an
                // item ends the list.
                closeAllLists();

                if (t.startsWithChar ('#'))
                {
                    flushParagraph();
                    int hashes = 0;

                    while (hashes < t.length() && t[hashes] == '#')
                        ++hashes;

                    // Seven or more hashes still give an h6, the deepest heading HTML has.
                    const int level = juce::jlimit (1, 6, hashes);
                    const auto text = t.substring (hashes).trim();

                    // With several level 1 headings the last one names the page; with none the
                    // default title stays.
                    if (level == 1)
                        title = text;

                    body << "<h" << level << " id=\"" << headingId (text) << "\">" << UserGuide::renderInlineMarkdown (text)
                         << "</h" << level << ">\n";
                }
                else if (t == "---")
                {
                    flushParagraph();
                    body << "<hr>\n";
                }
                else if (t.startsWithChar ('>'))
                {
                    flushParagraph();
                    juce::String quote;

                    for (; i < lines.size() && lines[i].trim().startsWithChar ('>'); ++i)
                        quote << lines[i].trim().substring (1).trim() << " ";

                    // The inner loop stopped on the first line after the quote; stepping back lets
                    // the outer loop's increment land on it. The table branch does the same.
                    --i;
                    body << "<blockquote><p>" << UserGuide::renderInlineMarkdown (quote.trim()) << "</p></blockquote>\n";
                }
                else if (t.startsWithChar ('|'))
                {
                    flushParagraph();
                    body << "<table>\n";
                    // The first row written gets header cells, and the rows after it plain ones.
                    bool first = true;

                    for (; i < lines.size() && lines[i].trim().startsWithChar ('|'); ++i)
                    {
                        const auto cells = UserGuide::splitTableRow (lines[i]);

                        if (cells.isEmpty() || cells[0].containsOnly ("-: "))
                            continue;

                        const auto* tag = first ? "th" : "td";
                        body << "<tr>";

                        for (const auto& cell : cells)
                            body << "<" << tag << ">" << UserGuide::renderInlineMarkdown (cell) << "</" << tag << ">";

                        body << "</tr>\n";
                        first = false;
                    }

                    --i;
                    body << "</table>\n";
                }
                else
                {
                    paragraph = paragraph.isEmpty() ? t : paragraph + " " + t;
                }
            }

            flushParagraph();
            closeAllLists();
        }

    private:
        juce::String paragraph;
        std::vector<ListEntry> lists;
    };
}

namespace UserGuide
{
    juce::File getPageFile()
    {
        return ProfileStore::getDataRoot().getChildFile ("Tonmarr User Guide.html");
    }

    juce::String describeFailure (const juce::String& instead)
    {
        return juce::String (notOpenedText) + " " + instead;
    }

    // Writes the page anew on each call, so it matches the guide in the running program. done gets
    // empty text when the page was opened, otherwise what the player can do instead; it may be
    // called before this returns, when saving fails.
    void showUserGuide (std::function<void (const juce::String& instead)> done)
    {
        const auto target = getPageFile();
        const auto path = target.getFullPathName();
        const auto markdown = juce::String::fromUTF8 (TonmarrBinaryData::USER_GUIDE_md, TonmarrBinaryData::USER_GUIDE_mdSize);
        const auto page = renderUserGuideHtml (markdown);

        // The folder has to exist before the write, which is not tried when the folder can't be
        // made.
        if (! target.getParentDirectory().createDirectory()
            || SafeFile::write (target, page.toRawUTF8(), page.getNumBytesAsUTF8()).isNotEmpty())
        {
            if (done != nullptr)
                done ("It could not be saved as " + path + ".");

            return;
        }

        Launcher::whenSettled ([target] (auto opened) { return Launcher::openFile (target, opened); },
                               [done = std::move (done), path] (const juce::String& error)
                               {
                                   if (done != nullptr)
                                       done (error.isEmpty() ? juce::String() : "Open it in your browser: " + path);
                               });
    }

    juce::String escapeHtml (const juce::String& text)
    {
        // The "&" goes first; later it would also change the "&" of the entities just made,
        // turning "&lt;" into "&amp;lt;".
        return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
    }

    juce::String renderInlineMarkdown (const juce::String& text)
    {
        // Escaping comes before the tags are added, or it would escape those too. The patterns
        // work on UTF-8 bytes, which is fine because their marks are ASCII and no byte of a longer
        // character equals one.
        std::string s = escapeHtml (text).toStdString();
        s = std::regex_replace (s, std::regex ("`([^`]+)`"), "<code>$1</code>");
        // Bold must come before emphasis: on "**a**" the next pattern would match the inner stars
        // and leave "*<em>a</em>*".
        s = std::regex_replace (s, std::regex ("\\*\\*([^*]+)\\*\\*"), "<strong>$1</strong>");
        // No blank may follow the opening star, so "2 * 3 * 4" stays as it is.
        s = std::regex_replace (s, std::regex ("\\*([^*\\s][^*]*)\\*"), "<em>$1</em>");
        s = std::regex_replace (s, std::regex ("\\[([^\\]]+)\\]\\(([^)\\s]+)\\)"), "<a href=\"$2\">$1</a>");
        return juce::String::fromUTF8 (s.c_str(), (int) s.size());
    }

    // Expects trimmed text and returns how many characters to cut, or 0 for no item. "12. Tune"
    // gives 2 digits + 2 = 4 and sets ordered; "3.5 dB" gives 0, since a blank must follow the
    // dot.
    int listItemPrefixLength (const juce::String& t, bool& ordered)
    {
        ordered = false;

        if (t.startsWith ("- "))
            return 2;

        int digits = 0;

        while (digits < t.length() && juce::CharacterFunctions::isDigit (t[digits]))
            ++digits;

        if (digits > 0 && t.substring (digits).startsWith (". "))
        {
            ordered = true;
            return digits + 2;
        }

        return 0;
    }

    juce::StringArray splitTableRow (const juce::String& line)
    {
        auto t = line.trim();

        // One bar is taken off each end, as it would otherwise add an empty cell there. Empty
        // cells inside stay: "|a||b|" gives "a", "" and "b".
        if (t.startsWithChar ('|'))
            t = t.substring (1);

        if (t.endsWithChar ('|'))
            t = t.dropLastCharacters (1);

        juce::StringArray cells;

        if (t.isEmpty())
            return cells;

        cells.addTokens (t, "|", {});

        for (auto& cell : cells)
            cell = cell.trim();

        return cells;
    }

    juce::String renderUserGuideHtml (const juce::String& markdown)
    {
        Renderer renderer;
        // Has to run before the head is written, because the title is only known once the headings
        // have been read.
        renderer.render (juce::StringArray::fromLines (markdown.replace ("\r\n", "\n")));

        juce::String page;
        page << "<!doctype html>\n"
             << "<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
             << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
             << "<title>" << escapeHtml (renderer.title) << "</title>\n"
             << "<style>\n" << styleSheet << "</style></head>\n"
             << "<body><main>\n"
             << renderer.body << "</main></body></html>\n";
        return page;
    }
}
