// The web-loop codec: the strict JSON reader and its writer, links of the
// program's scheme, .tonmarr-practice files and the web looper page address.

#include "practice/WebLoop.h"
#include "support/TestSupport.h"
#include "support/WebLoopSamples.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using testsupport::JsonMembers;
using testsupport::jsonString;
using testsupport::linkFor;
using testsupport::TempFolder;

namespace
{
    // Text written as byte escapes has to go through fromUTF8, since the plain String constructor
    // expects ASCII.
    juce::String utf8 (const char* text)   { return juce::String::fromUTF8 (text); }

    // With a single character as the text, times is the length in characters, not bytes: 256 of a
    // two-byte character give 512 bytes. The length cases below depend on that difference.
    juce::String repeated (const char* utf8Text, int times)
    {
        return juce::String::repeatedString (juce::String::fromUTF8 (utf8Text), times);
    }

    // Checks the message along with the result: empty after success, the fixed invalid-JSON text
    // after a failure. Each case table that uses it therefore tests both.
    bool parses (const juce::String& text)
    {
        WebLoop loop;
        juce::String error;
        const auto ok = parseWebLoopJson (text, loop, error);
        EXPECT_EQ (error, ok ? juce::String() : juce::String (WebLoopMessages::invalidJson));
        return ok;
    }

    // Compares field by field, with the numbers compared exactly, so a round trip may not lose
    // even the last bit of a double. A field added to WebLoop has to be added here too, or its
    // loss would go unnoticed.
    void expectSameLoop (const WebLoop& a, const WebLoop& b)
    {
        EXPECT_EQ (a.videoId, b.videoId);
        EXPECT_EQ (a.title, b.title);
        EXPECT_EQ (a.artist, b.artist);
        EXPECT_EQ (a.contentType, b.contentType);
        EXPECT_EQ (a.loopName, b.loopName);
        EXPECT_EQ (a.notes, b.notes);
        EXPECT_EQ (a.entryId, b.entryId);
        EXPECT_EQ (a.catalogId, b.catalogId);
        EXPECT_EQ (a.startSeconds, b.startSeconds);
        EXPECT_EQ (a.endSeconds, b.endSeconds);
        EXPECT_EQ (a.playbackRate, b.playbackRate);
    }
}

