// The beat reader and beat links: a valid version 1 beat with one field
// changed at a time, the text and link limits, and the same beat read from a
// file, from a jam's stored text and from a link.

#include "sources/BeatProject.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <functional>

using Json = nlohmann::json;

namespace
{
// The link reader compares this prefix with its case. It is 28 bytes long, which count towards the
// link's size limit.
const juce::String prefix ("tonmarr://beats/import?data=");

// Builds the beat that the tests start from. The velocities count upwards through tracks and
// steps, so within the first eight tracks no two cells are equal and a mixed-up track or step
// shows.
Json validBeat()
{
    Json grid = Json::array();
    for (int t = 0; t < 9; ++t)
    {
        Json track = Json::array();
        // The modulo keeps the values in 0 to 127: track 8 would start at 8 * 16 = 128 and starts
        // again at 0.
        for (int s = 0; s < 16; ++s)
            track.push_back ((t * 16 + s) % 128);
        grid.push_back (track);
    }

    // Besides the required fields there is an "extra" member the reader has no use for, which must
    // not make it refuse the beat.
    return {
        { "schemaVersion", 1 }, { "stepsPerBar", 16 }, { "id", "beat-1" }, { "title", "Backbeat" },
        { "genre", "Rock" }, { "author", "Me" }, { "createdAt", "2024-01-01" }, { "modifiedAt", "2024-01-02" },
        { "timeSignature", { 4, 4 } }, { "bpm", 100 }, { "swing", 0.25 }, { "fillEvery", 8 },
        { "patterns", { { "groove", grid }, { "fill", grid } } }, { "extra", { { "kept", true } } }
    };
}

juce::String text (const Json& j)
{
    // dump() gives UTF-8 bytes, so they are decoded as such; otherwise a title with an accent
    // would arrive changed.
    return juce::String::fromUTF8 (j.dump().c_str());
}

juce::String base64Url (const std::string& bytes)
{
    // Turns standard Base64 into the URL alphabet, - for + and _ for /, and drops the padding,
    // which the link reader refuses.
    return juce::Base64::toBase64 (bytes.data(), bytes.size()).replace ("+", "-").replace ("/", "_").replace ("=", "");
}

// Takes raw bytes and not a juce::String, so that tests can also encode NUL bytes and malformed
// UTF-8.
juce::String linkFor (const std::string& bytes)
{
    return prefix + base64Url (bytes);
}

juce::String repeated (const juce::String& s, int n)
{
    juce::String r;
    for (int i = 0; i < n; ++i)
        r << s;
    return r;
}

bool accepted (const Json& j)
{
    BeatProject beat;
    // The reader returns an error text, so an empty result means the beat was accepted.
    return readBeatProject (text (j), beat).isEmpty();
}
}

