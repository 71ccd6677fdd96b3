// The launch command-line grammar.

#include "practice/LaunchRequest.h"
#include "sources/BeatProject.h"
#include "support/BeatJson.h"
#include "support/WebLoopSamples.h"

#include <gtest/gtest.h>

// Parses whole command lines into a kind and a text: a link, a practice file, nothing to do, or
// invalid. Web-loop links and beat links both end up as the url kind, with or without the option
// in front. Separate tests pin the length limits and show that a beat link is accepted only when
// its data is complete.
TEST (LaunchRequest, ParsesCommandLines)
{
    const auto link = testsupport::linkFor (testsupport::sampleLoop());
    // Points into link's own storage, so link must stay alive and unchanged while the table is
    // used.
    const auto linkText = link.toRawUTF8();

    struct Case { juce::String line; int kind; const char* text; };
    // An option with a bad value is invalid, whereas a bare argument that is merely not a practice
    // file gives none. So "a*b" after --practice-file is invalid, but the bare path with "a?b" is
    // none.
    const Case cases[] = {
        { link, LaunchRequest::url, linkText },
        { "--practice-url " + link, LaunchRequest::url, linkText },
        { "--practice-url \"" + link + "\"", LaunchRequest::url, linkText },
        { "--practice-url " + link + " extra", LaunchRequest::invalid, "" },
        { link + "=", LaunchRequest::invalid, "" },
        { "--practice-url /home/p/a.tonmarr-practice", LaunchRequest::invalid, "" },
        { "", LaunchRequest::none, "" },
        { "   ", LaunchRequest::none, "" },
        { "--practice-file /home/p/Songs/a.tonmarr-practice", LaunchRequest::file, "/home/p/Songs/a.tonmarr-practice" },
        { "--practice-file \"/home/p/My Songs/a.TONMARR-PRACTICE\"", LaunchRequest::file, "/home/p/My Songs/a.TONMARR-PRACTICE" },
        { "--practice-file two words", LaunchRequest::invalid, "" },
        { "--practice-file", LaunchRequest::invalid, "" },
        { "--practice-file relative/a.tonmarr-practice", LaunchRequest::invalid, "" },
        { "--practice-file /home/CON/a.tonmarr-practice", LaunchRequest::invalid, "" },
        { "--practice-file /home/p/COM1.tonmarr-practice", LaunchRequest::invalid, "" },
        { "/home/p/a.tonmarr-practice", LaunchRequest::file, "/home/p/a.tonmarr-practice" },
        { "/home/p/a.pdf", LaunchRequest::none, "" },
        { "--whatever", LaunchRequest::none, "" },
        { "one two", LaunchRequest::invalid, "" },
        { "tonmarr://nothing-known", LaunchRequest::invalid, "" },
        { "--practice-url tonmarr://nothing-known", LaunchRequest::invalid, "" },
        { "--practice-file /home/p/a*b.tonmarr-practice", LaunchRequest::invalid, "" },
        { "/home/p/a?b.tonmarr-practice", LaunchRequest::none, "" },
        // An argument that is not UTF-8, as Linux allows.
        { juce::String::fromUTF8 ("--practice-f\x97\x93\x9a\xdf\xdd\xcf\x91\x8d" "erminated"), LaunchRequest::invalid, "" },
        { juce::String::fromUTF8 ("/home/p/\xe9t\xe9.tonmarr-practice"), LaunchRequest::invalid, "" },
    };

    for (const auto& c : cases)
    {
        const auto request = parseLaunchCommandLine (c.line);
        EXPECT_EQ (request.kind, c.kind) << c.line;
        // For links and files the text is the value without option or quotes; for none and invalid
        // it is empty.
        EXPECT_EQ (request.text, juce::String (c.text)) << c.line;
    }
}

TEST (LaunchRequest, LengthLimits)
{
    // One slash, 1006 letters and the 17 characters of the ending make 1024, the longest path
    // accepted here.
    const juce::String path = "/" + juce::String::repeatedString ("p", 1006) + ".tonmarr-practice";
    ASSERT_EQ (path.length(), 1024);
    EXPECT_TRUE (isValidPracticeFilePath (path));
    // Prefixing "/p" keeps the path absolute, so its 1026 characters are the reason for refusal.
    EXPECT_FALSE (isValidPracticeFilePath ("/p" + path));

    // 12064 characters are still parsed; one more is invalid.
    const auto line = juce::String::repeatedString (" ", 12064 - path.length()) + path;
    EXPECT_EQ (parseLaunchCommandLine (line).kind, LaunchRequest::file);
    EXPECT_EQ (parseLaunchCommandLine (" " + line).kind, LaunchRequest::invalid);
}

TEST (LaunchRequest, BeatLinksAreLinks)
{
    const auto beat = testsupport::beatJson (testsupport::silentGrid(), testsupport::silentGrid());
    const auto utf8 = beat.toStdString();
    // The data is Base64 in its URL form: "-" and "_" replace "+" and "/", and the "=" padding is
    // dropped.
    const auto link = "tonmarr://beats/import?data="
                    + juce::Base64::toBase64 (utf8.data(), utf8.size()).replace ("+", "-").replace ("/", "_").replace ("=", "");

    BeatProject decoded;
    // Decoding the link first shows that it is sound, so a failure below points to the
    // command-line parser.
    ASSERT_TRUE (readBeatImportLink (link, decoded));
    EXPECT_EQ (parseLaunchCommandLine (link).kind, LaunchRequest::url);
    EXPECT_EQ (parseLaunchCommandLine (link).text, link);
    EXPECT_EQ (parseLaunchCommandLine ("--practice-url " + link).kind, LaunchRequest::url);
    // Cutting one character leaves the prefix intact but damages the data, so matching the prefix
    // alone would not be enough.
    EXPECT_EQ (parseLaunchCommandLine (link.dropLastCharacters (1)).kind, LaunchRequest::invalid);
}
