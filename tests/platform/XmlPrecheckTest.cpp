// The check that outside XML gets before JUCE's parser sees it.

#include "platform/XmlPrecheck.h"

#include <gtest/gtest.h>

TEST (XmlPrecheck, RefusesWhatJucesParserCannotSurvive)
{
    const auto nested = [] (int depth)
    {
        juce::String s;
        for (int i = 0; i < depth; ++i) s << "<a x=\"1\">";
        for (int i = 0; i < depth; ++i) s << "</a>";
        return s;
    };

    struct Case { juce::String text; bool safe; };
    const Case cases[] = {
        { "<?xml version=\"1.0\"?> <R><S a=\"1\"/><S>text</S></R>", true },
        { nested (32), true },
        { nested (33), false },
        // Self-closing tags, comments, CDATA and quoted '>' do not nest.
        { "<R>" + juce::String::repeatedString ("<S/>", 100) + "</R>", true },
        { "<R><!--" + juce::String::repeatedString ("<a>", 100) + "--></R>", true },
        { "<R><![CDATA[" + juce::String::repeatedString ("<a>", 100) + "]]></R>", true },
        { "<R a=\"<b>\" c='>'/>", true },
        { "<R a=\"&amp;&lt;&#65;&#x41;\">&gt; &quot;</R>", true },
        // A processing instruction inside an element makes the parser loop.
        { "<R><?pi x?>\" text</R>", false },
        // Tags it reads differently after an error: all refused.
        { "<R a=\"1\" 1\" b=\"<?x\"/>", false },
        { "<R a=\"/>\"><R a=\"/>\"></R></R>", true },
        { "<R>&nope; </R>", false },
        { "<R a=\"&amp\"/>", false },
        { "<R><!DOCTYPE x></R>", false },
        { "<R></S></R></R>", false },
        { "<R a=1/>", false },
        { "not xml at all", true },
        { "", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XmlPrecheck::isSafeToParse (c.text, 32), c.safe) << c.text.substring (0, 60);

    // Broken UTF-8: a lead byte without its continuation.
    const char broken[] = { '<', 'R', ' ', 'a', '=', '"', (char) 0xf0, '"', '/', '>' };
    EXPECT_FALSE (XmlPrecheck::isSafeToParse (broken, sizeof (broken), 32));
    const char utf8[] = "<R a=\"\xc3\xa9\"/>";
    EXPECT_TRUE (XmlPrecheck::isSafeToParse (utf8, sizeof (utf8) - 1, 32));
}
