#include "platform/SafeXml.h"
#include "platform/Utf8.h"

#include <cstring>

namespace
{
    bool startsWith (const char* p, const char* end, const char* prefix)
    {
        const auto length = std::strlen (prefix);
        return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
    }

    // The first byte after the terminator found from p, or null.
    const char* skipPast (const char* p, const char* end, const char* terminator)
    {
        const auto length = std::strlen (terminator);

        for (; (size_t) (end - p) >= length; ++p)
            if (std::memcmp (p, terminator, length) == 0)
                return p + length;

        return nullptr;
    }
}

//==============================================================================
juce::String SafeXml::decode (const void* data, size_t size)
{
    auto* bytes = static_cast<const unsigned char*> (data);

    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        // JUCE decodes UTF-16; a lone surrogate can still leave a broken sequence.
        const auto text = juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
        const char* utf8 = text.toRawUTF8();
        return Utf8::repaired (utf8, std::strlen (utf8));
    }

    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return Utf8::repaired (static_cast<const char*> (data) + 3, size - 3);

    return Utf8::repaired (static_cast<const char*> (data), size);
}

juce::String SafeXml::checkStructure (const char* utf8, size_t size)
{
    const char* p = utf8;
    const char* const end = utf8 + size;
    int depth = 0;

    while ((p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)))) != nullptr)
    {
        if (startsWith (p, end, "<!--"))
            p = skipPast (p + 4, end, "-->");
        else if (startsWith (p, end, "<![CDATA["))
            p = skipPast (p + 9, end, "]]>");
        else if (startsWith (p, end, "<!"))
            return "has a document type declaration";
        else if (startsWith (p, end, "<?"))
            p = skipPast (p + 2, end, "?>");
        else if (startsWith (p, end, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            p = skipPast (p + 2, end, ">");
        }
        else
        {
            // An opening tag: its end is the first '>' outside quoted values.
            char quote = 0;
            const char* q = p + 1;

            for (; q < end; ++q)
            {
                if (quote != 0)
                {
                    if (*q == quote)
                        quote = 0;
                }
                else if (*q == '"' || *q == '\'')
                {
                    quote = *q;
                }
                else if (*q == '>')
                {
                    break;
                }
            }

            if (q == end)
                return "is not complete";

            if (q[-1] != '/' && ++depth > maxDepth)
                return "nests elements too deeply";

            p = q + 1;
        }

        if (p == nullptr)
            return "is not complete";
    }

    return {};
}

namespace
{
    // The document element, or null with the reason in why.
    std::unique_ptr<juce::XmlElement> parseChecked (const juce::String& text, juce::int64 maxBytes, juce::String& why)
    {
        const char* utf8 = text.toRawUTF8();
        const auto size = std::strlen (utf8);

        if ((juce::int64) size > maxBytes)
        {
            why = "is larger than " + juce::String (maxBytes) + " bytes";
            return {};
        }

        why = SafeXml::checkStructure (utf8, size);

        if (why.isNotEmpty())
            return {};

        juce::XmlDocument document (text);
        auto root = document.getDocumentElement();

        if (root == nullptr)
            why = "does not parse (" + document.getLastParseError() + ")";

        return root;
    }

    std::unique_ptr<juce::XmlElement> failed (juce::String* error, const juce::String& subject, const juce::String& why)
    {
        if (error != nullptr)
            *error = subject + " " + why + ".";
        return {};
    }
}

std::unique_ptr<juce::XmlElement> SafeXml::parse (const juce::String& text, juce::int64 maxBytes,
                                                  juce::String* error)
{
    juce::String why;
    auto root = parseChecked (text, maxBytes, why);
    return root != nullptr ? std::move (root) : failed (error, "The XML", why);
}

std::unique_ptr<juce::XmlElement> SafeXml::parse (const void* data, size_t size, juce::int64 maxBytes,
                                                  juce::String* error)
{
    if ((juce::int64) size > maxBytes)
        return failed (error, "The XML", "is larger than " + juce::String (maxBytes) + " bytes");

    return parse (decode (data, size), maxBytes, error);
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
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if ((juce::int64) bytes.getSize() > maxBytes)
        return failed (error, subject, "is larger than " + juce::String (maxBytes) + " bytes");

    juce::String why;
    auto root = parseChecked (decode (bytes.getData(), bytes.getSize()), maxBytes, why);

    if (root == nullptr)
        return failed (error, subject, why);

    if (requiredTag.isNotEmpty() && ! root->hasTagName (requiredTag))
        return failed (error, subject, "has no " + requiredTag + " root element");

    return root;
}
