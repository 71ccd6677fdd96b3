/*
 * Turns bytes or files into a juce::XmlElement after a scan has bounded their size and nesting.
 * decode makes UTF-8 text, parseChecked measures it and runs StrictScan over it, and JUCE's parser
 * gets that same text once the scan has found no reason to refuse it. The scan is a recursive
 * descent over one cursor, p: on success a step leaves p behind what it read, on failure a reason
 * goes up to run. parse and readFile return null on failure and put the reason in the optional
 * error text.
 */
#include "platform/SafeXml.h"
#include "platform/Utf8.h"

#include <cstring>

namespace
{
    // Compares ASCII ranges, so bytes of multi-byte UTF-8 characters fail here and a name holding
    // them is refused.
    bool isNameStart (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }

    bool isNameChar (char c)
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    bool isSpace (char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // A strict reading of the document: the part of XML that the program's
    // files use (ASCII names, end tags that match, quoted values, the five
    // named references and numbered characters, comments and CDATA, a
    // prolog and an end of comments and processing instructions).
    // On such text JUCE's parser takes the same path, so the depth counted
    // here is the depth it recurses to. Anything else is refused, since
    // where the parser is lenient its reading can differ from any scan.
    class StrictScan
    {
    public:
        // Keeps pointers into the text without copying it, so the text must outlive the scan. One
        // object serves one run, as p and depth are not reset.
        StrictScan (const char* text, size_t size, int maxDepthToAllow)
            : p (text), end (text + size), maxDepth (maxDepthToAllow) {}

        juce::String run()
        {
            if (const auto reason = skipCommentsAndInstructions(); reason.isNotEmpty())
                return reason;

            if (p == end)
                return "has no document element";

            // Comments have been skipped by now, so what still starts with "<!" is taken for a
            // declaration. This has to come before the test for '<', which it would also pass.
            if (startsWith ("<!"))
                return "has a document type declaration";

            if (*p == '<')
                return element() ? afterDocumentElement() : why;

            return notWellFormed;
        }

    private:
        static constexpr const char* incomplete = "is not complete";
        static constexpr const char* notWellFormed = "is not well-formed";

        const char* p;
        const char* const end;
        const int maxDepth;
        int depth = 0;
        juce::String why;

        // White space, comments and processing instructions, as may stand
        // before and after the document element; the reason when one of
        // them is not complete, else empty.
        juce::String skipCommentsAndInstructions()
        {
            for (;;)
            {
                skipSpace();

                if (startsWith ("<?"))
                {
                    if (! skipPast ("<?", "?>"))
                        return incomplete;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("<!--", "-->"))
                        return incomplete;
                }
                else
                {
                    return {};
                }
            }
        }

        // Only comments, processing instructions and white space follow the
        // document element.
        juce::String afterDocumentElement()
        {
            if (const auto reason = skipCommentsAndInstructions(); reason.isNotEmpty())
                return reason;

            return p == end ? juce::String() : juce::String ("has more after its document element");
        }

        bool fail (const char* reason)
        {
            why = reason;
            return false;
        }

        // Chooses the reason by the position: "<" alone ran out and is incomplete, "<1" has a
        // wrong character and is not well-formed.
        bool failAtEnd()  { return fail (p >= end ? incomplete : notWellFormed); }

        bool startsWith (const char* prefix) const
        {
            const auto length = std::strlen (prefix);
            return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
        }

        // Moves past the opening and then past the terminator, searched for
        // from the opening's end as the parser does.
        bool skipPast (const char* opening, const char* terminator)
        {
            p += std::strlen (opening);
            const auto length = std::strlen (terminator);

            // For "<!-->" just ">" is left after the opening, so the dashes are not used twice and
            // the comment counts as incomplete. The remaining length is compared first, so memcmp
            // stays inside the text.
            for (; (size_t) (end - p) >= length; ++p)
            {
                if (std::memcmp (p, terminator, length) == 0)
                {
                    p += length;
                    return true;
                }
            }

            p = end;
            return false;
        }

        void skipSpace()
        {
            while (p < end && isSpace (*p))
                ++p;
        }

        bool name()
        {
            // Gives no reason on failure; the caller picks one from where p stopped.
            if (p >= end || ! isNameStart (*p))
                return false;

            while (p < end && isNameChar (*p))
                ++p;

            return true;
        }

        // One of the five named references, or a character by its number
        // ("&#123;", "&#x7b;"). The parser reads a broken one up to any later
        // ';', markup included, takes any other name for one of a document
        // type, and stores any number as a character, a surrogate or zero too.
        bool reference()
        {
            for (auto* known : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            {
                if (startsWith (known))
                {
                    p += std::strlen (known);
                    return true;
                }
            }

            ++p;

            // A name other than the five ends here: in "&foo;" the character after '&' is 'f', not
            // '#'.
            if (p >= end || *p != '#')
                return failAtEnd();

            ++p;
            const bool hex = p < end && *p == 'x';
            p += hex ? 1 : 0;
            const auto* digits = p;
            juce::int64 code = 0;

            // Eight digits at most keep code far within 64 bits. A longer number, even one padded
            // with zeros, stops at its ninth digit, which is not ';', and is refused.
            for (; p < end && p - digits < 8; ++p)
            {
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                                       : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
                if (digit < 0)
                    break;

                code = code * (hex ? 16 : 10) + digit;
            }

            // "&#;" has no digits and fails here. "&#x41;" gives 4 * 16 + 1 = 65 and passes.
            if (p == digits || p >= end || *p != ';')
                return failAtEnd();

            if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return fail ("has a reference to no character");

            ++p;
            return true;
        }

        bool element()
        {
            ++p;
            const auto* tag = p;

            if (! name())
                return failAtEnd();

            const auto tagLength = (size_t) (p - tag);

            for (;;)
            {
                // Noted before the space is skipped, since an attribute must be set off by white
                // space: a="1"b="2" is refused at b.
                const bool spaced = p < end && isSpace (*p);
                skipSpace();

                if (p >= end)
                    return fail (incomplete);

                if (*p == '/')
                {
                    // An element closed in its own tag returns before depth is raised, as it has
                    // no content to go down into.
                    if (p + 1 < end && p[1] == '>')
                    {
                        p += 2;
                        return true;
                    }

                    return failAtEnd();
                }

                if (*p == '>')
                {
                    ++p;
                    break;
                }

                if (! spaced || ! attribute())
                    return failAtEnd();
            }

            // The document element counts as 1. With a limit of 2, the third of three nested open
            // tags is refused before its content is entered, which bounds the recursion between
            // element and content. content lowers depth again at the end tag, so siblings do not
            // add up.
            if (++depth > maxDepth)
                return fail ("nests elements too deeply");

            return content (tag, tagLength);
        }

        // Returns a plain false for the parts it finds missing; element then sets the reason.
        // Either quote may enclose the value, and the other one is ordinary text inside it.
        bool attribute()
        {
            if (! name())
                return false;

            skipSpace();

            if (p >= end || *p != '=')
                return false;

            ++p;
            skipSpace();

            if (p >= end || (*p != '"' && *p != '\''))
                return false;

            const char quote = *p++;

            while (p < end && *p != quote)
            {
                if (*p == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            if (p >= end)
                return false;

            ++p;
            return true;
        }

        // The element's content up to and including its end tag, which
        // must name the element.
        bool content (const char* tag, size_t tagLength)
        {
            for (;;)
            {
                // Plain text is passed over up to the next markup or reference. Text that runs to
                // the end means the end tag is absent.
                while (p < end && *p != '<' && *p != '&')
                    ++p;

                if (p >= end)
                    return fail (incomplete);

                // The order of the tests matters: comments and CDATA start with "<!" as well and
                // have to be recognised before the branch that refuses it. What is left after them
                // is a child element, read by element.
                if (*p == '&')
                {
                    if (! reference())
                        return false;
                }
                else if (startsWith ("</"))
                {
                    p += 2;
                    const auto* closing = p;

                    if (! name())
                        return failAtEnd();

                    // The length is compared first, so "</ab>" does not close "a" and memcmp reads
                    // no further than both names.
                    if ((size_t) (p - closing) != tagLength || std::memcmp (closing, tag, tagLength) != 0)
                        return fail ("closes an element it did not open");

                    skipSpace();

                    if (p >= end || *p != '>')
                        return failAtEnd();

                    ++p;
                    --depth;
                    return true;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("<!--", "-->"))
                        return fail (incomplete);
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast ("<![CDATA[", "]]>"))
                        return fail (incomplete);
                }
                else if (startsWith ("<!"))
                {
                    return fail ("has a document type declaration");
                }
                else if (startsWith ("<?"))
                {
                    // The parser never returns from one inside an element.
                    return fail ("has a processing instruction inside an element");
                }
                else if (! element())
                {
                    return false;
                }
            }
        }
    };
}

//==============================================================================
juce::String SafeXml::decode (const void* data, size_t size)
{
    auto* bytes = static_cast<const unsigned char*> (data);

    // The first two bytes tell UTF-16 in either byte order. The size is capped because JUCE takes
    // it as an int.
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        // JUCE decodes UTF-16; a lone surrogate can still leave a broken sequence.
        const auto text = juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
        const char* utf8 = text.toRawUTF8();
        return Utf8::repaired (utf8, std::strlen (utf8));
    }

