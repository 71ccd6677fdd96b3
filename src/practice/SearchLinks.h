#pragma once

#include <juce_core/juce_core.h>

// The addresses the program builds to search the web for a song: the video
// site's search results and the web search, and the query encoding they
// share with the web looper page's fragment. No state; any thread.

// Every byte of the text's UTF-8 form except letters, digits and _ - . ~ ( )
// written as %XX with upper-case digits (a space becomes %20).
juce::String percentEncode (const juce::String& text);

// name=value pairs joined by "&", both sides encoded as above; a pair whose
// value is empty is written as its name alone.
juce::String encodeQueryParameters (const juce::StringArray& names, const juce::StringArray& values);

// The video site's results page for the search text.
juce::String videoSearchAddress (const juce::String& searchText);

// The web search page for the search text.
juce::String webSearchAddress (const juce::String& searchText);
