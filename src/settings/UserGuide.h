#pragma once

#include <juce_core/juce_core.h>

// The user guide ships inside the program as Markdown and opens in the
// browser as one self-contained HTML page, "Tonmarr User Guide.html" in the
// data root, rendered anew on every call by a small renderer of our own:
// headings, paragraphs, nested lists, rules, quotes, tables and four inline
// forms (code, strong, emphasis, links). It renders what the guide uses and
// nothing more. Message thread.
namespace UserGuide
{
    // Writes the page and asks the desktop to open it; false when either failed.
    bool showUserGuide();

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