TEST (BeatProject, TableOfFieldsGivesThePartResults)
{
    struct Case
    {
        const char* what;
        std::function<void (Json&)> change;
        bool ok;
    };

    // Returns a function that sets a title of n times c. It captures copies, because it runs later
    // from the table, when the arguments are gone.
    const auto title = [] (int n, const juce::String& c) { return [=] (Json& j) { j["title"] = repeated (c, n).toStdString(); }; };

    // Limits are tried on both sides: the bounds themselves pass and the next value fails. Whole
    // numbers may be written as 4.0, but a string or a boolean doesn't count as a number. Titles
    // are measured in characters, so 160 two-byte characters pass although they take 320 bytes.
    const Case cases[] = {
        { "as given", [] (Json&) {}, true },
        { "bpm 60", [] (Json& j) { j["bpm"] = 60; }, true },
        { "bpm 220", [] (Json& j) { j["bpm"] = 220.0; }, true },
        { "bpm 59.99", [] (Json& j) { j["bpm"] = 59.99; }, false },
        { "bpm 220.01", [] (Json& j) { j["bpm"] = 220.01; }, false },
        { "bpm as a string", [] (Json& j) { j["bpm"] = "120"; }, false },
        { "bpm a boolean", [] (Json& j) { j["bpm"] = true; }, false },
        { "swing 0.5", [] (Json& j) { j["swing"] = 0.5; }, true },
        { "swing 0", [] (Json& j) { j["swing"] = 0; }, true },
        { "swing 0.51", [] (Json& j) { j["swing"] = 0.51; }, false },
        { "swing -0.01", [] (Json& j) { j["swing"] = -0.01; }, false },
        { "swing missing", [] (Json& j) { j.erase ("swing"); }, false },
        { "fillEvery 4.0", [] (Json& j) { j["fillEvery"] = 4.0; }, true },
        { "fillEvery 6", [] (Json& j) { j["fillEvery"] = 6; }, false },
        { "fillEvery 4.5", [] (Json& j) { j["fillEvery"] = 4.5; }, false },
        { "schemaVersion 1.0", [] (Json& j) { j["schemaVersion"] = 1.0; }, true },
        { "schemaVersion \"1\"", [] (Json& j) { j["schemaVersion"] = "1"; }, false },
        { "schemaVersion 2", [] (Json& j) { j["schemaVersion"] = 2; }, false },
        { "stepsPerBar 8", [] (Json& j) { j["stepsPerBar"] = 8; }, false },
        { "timeSignature [3, 4]", [] (Json& j) { j["timeSignature"] = { 3, 4 }; }, false },
        { "timeSignature [4, 4, 4]", [] (Json& j) { j["timeSignature"] = { 4, 4, 4 }; }, false },
        { "timeSignature [4]", [] (Json& j) { j["timeSignature"] = Json::array ({ 4 }); }, false },
        { "timeSignature [4.0, 4.0]", [] (Json& j) { j["timeSignature"] = { 4.0, 4.0 }; }, true },
        { "velocity 127", [] (Json& j) { j["patterns"]["groove"][8][15] = 127; }, true },
        { "velocity 128", [] (Json& j) { j["patterns"]["groove"][8][15] = 128; }, false },
        { "velocity -1", [] (Json& j) { j["patterns"]["fill"][0][0] = -1; }, false },
        { "velocity 64.5", [] (Json& j) { j["patterns"]["fill"][3][7] = 64.5; }, false },
        { "velocity 64.0", [] (Json& j) { j["patterns"]["fill"][3][7] = 64.0; }, true },
        { "track of 15 steps", [] (Json& j) { j["patterns"]["groove"][2].erase (0); }, false },
        { "track of 17 steps", [] (Json& j) { j["patterns"]["fill"][2].push_back (0); }, false },
        { "8 tracks", [] (Json& j) { j["patterns"]["groove"].erase (8); }, false },
        { "10 tracks", [] (Json& j) { j["patterns"]["fill"].push_back (j["patterns"]["fill"][0]); }, false },
        { "no fill", [] (Json& j) { j["patterns"].erase ("fill"); }, false },
        { "title of 160", title (160, "a"), true },
        { "title of 160 two-byte characters", title (160, juce::CharPointer_UTF8 ("\xc3\xa9")), true },
        { "title of 161", title (161, "a"), false },
        { "empty title", [] (Json& j) { j["title"] = ""; }, true },
        { "author missing", [] (Json& j) { j.erase ("author"); }, false },
        { "author a number", [] (Json& j) { j["author"] = 7; }, false },
        { "empty id", [] (Json& j) { j["id"] = ""; }, false },
        { "id of 100", [] (Json& j) { j["id"] = repeated ("i", 100).toStdString(); }, true },
        { "id of 101", [] (Json& j) { j["id"] = repeated ("i", 101).toStdString(); }, false },
        { "top level an array", [] (Json& j) { j = Json::array ({ j }); }, false },
    };

    for (const auto& c : cases)
    {
        // Each case starts from a fresh beat, so a refusal comes from that one change alone.
        auto j = validBeat();
        c.change (j);
        EXPECT_EQ (accepted (j), c.ok) << c.what;
    }
}

TEST (BeatProject, AcceptedBeatReplacesTheRecordAndARefusedOneLeavesIt)
{
    auto j = validBeat();
    j["bpm"] = 97.5;
    j["title"] = "Half \xc3\xa9 time";

    BeatProject beat;
    ASSERT_TRUE (readBeatProject (text (j), beat).isEmpty());
    EXPECT_EQ (beat.bpm, 97.5);
    EXPECT_EQ (beat.swing, 0.25);
    EXPECT_EQ (beat.fillEvery, 8);
    EXPECT_EQ (beat.title, juce::String (juce::CharPointer_UTF8 ("Half \xc3\xa9 time")));
    // velocity takes the track and then the step: 1 * 16 + 3 = 19, and 7 * 16 + 15 = 127, the
    // highest value allowed.
    EXPECT_EQ (BeatProject::velocity (beat.groove, 1, 3), 19);
    EXPECT_EQ (BeatProject::velocity (beat.fill, 7, 15), 127);
    // The kept text is compact, on a single line, and still holds the members that the reader
    // doesn't use.
    EXPECT_FALSE (beat.json.containsChar ('\n'));
    EXPECT_TRUE (beat.json.contains ("\"extra\":{\"kept\":true}"));

    // Keeps the accepted record to show that a refused text changes no part of it, even though
    // here only the swing is out of range and the other fields could have been read.
    const auto before = beat;
    j["swing"] = 0.9;
    EXPECT_EQ (readBeatProject (text (j), beat), juce::String (invalidBeatMessage));
    EXPECT_EQ (beat, before);

    // Text that is no JSON, JSON of the wrong type and an object in single quotes all end in the
    // same message as a value out of range.
    for (const char* broken : { "", "{", "[]", "{'schemaVersion': 1}", "null" })
        EXPECT_EQ (readBeatProject (broken, beat), juce::String (invalidBeatMessage)) << broken;
    EXPECT_EQ (beat, before);
}

