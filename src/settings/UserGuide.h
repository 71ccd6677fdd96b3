#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// The user guide ships inside the program as Markdown and opens in the
// browser as one self-contained HTML page, "Tonmarr User Guide.html" in the
// data root, rendered anew on every call by a small renderer of our own:
// headings, paragraphs, nested lists, rules, quotes, tables and four inline
// forms (code, strong, emphasis, links). It renders what the guide uses and
// nothing more. Message thread.
namespace UserGuide
{
    // What the player is told first when the guide does not open.
    inline constexpr const char* notOpenedText = "Could not open the user guide.";

    // Writes the page and asks the desktop to open it. done (message thread)
    // gets empty text once it opened, else what the player can do instead,
    // with the page's path: open it by hand, or why it could not be written.
    void showUserGuide (std::function<void (const juce::String& instead)> done);
    // notOpenedText followed by what to do instead.
    juce::String describeFailure (const juce::String& instead);

    // The page written: the data root's "Tonmarr User Guide.html".
    juce::File getPageFile();

    juce::String renderUserGuideHtml (const juce::String& markdown);
    juce::String renderInlineMarkdown (const juce::String& text);
    juce::String escapeHtml (const juce::String& text);

    // The length of a list marker ("- " or digits and ". "), or 0; ordered tells which.
    int listItemPrefixLength (const juce::String& trimmedLine, bool& ordered);
    // The trimmed cells of a table row between its bars.
    juce::StringArray splitTableRow (const juce::String& line);
}