TEST (WebLoopJson, AcceptsOnlyTheLoopsKeysWithValidValues)
{
    // The base is a valid loop from 12.5 to 30 seconds. Each case changes as little of it as
    // possible, so a refusal points to one rule.
    const auto base = JsonMembers::minimal();
    struct Case { const char* what; juce::String text; bool accepted; };

    // Text limits count characters while the 8192 limit counts bytes: 2048 three-byte characters
    // in the notes are 6144 bytes and still fit. The base is ASCII, so its length can be used for
    // padding to an exact byte count. Moving the start to 30 makes it equal to the end, which is
    // refused as empty. The literals with a line separator are split before the b because a hex
    // escape would otherwise take that letter as another digit.
    const Case cases[] = {
        { "minimal", base.text(), true },
        { "one key too many", base.with ("extra", "\"x\"").text(), false },
        { "empty entryId", base.with ("entryId", "\"\"").text(), true },
        { "catalogId", base.with ("catalogId", "\"riff-12\"").text(), true },
        { "missing notes", base.without ("notes").text(), false },
        { "version 1.0", base.with ("version", "1.0").text(), false },
        { "version 1e0", base.with ("version", "1e0").text(), false },
        { "version as text", base.with ("version", "\"1\"").text(), false },
        { "other schema", base.with ("schema", "\"tonmarr.practice.loops\"").text(), false },
        { "other provider", base.with ("provider", "\"vimeo\"").text(), false },
        { "rate 1.1", base.with ("playbackRate", "1.1").text(), false },
        { "rate 2.0", base.with ("playbackRate", "2.0").text(), true },
        { "rate 2e0", base.with ("playbackRate", "2e0").text(), true },
        { "rate 0.25", base.with ("playbackRate", "0.25").text(), true },
        { "whole day", base.with ("startSeconds", "0").with ("endSeconds", "86400").text(), true },
        { "beyond a day", base.with ("endSeconds", "86400.001").text(), false },
        { "empty loop", base.with ("startSeconds", "30").text(), false },
        { "negative start", base.with ("startSeconds", "-1").text(), false },
        { "start as text", base.with ("startSeconds", "\"0\"").text(), false },
        { "title of 256", base.with ("title", jsonString (repeated ("\xc3\xa9", 256))).text(), true },
        { "title of 257", base.with ("title", jsonString (repeated ("\xc3\xa9", 257))).text(), false },
        { "blank title", base.with ("title", "\"   \"").text(), false },
        { "title as number", base.with ("title", "7").text(), false },
        { "line feed and tab in notes", base.with ("notes", "\"a\\nb\\tc\"").text(), true },
        { "line feed in title", base.with ("title", "\"a\\nb\"").text(), false },
        { "carriage return in notes", base.with ("notes", "\"a\\rb\"").text(), false },
        { "line separator in notes", base.with ("notes", jsonString (utf8 ("a\xe2\x80\xa8" "b"))).text(), true },
        { "line separator in section", base.with ("loopName", jsonString (utf8 ("a\xe2\x80\xa8" "b"))).text(), false },
        { "notes of 2048", base.with ("notes", jsonString (repeated ("\xe6\xbc\xa2", 2048))).text(), true },
        { "notes of 2049", base.with ("notes", jsonString (repeated ("a", 2049))).text(), false },
        { "bidi override", base.with ("artist", jsonString (utf8 ("a\xe2\x80\xae" "b"))).text(), false },
        { "noncharacter escape", base.with ("title", "\"a\\ufffe\"").text(), false },
        { "replacement character", base.with ("title", "\"a\\ufffd\"").text(), false },
        { "emoji as surrogate escapes", base.with ("title", "\"\\ud83c\\udfb8 Riff\"").text(), true },
        { "lone surrogate escape", base.with ("title", "\"\\ud83c Riff\"").text(), false },
        { "content type Song", base.with ("contentType", "\"Song\"").text(), false },
        { "content type lesson", base.with ("contentType", "\"lesson\"").text(), true },
        { "source of another video", base.with ("sourceUrl", "\"https://www.youtube.com/watch?v=aaaaaaaaaaa\"").text(), false },
        { "short video id", base.with ("videoId", "\"dQw4w9WgXc\"").with ("sourceUrl", "\"https://www.youtube.com/watch?v=dQw4w9WgXc\"").text(), false },
        { "entryId of 65", base.with ("entryId", jsonString (repeated ("e", 65))).text(), false },
        { "8192 bytes", base.text() + juce::String::repeatedString (" ", 8192 - base.text().length()), true },
        { "8193 bytes", base.text() + juce::String::repeatedString (" ", 8193 - base.text().length()), false },
        { "an array", "[" + base.text() + "]", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parses (c.text), c.accepted) << c.what;
}

TEST (WebLoopJson, ReadsEveryFieldAndLeavesTheRecordAloneOnFailure)
{
    const auto text = JsonMembers::minimal().with ("artist", "\"Led Zeppelin\"").with ("notes", "\"slow\"")
                          .with ("contentType", "\"lesson\"").with ("entryId", "\"e1\"").with ("catalogId", "\"c1\"").text();
    WebLoop loop;
    // Starts with an old message to show that a successful parse clears it and does not merely
    // leave it alone.
    juce::String error = "stale";
    ASSERT_TRUE (parseWebLoopJson (text, loop, error));
    EXPECT_EQ (error, "");
    EXPECT_EQ (loop.videoId, "dQw4w9WgXcQ");
    EXPECT_EQ (loop.title, "Black Dog");
    EXPECT_EQ (loop.artist, "Led Zeppelin");
    EXPECT_EQ (loop.contentType, "lesson");
    EXPECT_EQ (loop.loopName, "Main riff");
    EXPECT_EQ (loop.notes, "slow");
    EXPECT_EQ (loop.entryId, "e1");
    EXPECT_EQ (loop.catalogId, "c1");
    EXPECT_EQ (loop.startSeconds, 12.5);
    EXPECT_EQ (loop.endSeconds, 30.0);
    EXPECT_EQ (loop.playbackRate, 1.0);

    // The loop is full at this point, so a reader that wrote fields before finding the bad title
    // would leave a visible change. Callers can rely on the record being all new or untouched.
    const auto before = loop;
    EXPECT_FALSE (parseWebLoopJson (JsonMembers::minimal().with ("title", "\"\"").text(), loop, error));
    EXPECT_EQ (error, WebLoopMessages::invalidJson);
    expectSameLoop (loop, before);
}

TEST (WebLoopJson, StrictSyntax)
{
    // Builds sixteen distinct keys, k0 to k15. The first fifteen form the largest accepted object
    // and the full set the smallest refused one; distinct names keep the repeated-key rule out of
    // it.
    juce::StringArray sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.add ("\"k" + juce::String (i) + "\":1");

    struct Case { const char* what; juce::String text; bool strict; };
    // These cases concern syntax alone, so keys that no loop has are accepted. The syntax is
    // narrower than standard JSON: true, null, nested values and escapes in keys are refused, and
    // numbers are limited to 18 integer digits and 32 characters in total. In the raw control byte
    // case the C++ escape puts a real tab into the string, whereas the doubled backslashes
    // elsewhere leave the escape for the reader to decode.
    const Case cases[] = {
        { "empty object", "{}", true },
        { "white space around", " \t\r\n{ \"a\" : \"b\" , \"c\":1 }\n", true },
        { "fifteen keys", "{" + juce::StringArray (sixteen.begin(), 15).joinIntoString (",") + "}", true },
        { "sixteen keys", "{" + sixteen.joinIntoString (",") + "}", false },
        { "repeated key", "{\"a\":1,\"a\":2}", false },
        { "escape in key", "{\"\\u0061\":1}", false },
        { "empty key", "{\"\":1}", true },
        { "trailing comma", "{\"a\":1,}", false },
        { "text after", "{\"a\":1} x", false },
        { "two objects", "{}{}", false },
        { "true", "{\"a\":true}", false },
        { "null", "{\"a\":null}", false },
        { "nested object", "{\"a\":{}}", false },
        { "array", "{\"a\":[1]}", false },
        { "escape of U+0000", "{\"a\":\"\\u0000\"}", false },
        { "escape of U+0001", "{\"a\":\"\\u0001\"}", true },
        { "short unicode escape", "{\"a\":\"\\u12\"}", false },
        { "unknown escape", "{\"a\":\"\\x41\"}", false },
        { "every simple escape", "{\"a\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\uABcd\"}", true },
        { "raw control byte", "{\"a\":\"a\tb\"}", false },
        { "unterminated string", "{\"a\":\"b}", false },
        { "leading zero", "{\"a\":01}", false },
        { "leading plus", "{\"a\":+1}", false },
        { "bare minus", "{\"a\":-}", false },
        { "dot without digits", "{\"a\":1.}", false },
        { "exponent without digits", "{\"a\":1e+}", false },
        { "signed exponent", "{\"a\":-0.5E-3}", true },
        { "18 integer digits", "{\"a\":123456789012345678}", true },
        { "19 integer digits", "{\"a\":1234567890123456789}", false },
        { "32 characters", "{\"a\":-1.22222222222222222222222222222}", true },
        { "33 characters", "{\"a\":-1.222222222222222222222222222222}", false },
        { "no object", "\"a\"", false },
        { "nothing", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isStrictJson (c.text), c.strict) << c.what;
}

TEST (WebLoopJson, TheWriterRoundTripsNonAsciiTextInRawUtf8)
{
    auto loop = testsupport::sampleLoop();
    loop.title = utf8 ("\xf0\x9f\x8e\xb8 Gitarrenriff \xe2\x80\x93 \xc3\xbc");
    loop.artist = utf8 ("\xe5\xb8\x83\xe8\xa2\x8b\xe5\xaf\x85\xe6\xb3\xb0");
    // The longest notes allowed, at 3 bytes a character, make 6144 bytes. Written as six-character
    // escapes they would need 12288 and break the reader's 8192-byte limit, so the writer has to
    // emit them raw.
    loop.notes = repeated ("\xe6\xbc\xa2", 2048);
    loop.entryId = "0123456789abcdef0123456789abcdef";
    loop.catalogId = "riff-12";
    // Neither this value nor the next has an exact binary or short decimal form, so the exact
    // comparison after the round trip fails if the writer rounds.
    loop.startSeconds = 0.1;
    loop.endSeconds = 1.0 / 3.0 + 60.0;

    for (bool multiLine : { false, true })
    {
        const auto text = webLoopToJsonText (loop, multiLine);
        EXPECT_FALSE (text.contains ("\\u")) << "non-ASCII text is written as it is";
        // None of the fields contains a line feed, so a raw one in the text can come only from the
        // multi-line layout.
        EXPECT_EQ (text.containsChar ('\n'), multiLine);

        WebLoop read;
        juce::String error;
        ASSERT_TRUE (parseWebLoopJson (text, read, error)) << text.substring (0, 300);
        expectSameLoop (read, loop);
    }

    EXPECT_TRUE (isReReadable (loop));

    // Keys in their fixed order; the optional ones only when set.
    juce::StringArray keys;
    // The object is kept in a variable because items() refers to it; calling items() on the
    // temporary in the loop header could leave that reference dangling.
    const auto object = webLoopToVar (loop);
    for (const auto& item : object.items())
        keys.add (item.key());
    // The order is part of the format. A plain nlohmann::json object would sort its keys by name,
    // so this also guards the choice of an object type that keeps insertion order.
    EXPECT_EQ (keys.joinIntoString (","), "schema,version,provider,videoId,sourceUrl,title,artist,contentType,"
                                          "loopName,notes,startSeconds,endSeconds,playbackRate,entryId,catalogId");
    EXPECT_FALSE (webLoopToVar (testsupport::sampleLoop()).contains ("entryId"));
    // The number type matters because the reader refuses 1.0 as a version.
    EXPECT_TRUE (webLoopToVar (loop)["version"].is_number_integer());

    // What the reader refuses, the re-read refuses too.
    auto renamed = loop;
    renamed.loopName = " ";
    EXPECT_FALSE (isReReadable (renamed));
    auto endless = loop;
    // JSON has no way to write NaN, so such a loop cannot come back as the value it was.
    endless.endSeconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (isReReadable (endless));
}

TEST (WebLoopUtf8, RefusesMalformedSequences)
{
    // The bytes are held in a std::string so that a case can contain a zero byte, which a plain C
    // string would end at.
    struct Case { const char* what; std::string bytes; bool valid; };
    // The bounds are tested on both sides: f4 8f bf bf is U+10FFFF, the last code point, and f4 90
    // 80 80 is the one after it. The last case gives its length of 3 explicitly to keep the bytes
    // after the zero. The invalid ff there is never reached, so callers that must refuse zero
    // bytes need a check of their own.
    const Case cases[] = {
        { "ASCII", "abc", true },
        { "two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8", true },
        { "highest code point", "\xf4\x8f\xbf\xbf", true },
        { "overlong zero", "\xc0\x80", false },
        { "overlong slash", "\xe0\x80\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "truncated", "\xe2\x82", false },
        { "stray continuation", "a\x80", false },
        { "invalid lead", "\xff", false },
        { "zero ends the check", std::string ("a\0\xff", 3), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
}

TEST (WebLoopLink, DecodesOnlyCanonicalLinksOfTheScheme)
{
    const auto json = JsonMembers::minimal().text();
    const auto good = linkFor (json);
    const auto payload = good.fromFirstOccurrenceOf ("data=", false, false);
    // A base64 payload whose length is a multiple of 4 uses each bit of its last character. With a
    // remainder of 2 or 3, that character has 4 or 2 unused bits, which the next case needs.
    ASSERT_NE (payload.length() % 4, 0) << "the sample needs a payload whose last character carries spare bits";

    // The lowest bit of the last character never carries data.
    const juce::String alphabet ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    const auto last = alphabet.indexOfChar (payload.getLastCharacter());
    // Flipping the lowest bit moves to the neighbouring letter, for example index 8, I, to index
    // 9, J. Both spellings stand for the same bytes, and just the one with zero spare bits is
    // accepted.
    const auto twin = good.dropLastCharacters (1) + juce::String::charToString (alphabet[last ^ 1]);

    // Encodes raw bytes with an explicit size, so that invalid UTF-8 and zero bytes can be put
    // into a link without passing through a String.
    const auto linkOfBytes = [] (const std::string& bytes)
    {
        return "tonmarr://practice/save?data=" + testsupport::base64Url (bytes.data(), bytes.size());
    };

    struct Case { const char* what; juce::String link; const char* error; };
    // For the length case, a payload with remainder 2 gets 3 more characters and one with
    // remainder 3 gets 2, so both end at remainder 1, which no base64 text can have. A JSON text
    // of 8192 bytes encodes to 10923 characters and so stays under the 12000-byte link limit. The
    // last case decodes properly but holds a bad rate, so it reports the JSON error and not the
    // link error.
    const Case cases[] = {
        { "canonical", good, "" },
        { "other bits in the last character", twin, WebLoopMessages::invalidLink },
        { "padded", linkFor (json + " ") + "=", WebLoopMessages::invalidLink },
        { "length 4n+1", good + (payload.length() % 4 == 0 ? "A" : juce::String::repeatedString ("A", 5 - payload.length() % 4)), WebLoopMessages::invalidLink },
        { "standard base64 characters", good.replace ("data=", "data=+/"), WebLoopMessages::invalidLink },
        { "empty payload", "tonmarr://practice/save?data=", WebLoopMessages::invalidLink },
        { "capital scheme", good.replace ("tonmarr://", "Tonmarr://"), WebLoopMessages::invalidLink },
        { "another path", good.replace ("save", "open"), WebLoopMessages::invalidLink },
        { "beyond 12000 bytes", good + juce::String::repeatedString ("A", 12004 - good.length()), WebLoopMessages::invalidLink },
        { "more than 8192 bytes", linkFor (json + juce::String::repeatedString (" ", 8193 - json.length())), WebLoopMessages::invalidLink },
        { "8192 bytes", linkFor (json + juce::String::repeatedString (" ", 8192 - json.length())), "" },
        { "not UTF-8", linkOfBytes ("{\"a\":\"\xff\"}"), WebLoopMessages::invalidLink },
        { "zero byte", linkOfBytes (std::string ("{}\0", 3)), WebLoopMessages::invalidLink },
        { "wrong JSON", linkFor (JsonMembers::minimal().with ("playbackRate", "3").text()), WebLoopMessages::invalidJson },
    };

    for (const auto& c : cases)
    {
        WebLoop loop;
        // A marker value: it must survive each failed decode and be replaced by the sample's title
        // after a successful one.
        loop.title = "kept";
        juce::String error;
        const bool ok = decodeWebLoopLink (c.link, loop, error);
        EXPECT_EQ (ok, juce::String (c.error).isEmpty()) << c.what;
        EXPECT_EQ (error, juce::String (c.error)) << c.what;
        EXPECT_EQ (loop.title, ok ? juce::String ("Black Dog") : juce::String ("kept")) << c.what;
    }
}

TEST (WebLoopFile, ReadsSmallRegularPracticeFiles)
{
    TempFolder temp;
    const auto json = JsonMembers::minimal().text();
    const auto write = [&temp] (const juce::String& name, const juce::String& text)
    {
        const auto file = temp / name;
        // Written as UTF-8 without a byte order mark and with plain line feeds, so the file size
        // equals the length of the ASCII text and the 8192 and 8193 cases hit the limit exactly.
        file.replaceWithText (text, false, false, "\n");
        return file;
    };

    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // A reader that opened it in the ordinary way would hang the test instead of failing it.
    const auto fifo = temp / "pipe.tonmarr-practice";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // The folder has the right extension, so it has to be refused for not being a regular file.
    const auto folder = temp / "folder.tonmarr-practice";
    ASSERT_TRUE (folder.createDirectory().wasOk());

    struct Case { const char* what; juce::File file; const char* error; };
    // The write calls run while the table is being built, so the files exist before the loop
    // starts. Problems with the file itself give the file error; a readable file with a bad loop
    // gives the JSON error.
    const Case cases[] = {
        { "valid", write ("My Loop.tonmarr-practice", json), "" },
        { "extension in capitals", write ("b.TONMARR-PRACTICE", json), "" },
        { "exactly 8192 bytes", write ("c.tonmarr-practice", json + juce::String::repeatedString (" ", 8192 - json.length())), "" },
        { "8193 bytes", write ("d.tonmarr-practice", json + juce::String::repeatedString (" ", 8193 - json.length())), WebLoopMessages::invalidFile },
        { "empty", write ("e.tonmarr-practice", ""), WebLoopMessages::invalidFile },
        { "other extension", write ("f.json", json), WebLoopMessages::invalidFile },
        { "missing", temp / "g.tonmarr-practice", WebLoopMessages::invalidFile },
        { "a FIFO, refused without waiting for a writer", fifo, WebLoopMessages::invalidFile },
        { "a folder", folder, WebLoopMessages::invalidFile },
        { "wrong JSON", write ("i.tonmarr-practice", JsonMembers::minimal().without ("title").text()), WebLoopMessages::invalidJson },
    };

    for (const auto& c : cases)
    {
        WebLoop loop;
        juce::String error;
        EXPECT_EQ (readWebLoopFile (c.file, loop, error), juce::String (c.error).isEmpty()) << c.what;
        EXPECT_EQ (error, juce::String (c.error)) << c.what;
    }

    // Bytes that are not UTF-8 at all.
    const auto raw = temp / "raw.tonmarr-practice";
    const char overlong[] = "{\"a\":\"\xc0\x80\"}";
    // The size leaves out the literal's closing zero, so the overlong pair is the one thing wrong
    // with the file's encoding.
    ASSERT_TRUE (raw.replaceWithData (overlong, sizeof (overlong) - 1));
    WebLoop loop;
    juce::String error;
    EXPECT_FALSE (readWebLoopFile (raw, loop, error));
    EXPECT_EQ (error, WebLoopMessages::invalidFile);
}

TEST (WebLooperUrl, CarriesTheLoopInTheFragmentEncodedTwice)
{
    auto loop = testsupport::sampleLoop();
    // The notes contain the characters that would break a query string if left as they are: a
    // percent sign, an ampersand, an equals sign and a non-ASCII letter.
    loop.notes = utf8 ("50% & more = \xc3\xbc");
    loop.entryId = "e1";

    // Values are encoded once on their own and again with the whole parameter list, so an
    // ampersand in the notes becomes %26 and then %2526, while one between parameters is encoded
    // once, as %26. Decoding the fragment once gives back a list that can still be split
    // correctly. The times have three decimals, 12.5 becoming 12.500, but the speed is written in
    // its shortest form.
    EXPECT_EQ (makeWebLooperUrl (loop),
               "https://tonmarr.app/practice#"
               "video%3DdQw4w9WgXcQ%26a%3D12.500%26b%3D30.250%26speed%3D0.75%26section%3DMain%2520riff"
               "%26title%3DBlack%2520Dog%26artist%3DLed%2520Zeppelin%26type%3Dsong"
               "%26notes%3D50%2525%2520%2526%2520more%2520%253D%2520%25C3%25BC%26entryId%3De1");

    auto unnamed = loop;
    // A loop without a name gives no address at all, so callers have to handle an empty result.
    unnamed.loopName = {};
    EXPECT_EQ (makeWebLooperUrl (unnamed), "");

    const auto song = juce::URL().withParameter ("title", "AC/DC (live)").withParameter ("artist", "");
    // The slash becomes %2F and then %252F, while the parentheses stay as they are. A parameter
    // with an empty value keeps its name but loses the equals sign, and with no parameters the #
    // is left out too.
    EXPECT_EQ (webLooperPageUrl (song), "https://tonmarr.app/practice#title%3DAC%252FDC%2520(live)%26artist");
    EXPECT_EQ (webLooperPageUrl (juce::URL()), "https://tonmarr.app/practice");

    for (double rate : { 0.25, 0.5, 1.0, 1.25, 2.0 })
        EXPECT_EQ (formatShortestNumber (rate).getDoubleValue(), rate);
    EXPECT_EQ (formatShortestNumber (1.0), "1");
    // The sum is slightly more than 0.3 and needs 17 significant digits, so shortest means the
    // fewest digits that read back as the same double, not a rounded display value.
    EXPECT_EQ (formatShortestNumber (0.1 + 0.2).getDoubleValue(), 0.1 + 0.2);
}
