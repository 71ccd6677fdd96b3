/*
 * Turns dropped entries and text into web links by trying readings in a fixed order: a link as it
 * stands, a shortcut file named by an absolute path and, for text alone, a bare host.
 * extractWebLink applies the first two to the whole text and then to its lines by way of
 * linkFromDroppedEntry, and falls back on bareDomainToLink. checkedLink is a separate step for a
 * link already found: it escapes what an address cannot hold, then has isWebPageAddress judge the
 * result.
 */
#include "practice/DroppedLinks.h"
#include "platform/PosixIo.h"
#include "practice/BrowserWindow.h"
#include "practice/WebLoop.h"

#include <cstring>

namespace DroppedLinks
{
    namespace
    {
        juce::String shortcutFileLink (const juce::File& file)
        {
            juce::MemoryBlock data;

            // Size and encoding are settled on the raw bytes, before a String is made and
            // searched.
            if (PosixIo::readRegularFile (file, (size_t) maxTextBytes, data) != PosixIo::ReadResult::ok
                 || ! isValidUtf8 (data.getData(), data.getSize()))
                return {};

            const auto text = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());

            for (const auto& line : juce::StringArray::fromLines (text))
            {
                const auto trimmed = line.trim();

                // "URL=" in any letter case; desktop entries may put blanks around the "=".
                if (trimmed.startsWithIgnoreCase ("URL") && trimmed.substring (3).trimStart().startsWithChar ('='))
                    return trimmed.fromFirstOccurrenceOf ("=", false, false).trim();
            }

            return {};
        }

        bool isShortcutFile (const juce::File& file)
        {
            return file.hasFileExtension ("url") || file.hasFileExtension ("desktop");
        }
    }

    bool isWellFormed (const juce::String& text)
    {
        // The raw bytes only: JUCE's own length count decodes, and runs past
        // the end of a broken sequence.
        const auto* raw = text.toRawUTF8();
        const auto bytes = std::strlen (raw);
        return bytes <= (size_t) maxTextBytes && isValidUtf8 (raw, bytes);
    }

    bool isWebLink (const juce::String& text)
    {
        if (! isWellFormed (text))
            return false;

        const auto t = text.trim();
        return t.startsWithIgnoreCase ("https://") || t.startsWithIgnoreCase ("http://");
    }

    juce::String linkFromDroppedEntry (const juce::String& entry)
    {
        if (! isWellFormed (entry))
            return {};

        if (isWebLink (entry))
            return entry.trim().upToFirstOccurrenceOf ("\n", false, false).upToFirstOccurrenceOf ("\r", false, false).trim();

        const auto path = entry.trim();

        // Only absolute paths name files: a drag's "file://host/p" leaves "host/p".
        if (! path.startsWithChar ('/') || path.containsAnyOf ("\r\n"))
            return {};

        const juce::File file (path);

        if (isShortcutFile (file) && file.existsAsFile())
            return shortcutFileLink (file);

        return {};
    }

    juce::String extractWebLink (const juce::String& text)
    {
        if (! isWellFormed (text))
            return {};

        // The whole text is tried before its lines, so text that begins with a link needs no
        // splitting.
        const auto trimmed = text.trim();
        auto link = linkFromDroppedEntry (trimmed);

        if (link.isNotEmpty())
            return link;

        const auto lines = juce::StringArray::fromLines (trimmed);

        for (const auto& line : lines)
        {
            link = linkFromDroppedEntry (line);

            if (link.isNotEmpty())
                return link;
        }

        return lines.isEmpty() ? juce::String() : bareDomainToLink (lines[0]);
    }

    juce::String bareDomainToLink (const juce::String& text)
    {
        if (! isWellFormed (text))
            return {};

        const auto t = text.trim();

        if (t.isEmpty() || t.containsAnyOf (" \t\r\n\\\"<>") || t.contains ("://"))
            return {};

        const auto end = t.indexOfAnyOf ("/?#");
        auto host = end < 0 ? t : t.substring (0, end);
        const auto colon = host.indexOfChar (':');

        if (colon >= 0)
        {
            const auto port = host.substring (colon + 1);

            if (port.isEmpty() || ! port.containsOnly ("0123456789"))
                return {};

            host = host.substring (0, colon);
        }

        if (! host.containsChar ('.') || host.startsWithChar ('.') || host.startsWithChar ('-') || host.endsWithChar ('-')
             || host.contains ("..") || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
            return {};

        const auto ending = host.fromLastOccurrenceOf (".", false, false);

        if (ending.length() < 2 || ! ending.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            return {};

        return "https://" + t;
    }

    juce::String checkedLink (const juce::String& link)
    {
        if (! isWellFormed (link))
            return {};

        const auto t = link.trim();

        if (! isWebLink (t))
            return {};

        juce::String escaped;
        const auto utf8 = t.toStdString();

        // Works on bytes, so a character outside ASCII becomes several escapes: "é" gives
        // "%C3%A9". A tab is padded to "%09". '%' itself passes unchanged, so escapes already
        // present are not escaped twice.
        for (const auto byte : utf8)
        {
            const auto c = (unsigned char) byte;

            if (c <= 0x20 || c >= 0x7f || c == '"' || c == '`' || c == '<' || c == '>' || c == '\\')
                escaped << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
            else
                escaped << (juce::juce_wchar) c;
        }

        // Judged after escaping, so the length cap applies to the grown text, and a blank in the
        // host, now "%20", is refused because '%' is no host character.
        return isWebPageAddress (escaped) ? escaped : juce::String();
    }

    bool isVideoLink (const juce::String& link)
    {
        const auto lower = link.toLowerCase();
        return lower.contains ("youtube.com/") || lower.contains ("youtu.be/");
    }
}
