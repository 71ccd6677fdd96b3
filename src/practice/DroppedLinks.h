#pragma once

#include <juce_core/juce_core.h>

// What a drop on the Practice view carries, read as links: entries of a
// file drop (paths, or links that the desktop's drag delivered as files),
// Internet shortcut and freedesktop link files, and dropped text, which may
// hold a link among other lines or a host typed without a scheme.
//
// Stateless; message thread (the shortcut files are read there, small and
// regular files only, so a FIFO or a huge file never stalls the view).
namespace DroppedLinks
{
    // Text and shortcut files above this size are ignored.
    constexpr int maxTextBytes = 64 * 1024;

    // Text a drop may be read as: well-formed UTF-8 (a drag's bytes arrive
    // unchecked, and JUCE's path and search calls can loop forever on broken
    // sequences) within the size cap.
    bool isWellFormed (const juce::String& text);

    // The trimmed text starts with https:// or http://, in any letter case.
    bool isWebLink (const juce::String& text);

    // The link an entry of a drop stands for: a web link up to its first line
    // break, or the URL= line of a .url or .desktop shortcut file; empty else.
    juce::String linkFromDroppedEntry (const juce::String& entry);

    // The first link in dropped text: the text itself, else its first line
    // holding one, else its first line read as a bare host; empty for none.
    juce::String extractWebLink (const juce::String& text);

    // A host typed without a scheme ("example.com/tab", "tabs.org:8080/x")
    // as an https link; empty when the text is not such a host.
    juce::String bareDomainToLink (const juce::String& text);

    // A dropped link as it may be stored and opened: the drag has already
    // decoded its escapes, so blanks, quotes and other characters a web
    // address cannot hold are escaped again; empty when the result is not a
    // well-formed http or https address.
    juce::String checkedLink (const juce::String& link);

    // A link to a page of the video site (a lesson), not a tab or sheet page.
    bool isVideoLink (const juce::String& link);
}
