#include "app/LibraryXml.h"
#include "platform/XmlPrecheck.h"
#include <cstring>
#include <limits>

namespace
{
    // Where the root element starts, after the declaration, instructions,
    // comments and white space before it; -1 when there is none.
    int rootElementStart (const juce::String& text)
    {
        int i = 0;

        for (;;)
        {
            i = text.indexOfChar (i, '<');

            if (i < 0)
                return -1;

            if (text.substring (i, i + 2) == "<?")
                i = text.indexOf (i, "?>");
            else if (text.substring (i, i + 4) == "<!--")
                i = text.indexOf (i, "-->");
            else
                return i;

            if (i < 0)
                return -1;
        }
    }

    // True when every element the text opens is closed again, none lies
    // deeper than maxDepth, no document type is declared (whose entities the
    // parser would expand) and no processing instruction follows the start
    // of the root. The parser itself takes a cut-off file for the part it
    // could read, and loops for ever on an instruction followed by text
    // where it expects content (also where it recovers from a broken tag).
    bool hasAcceptableStructure (const juce::String& text, int maxDepth)
    {
        const auto root = rootElementStart (text);

        if (root < 0 || text.indexOf (root, "<?") >= 0)
            return false;

        auto p = text.getCharPointer();
        int depth = 0, numElements = 0;

        auto skipPast = [&p] (const char* terminator)
        {
            const auto found = p.indexOf (juce::CharPointer_ASCII (terminator));

            if (found < 0)
                return false;

            p += found + (int) std::strlen (terminator);
            return true;
        };

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            ++p;

            if (*p == '?')
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
            {
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (*p == '!')
            {
                return false;
            }
            else if (*p == '/')
            {
                if (--depth < 0 || ! skipPast (">"))
                    return false;
            }
            else
            {
                // A start tag; quoted attribute values may hold '>' and '/'.
                juce::juce_wchar quote = 0, last = 0;
                bool closed = false;

                while (! p.isEmpty() && ! closed)
                {
                    const auto c = p.getAndAdvance();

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
                        closed = true;
                        ++numElements;

                        if (last != '/' && ++depth > maxDepth)
                            return false;
                    }

                    last = c;
                }

                if (! closed)
                    return false;
            }
        }

        return depth == 0 && numElements > 0;
    }
}

juce::String LibraryXml::textFromData (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0
        || (numBytes == 3 && juce::CharPointer_UTF8::isByteOrderMark (data)))
        return {};

    return juce::String::createStringFromData (data, (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max()));
}

double LibraryXml::readDouble (const juce::XmlElement& e, const char* name, double fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    auto text = e.getStringAttribute (name);
    const auto mark = text.indexOfAnyOf ("eE");

    if (mark >= 0)
    {
        auto i = mark + 1;

        if (i < text.length() && (text[i] == '+' || text[i] == '-'))
            ++i;

        const auto digitsStart = i;

        while (i < text.length() && text[i] == '0')
            ++i;

        const auto significantStart = i;

        while (i < text.length() && juce::CharacterFunctions::isDigit (text[i]))
            ++i;

        if (i - significantStart > 4)
            text = text.substring (0, digitsStart) + "9999" + text.substring (i);
    }

    return text.getDoubleValue();
}

std::unique_ptr<juce::XmlElement> LibraryXml::parse (const juce::String& text, int maxDepth)
{
    // The outside-XML check refuses references the parser cannot read.
    if (! XmlPrecheck::isSafeToParse (text, maxDepth) || ! hasAcceptableStructure (text, maxDepth))
        return {};

    return juce::XmlDocument (text).getDocumentElement();
}

bool LibraryXml::readBool (const juce::XmlElement& e, const char* name, bool fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    const auto text = e.getStringAttribute (name).trimStart();
    return text.isNotEmpty() && juce::String ("1tTyY").containsChar (text[0]);
}

int LibraryXml::readInt (const juce::XmlElement& e, const char* name, int fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    auto p = e.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        value = juce::jmin ((juce::int64) 1 << 32, value * 10 + (*p - '0'));
        ++p;
    }

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), negative ? -value : value);
}