    // The three mark bytes are dropped here, as the scan would take them for text before the
    // document element and refuse the document.
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return Utf8::repaired (static_cast<const char*> (data) + 3, size - 3);

    return Utf8::repaired (static_cast<const char*> (data), size);
}

juce::String SafeXml::checkStructure (const char* utf8, size_t size, int depthLimit)
{
    return StrictScan (utf8, size, depthLimit).run();
}

namespace
{
    // The document element, or null with the reason in why.
    std::unique_ptr<juce::XmlElement> parseChecked (const juce::String& text, juce::int64 maxBytes, juce::String& why,
                                                    int depthLimit = SafeXml::maxDepth)
    {
        const char* utf8 = text.toRawUTF8();
        const auto size = std::strlen (utf8);

        // Measured on the UTF-8 text, which can be longer than its source: a two-byte UTF-16 unit
        // can become three bytes.
        if ((juce::int64) size > maxBytes)
        {
            why = "is larger than " + juce::String (maxBytes) + " bytes";
            return {};
        }

        // This has to come before the parser, which recurses with the nesting and would already be
        // deep in it.
        why = SafeXml::checkStructure (utf8, size, depthLimit);

        if (why.isNotEmpty())
            return {};

        juce::XmlDocument document (text);
        auto root = document.getDocumentElement();

        if (root == nullptr)
            why = "does not parse (" + document.getLastParseError() + ")";

        return root;
    }