TEST (BeatProject, TextLimitsAreCheckedBeforeParsing)
{
    const auto base = text (validBeat());

    // Trailing blanks keep the JSON valid: only the size decides.
    auto padded = [&] (int bytes) { return base + repeated (" ", bytes - base.getNumBytesAsUTF8()); };
    BeatProject beat;
    EXPECT_TRUE (readBeatProject (padded (65536), beat).isEmpty());
    EXPECT_FALSE (readBeatProject (padded (65537), beat).isEmpty());

    // Nesting in an ignored member: 8 levels in all pass, 9 do not; a deep
    // bracket run fails without a crash.
    auto nested = [&] (int levels)
    {
        // The beat's own object is the first level, so nested (8) adds seven pairs of brackets.
        auto inner = repeated ("[", levels - 1) + repeated ("]", levels - 1);
        // Takes off the closing brace of the beat, adds the member and closes the object again.
        return base.dropLastCharacters (1) + ",\"deep\":" + inner + "}";
    };
    EXPECT_TRUE (readBeatProject (nested (8), beat).isEmpty());
    EXPECT_FALSE (readBeatProject (nested (9), beat).isEmpty());
    // 60000 brackets stay under the 65536 byte limit, so it is the nesting that has to stop this
    // text, before a recursive parse could use up the stack.
    EXPECT_FALSE (readBeatProject (repeated ("[", 60000), beat).isEmpty());

    // Brackets inside strings do not count.
    auto j = validBeat();
    // 150 brackets would be far beyond 8 levels if the depth check didn't skip strings.
    j["genre"] = repeated ("[", 150).toStdString();
    EXPECT_TRUE (accepted (j));

    // Strict JSON only.
    EXPECT_FALSE (readBeatProject (base + " x", beat).isEmpty());
    EXPECT_FALSE (readBeatProject (base + base, beat).isEmpty());
    // The replacement relies on dump() writing the tempo as "bpm":100 without a blank. JSON allows
    // no space between the minus sign and the digits.
    EXPECT_FALSE (readBeatProject (base.replace ("\"bpm\":100", "\"bpm\":- 100"), beat).isEmpty());
    EXPECT_FALSE (readBeatProject ("/* note */" + base, beat).isEmpty());
}

