/*
 * Goes through the text from left to right, copying what lies before each match of the home path,
 * then either the mark or the path itself.
 */
#include "app/HomeFolderText.h"

const char* const homeFolderMark = "~";

namespace
{
    bool isPathBoundary (juce::juce_wchar c)
    {
        return c == 0 || c == '/' || c == '\\' || c == '"' || c == '\''
            || juce::CharacterFunctions::isWhitespace (c);
    }
}

juce::String replaceHomeFolder (const juce::String& text, const juce::String& homePath)
{
    auto home = homePath;
    // A trailing slash would become part of the match, and the boundary test would then look at
    // the first letter of the next folder.
    while (home.length() > 1 && home.endsWithChar ('/'))
        home = home.dropLastCharacters (1);

    // A root or empty home would redact every path.
    if (home.isEmpty() || home == "/" || ! text.contains (home))
        return text;

    juce::String result;
    int from = 0;

    for (;;)
    {
        const int at = text.indexOf (from, home);
        if (at < 0)
            break;

        const int end = at + home.length();
        result += text.substring (from, at);

        // With home "/home/me", "/home/me/a" becomes "~/a" while "/home/menu" stays. At the end of
        // the text the character read is 0, which counts as a boundary.
        if (isPathBoundary (text[end]))
            result += homeFolderMark;
        else
            result += home;

        from = end;
    }

    return result + text.substring (from);
}
