/*
 * Walks a document once from front to back and accepts it only when its markup keeps to a small
 * strict grammar and its elements nest no deeper than the caller allows. The public overloads
 * check size and UTF-8 first, then hand the bytes to a Scanner, whose run() picks a handler by the
 * characters at i. The handlers share i and depth: one that succeeds leaves i just past what it
 * read, and one that fails ends the scan. Elements still open at the end of the text do not fail
 * it.
 */
#include "platform/XmlPrecheck.h"

#include <limits>
#include <string_view>

namespace
{
    // The names the writers of our files use: ASCII only, so that the check
    // and JUCE's parser never read a name differently.
    bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool isSpace (char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // Reads the document the way JUCE's parser does, but refuses everything
    // that would send the parser down one of its error paths, where it goes
    // on reading from wherever it stopped: what passes here is parsed with
    // exactly the nesting counted here.
    class Scanner
    {
    public:
        Scanner (std::string_view t, int maxDepthToAllow) : text (t), maxDepth (maxDepthToAllow) {}

        bool run()
        {
            // The declaration is accepted only here, at the start. A "<?" or "<!DOCTYPE" met later
            // reaches openingTag(), where '?' and '!' are no name characters, and is refused.
            skipSpace();

            if (startsWith ("<?xml") && ! skipPast ("?>"))
                return false;

            while (i < text.size())
            {
                if (text[i] == '&')
                {
                    if (! entity())
                        return false;

                    continue;
                }

                // Plain text between tags carries no nesting, so it is stepped over byte by byte;
                // text without any markup passes this way.
                if (text[i] != '<')
                {
                    ++i;
                    continue;
                }

                if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (startsWith ("</"))
                {
                    if (! closingTag())
                        return false;
                }
                else if (! openingTag())
                {
                    return false;
                }
            }

            return true;
        }

    private:
        bool startsWith (std::string_view prefix) const
        {
            // compare() shortens the range to what is left of the text, so a prefix longer than
            // the rest simply does not match. It needs i <= text.size(), which every handler
            // keeps.
            return text.compare (i, prefix.size(), prefix) == 0;
        }

        bool skipPast (std::string_view terminator)
        {
            const auto at = text.find (terminator, i);

            if (at == std::string_view::npos)
                return false;

            i = at + terminator.size();
            return true;
        }

        void skipSpace()
        {
            while (i < text.size() && isSpace (text[i]))
                ++i;
        }

        bool name()
        {
            const auto start = i;

            while (i < text.size() && isNameChar (text[i]))
                ++i;

            return i > start;
        }

        bool closingTag()
        {
            i += 2;

            // The name is checked for form only and not compared with the opening tag's. Nesting
            // is a plain count, so a closing tag needs just one open element.
            if (! name())
                return false;

            skipSpace();

            if (i >= text.size() || text[i] != '>' || depth == 0)
                return false;

            ++i;
            --depth;
            return true;
        }

        bool openingTag()
        {
            ++i;

            if (! name())
                return false;

            for (;;)
            {
                // Noted before the white space is skipped, because an attribute must be set apart
                // from what precedes it: a="1" b="2" passes, a="1"b="2" is refused.
                const auto hadSpace = i < text.size() && isSpace (text[i]);
                skipSpace();

                if (i >= text.size())
                    return false;

                if (startsWith ("/>"))
                {
                    // An empty element opens and closes at once, so depth stays as it was.
                    i += 2;
                    return true;
                }

                if (text[i] == '>')
                {
                    ++i;
                    // Counted before the comparison: with maxDepth 2, "<a><b>" reaches depth 2 and
                    // passes, and a further "<c>" makes 3 and is refused.
                    return ++depth <= maxDepth;
                }

                // An attribute: name = "value" or 'value'.
                if (! hadSpace || ! name())
                    return false;

                skipSpace();

                if (i >= text.size() || text[i] != '=')
                    return false;

                ++i;
                skipSpace();

                if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
                    return false;

                // The opening quote is kept so that the other kind may stand inside the value, as
                // in 'say "hi"'.
                const auto quote = text[i++];

                while (i < text.size() && text[i] != quote)
                {
                    // entity() moves i past the whole entity itself, so only other characters are
                    // stepped over here.
                    if (text[i] != '&')
                        ++i;
                    else if (! entity())
                        return false;
                }

                if (i >= text.size())
                    return false;

                ++i;
            }
        }

        // The entities JUCE's writer uses. JUCE's reader takes any other as a
        // jump to the next ';', wherever that is.
        bool entity()
        {
            for (auto* known : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            {
                if (startsWith (known))
                {
                    i += std::string_view (known).size();
                    return true;
                }
            }

            // The hexadecimal form is tested first, because "&#" is a prefix of "&#x" as well.
            const auto hex = startsWith ("&#x");

            if (! hex && ! startsWith ("&#"))
                return false;

            i += hex ? 3 : 2;
            const auto start = i;

            // At most nine digits are taken. With "&#1234567890;" the loop stops at the tenth
            // digit, which is no ';', so the entity is refused. The cast by way of unsigned char
            // keeps bytes above 0x7f from turning negative.
            while (i < text.size() && i - start < 9
                   && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i]) >= 0
                           : (text[i] >= '0' && text[i] <= '9')))
                ++i;

            if (i == start || i >= text.size() || text[i] != ';')
                return false;

            ++i;
            return true;
        }

        // A view only: the caller's bytes must outlive the scanner.
        std::string_view text;
        const int maxDepth;
        // Elements open at i; never negative, since closingTag() refuses at 0.
        int depth = 0;
        size_t i = 0;
    };
}

bool XmlPrecheck::isSafeToParse (const juce::String& text, int maxDepth)
{
    return isSafeToParse (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxDepth);
}

bool XmlPrecheck::isSafeToParse (const char* utf8, size_t numBytes, int maxDepth)
{
    // Nothing to parse means nothing to nest, so empty input passes, whatever the limit.
    if (utf8 == nullptr || numBytes == 0)
        return true;

    // JUCE's text classes read past the end of broken UTF-8.
    if (numBytes > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
        return false;

    return Scanner ({ utf8, numBytes }, maxDepth).run();
}