TEST (BeatProject, LinksGiveThePartResults)
{
    const auto beatText = validBeat().dump();
    BeatProject beat;
    ASSERT_TRUE (readBeatImportLink (linkFor (beatText), beat));
    EXPECT_EQ (beat.bpm, 100.0);

    const auto data = base64Url (beatText);
    // A text of 3n + 1 bytes ends in two characters, the second with four spare bits.
    auto oneOver = beatText;
    // Appends blanks, which leave the JSON valid, until the length is 3n + 1.
    while (oneOver.size() % 3 != 1)
        oneOver += ' ';
    const auto odd = base64Url (oneOver);
    ASSERT_EQ (odd.length() % 4, 2);
    // Looks up the 6-bit value of the last character: its place in the alphabet. The last byte
    // puts six bits into the character before and two into this one, as its upper bits, so the
    // value must be a multiple of 16.
    const auto lastValue = juce::String ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_").indexOfChar (odd.getLastCharacter());
    ASSERT_EQ (lastValue % 16, 0);
    // The next character sets the lowest spare bit. A lenient decoder would drop it and give the
    // same bytes; here it must be refused, so that the same data can't be written in several ways.
    const char withSpareBits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"[lastValue + 1];

    struct Case
    {
        const char* what;
        juce::String link;
        bool ok;
    };

    // The first group breaks the encoding, the second the decoded bytes as UTF-8. The four-byte
    // character goes in at position 1, right after the opening brace, as a member of its own, so
    // valid text beyond the 16-bit range has to pass. The last case decodes well but lacks most
    // fields, which shows that a link obeys the same rules as a file.
    const Case cases[] = {
        { "padded with spaces inside the JSON", linkFor (beatText + "  "), true },
        { "two trailing data characters", prefix + odd, true },
        { "spare bits set in the last character", prefix + odd.dropLastCharacters (1) + juce::String::charToString ((juce::juce_wchar) withSpareBits), false },
        { "length 1 mod 4", prefix + data + "A", false },
        { "a plus sign", prefix + data.replaceSection (10, 1, "+"), false },
        { "padding", prefix + data + "==", false },
        { "a space", prefix + data.replaceSection (10, 1, " "), false },
        { "empty data", prefix, false },
        { "another case of the prefix", juce::String ("tonmarr://Beats/import?data=") + data, false },
        { "a NUL byte", linkFor (beatText + std::string (1, '\0')), false },
        { "a lone surrogate", linkFor (beatText + "\xed\xa0\x80"), false },
        { "an overlong form", linkFor (beatText + "\xc0\xaf"), false },
        { "above U+10FFFF", linkFor (beatText + "\xf4\x90\x80\x80"), false },
        { "a truncated sequence", linkFor (beatText + "\xe2\x82"), false },
        { "four-byte character in a string", linkFor (Json (validBeat()).dump().insert (1, "\"x\":\"\xf0\x9f\x8e\xb8\",")), true },
        { "a beat the reader refuses", linkFor ("{\"schemaVersion\":1}"), false },
    };

    for (const auto& c : cases)
    {
        BeatProject b;
        EXPECT_EQ (readBeatImportLink (c.link, b), c.ok) << c.what;
    }

    // The size limits: 8192 decoded bytes and 12000 bytes of link.
    auto sized = [&] (size_t bytes) { return beatText + std::string (bytes - beatText.size(), ' '); };
    // 8192 bytes are 2730 groups of three and two bytes more, so 2730 * 4 + 3 = 10923 characters.
    // With the prefix that is 10951, still under 12000, so only the decoded size decides here.
    EXPECT_TRUE (readBeatImportLink (linkFor (sized (8192)), beat));
    EXPECT_FALSE (readBeatImportLink (linkFor (sized (8193)), beat));

    // Fills the link up to exactly 12000 bytes, 28 of prefix and 11972 of data; the A added below
    // makes it 12001.
    const auto atLimit = prefix + data + repeated ("A", 12000 - (int) prefix.length() - data.length());
    EXPECT_EQ (atLimit.getNumBytesAsUTF8(), 12000u);
    EXPECT_FALSE (readBeatImportLink (atLimit + "A", beat));

    const auto before = beat;
    // Four characters are a valid length for Base64, so the refusal comes from the characters
    // themselves.
    EXPECT_FALSE (readBeatImportLink (prefix + "!!!!", beat));
    EXPECT_EQ (beat, before);

    // Text that is not UTF-8 (a file or an argument may hold any bytes) is
    // refused without reading past its end.
    const char broken[] = "tonmarr://beats/import?data=eyJ\x80\xf4";
    EXPECT_FALSE (readBeatImportLink (juce::String::fromUTF8 (broken), beat));
    // Here c3 is followed by a quote instead of its second byte, and the text ends in e2, the
    // start of a three-byte sequence.
    EXPECT_FALSE (readBeatProject (juce::String::fromUTF8 ("{\"id\":\"\xc3\"}\xe2"), beat).isEmpty());
    EXPECT_EQ (beat, before);
}

TEST (BeatProject, FileJamAndLinkGiveTheSameRecord)
{
    testsupport::TempFolder folder;
    auto j = validBeat();
    // Both numbers are written with about as many digits as a double can hold, so a stored text
    // that rounded them would show.
    j["bpm"] = 123.456789012345678;
    j["swing"] = 0.1234567890123456;
    const auto file = folder / "Groove.tonmarr.json";
    // The file is indented by two spaces, unlike the compact text of the other tests.
    ASSERT_TRUE (file.replaceWithText (juce::String::fromUTF8 (j.dump (2).c_str())));

    BeatProject fromFile, fromJam, fromLink;
    ASSERT_TRUE (readBeatProject (file.loadFileAsString(), fromFile).isEmpty());

    // A jam keeps the accepted text; reading it again changes nothing.
    ASSERT_TRUE (readBeatProject (fromFile.json, fromJam).isEmpty());
    // The link carries the text that was kept from the file, so this covers the way of a beat that
    // is read, stored and then shared.
    ASSERT_TRUE (readBeatImportLink (linkFor (fromFile.json.toStdString()), fromLink));

    EXPECT_EQ (fromFile, fromJam);
    EXPECT_EQ (fromFile, fromLink);
    // Exact comparison is intended: the values must come back as the same doubles, in the jam even
    // after being written to text and parsed a second time.
    EXPECT_EQ (fromFile.bpm, 123.456789012345678);
    EXPECT_EQ (fromJam.swing, 0.1234567890123456);
}
