/*
 * Measures nesting in one forward pass, without building a tree or recursing. Each round jumps to
 * the next '<', decides from the following characters what kind of markup it is, and moves past
 * its end. Only opening and closing tags change the depth; names are not matched.
 */
#include "platform/XmlDepth.h"

#include <cstring>
#include <string_view>

namespace
{
    // Index just past the first occurrence of the terminator from i, or the end.
    size_t skipPast (std::string_view text, size_t i, std::string_view terminator)
    {
        // A missing terminator yields the text's end, which also ends the caller's scan.
        const auto at = text.find (terminator, i);
        return at == std::string_view::npos ? text.size() : at + terminator.size();
    }

    bool startsAt (std::string_view text, size_t i, std::string_view prefix)
    {
        return text.compare (i, prefix.size(), prefix) == 0;
    }
}

bool XmlDepth::exceeds (const juce::String& text, int maxDepth)
{
    return exceeds (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxDepth);
}

bool XmlDepth::exceeds (const char* utf8, size_t numBytes, int maxDepth)
{
    const std::string_view text (utf8 != nullptr ? utf8 : "", utf8 != nullptr ? numBytes : 0);
    int depth = 0;
    size_t i = 0;

    while ((i = text.find ('<', i)) != std::string_view::npos)
    {
        const auto next = i + 1 < text.size() ? text[i + 1] : '\0';

        // Comments and CDATA are tested before the general '!' case because they may contain '>'
        // themselves.
        if (startsAt (text, i, "<!--"))
        {
            i = skipPast (text, i + 4, "-->");
        }
        else if (startsAt (text, i, "<![CDATA["))
        {
            i = skipPast (text, i + 9, "]]>");
        }
        else if (next == '?')
        {
            i = skipPast (text, i + 2, "?>");
        }
        else if (next == '!')
        {
            i = skipPast (text, i + 2, ">");
        }
        else if (next == '/')
        {
            // Stops at zero, so stray closing tags cannot build up credit that hides later opening
            // ones.
            depth = depth > 0 ? depth - 1 : 0;
            i = skipPast (text, i + 2, ">");
        }
        else
        {
            // An opening tag: to its '>' outside quotes; "/>" closes it at once.
            char quote = 0, previous = 0;
            size_t j = i + 1;

            for (; j < text.size(); ++j)
            {
                const auto c = text[j];

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }

                previous = c;
            }

            // previous is the character before '>'. With maxDepth 1, "<a><b/></a>" passes, since
            // "/>" leaves the depth at 1, but "<a><b>" reaches 2 and returns true.
            if (previous != '/' && ++depth > maxDepth)
                return true;

            // For an unclosed tag this is one past the size; find() accepts that and reports
            // nothing.
            i = j + 1;
        }
    }

    return false;
}