    // Lets callers leave with one return: null, with a sentence such as "The XML is not complete."
    // in error when one was given.
    std::unique_ptr<juce::XmlElement> failed (juce::String* error, const juce::String& subject, const juce::String& why)
    {
        if (error != nullptr)
            *error = subject + " " + why + ".";
        return {};
    }
}

std::unique_ptr<juce::XmlElement> SafeXml::parse (const juce::String& text, juce::int64 maxBytes,
                                                  juce::String* error, int depthLimit)
{
    juce::String why;
    auto root = parseChecked (text, maxBytes, why, depthLimit);
    return root != nullptr ? std::move (root) : failed (error, "The XML", why);
}

std::unique_ptr<juce::XmlElement> SafeXml::parse (const void* data, size_t size, juce::int64 maxBytes,
                                                  juce::String* error, int depthLimit)
{
    // Stops oversized input before it is decoded; parseChecked measures the decoded text again.
    if ((juce::int64) size > maxBytes)
        return failed (error, "The XML", "is larger than " + juce::String (maxBytes) + " bytes");

    return parse (decode (data, size), maxBytes, error, depthLimit);
}

std::unique_ptr<juce::XmlElement> SafeXml::readFile (const juce::File& file, juce::int64 maxBytes,
                                                     const juce::String& requiredTag, juce::String* error)
{
    const auto subject = file.getFullPathName();

    if (! file.existsAsFile())
        return failed (error, subject, "does not exist");

    if (file.getSize() > maxBytes)
        return failed (error, subject, "is larger than " + juce::String (maxBytes) + " bytes");

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return failed (error, subject, "cannot be read");

    // The file may have grown since its size was taken.
    juce::MemoryBlock bytes;
    // One byte more than the limit is asked for, so a file that grew shows up as too large instead
    // of being cut and read as incomplete.
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if ((juce::int64) bytes.getSize() > maxBytes)
        return failed (error, subject, "is larger than " + juce::String (maxBytes) + " bytes");

    juce::String why;
    auto root = parseChecked (decode (bytes.getData(), bytes.getSize()), maxBytes, why);

    if (root == nullptr)
        return failed (error, subject, why);

    // An empty requiredTag accepts any root element.
    if (requiredTag.isNotEmpty() && ! root->hasTagName (requiredTag))
        return failed (error, subject, "has no " + requiredTag + " root element");

    return root;
}
