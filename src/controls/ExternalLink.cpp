/*
 * Sorts one trimmed string by its prefix into beat link, practice link or file path, then decodes
 * it. The kind stays refused until a decode succeeds, so a failing branch only has to set its
 * error.
 */
#include "controls/ExternalLink.h"
#include "practice/WebLoopImport.h"

ExternalLink::Checked ExternalLink::check (const juce::String& linkOrPath)
{
    Checked c;
    auto text = linkOrPath.trim();

    if ((size_t) text.getNumBytesAsUTF8() > WebLoopLimits::maxLinkBytes)
    {
        c.error = "it is too long";
        return c;
    }

    if (text.startsWith ("tonmarr://beats/"))
    {
        if (readBeatImportLink (text, c.beat))
        {
            c.kind = Kind::beat;
            c.text = text;
        }
        else
        {
            c.error = "the beat link does not decode";
        }

        return c;
    }

    if (text.startsWithIgnoreCase ("file://"))
        text = juce::URL::removeEscapeChars (text.substring (7));

    const auto isLink = text.startsWith ("tonmarr://");

    if (! isLink && ! juce::File::isAbsolutePath (text))
    {
        c.error = "it is neither a Tonmarr link nor a file path";
        return c;
    }

    if (! WebLoopImport::decode (text, c.loop, c.error))
    {
        // The kind is still refused here; decode has filled in the reason.
        c.practice = true;
        return c;
    }

    c.kind = isLink ? Kind::practiceLink : Kind::practiceFile;
    c.text = isLink ? text : juce::File (text).getFullPathName();
    c.error.clear();
    return c;
}
