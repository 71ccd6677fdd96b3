// XML from outside: the strict reading before JUCE's parser, the limits, and
// the decoding of bytes that are not UTF-8.

#include "platform/SafeXml.h"
#include "platform/Utf8.h"
#include "support/TestSupport.h"

#include <TonmarrBinaryData.h>
#include <gtest/gtest.h>

namespace
{
    // Gives this many elements inside one another with the innermost empty: nested (2) is
    // <a><a></a></a>.
    juce::String nested (int levels)
    {
        return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    }
}

TEST (SafeXml, ReadsWhatThisProgramWrites)
{
    // JUCE's writer with every character its escaping has to handle.
    juce::XmlElement root ("PRESETS");
    root.setAttribute ("version", 2);
    auto* preset = root.createNewChildElement ("PRESET");
    preset->setAttribute ("name", juce::String::fromUTF8 ("Cr\xc3\xa8me <\"&'> \t\n tab"));
    // The sequence ]]> may not stand unescaped in XML text, so this checks that the writer's
    // escaping of it is accepted and read back. The euro sign adds a character of three bytes.
    preset->createNewChildElement ("STATE")->addTextElement ("12.abc<&>]]>\r\n" + juce::String::fromUTF8 ("\xe2\x82\xac"));
    root.createNewChildElement ("EMPTY");

    // The same tree in two layouts, the second on one line and without a declaration, which must
    // not be required.
    juce::StringArray texts { root.toString(), root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) };

    for (auto* resource : { TonmarrBinaryData::presets_xml, TonmarrBinaryData::setlists_xml, TonmarrBinaryData::jams_xml })
        texts.add (juce::String::fromUTF8 (resource));

    // Comments and processing instructions are fine before and after the root element; inside it,
    // an instruction is refused by the next test. Spaces around = and before the closing > are
    // legal too.
    texts.add ("<?xml version=\"1.0\"?>\n<!-- kept --><?app hint?>\n<R a = 'x' b=\"&#65;&#x42;&amp;\"><!-- c --><![CDATA[ <not> ]]>text</R >\n<!-- end --><?app done?>\n");
    // Inside quotes, > and /> do not end a tag, so a scan has to keep track of quotes. A raw < in
    // a value is accepted although the XML standard forbids it. &#x10FFFF; and &#1114111; are the
    // same code point, the highest there is, in hexadecimal and decimal.
    texts.add ("<R a=\"<b>\" c='>' d=\"&#x10FFFF;&#1114111;&lt;&gt;&quot;&apos;\"><S a=\"/>\"/><S a='/>'></S></R>");

    for (const auto& text : texts)
    {
        juce::String error;
        auto parsed = SafeXml::parse (text, 1 << 20, &error);
        ASSERT_NE (parsed, nullptr) << error << "\n" << text.substring (0, 200);
        // The result must equal what JUCE's parser alone makes of the text: the strict reading may
        // refuse, but not alter. Passing false makes the order of attributes count as well.
        EXPECT_TRUE (parsed->isEquivalentTo (juce::parseXML (text).get(), false)) << text.substring (0, 200);
    }
}

TEST (SafeXml, RefusesWhatTheParserMishandles)
{
    struct Case { juce::String text; const char* reason; };
    // The last group sits at the edges of the rules. &#xD800; is a surrogate and &#x110000; is one
    // past the highest code point, so neither names a character. In <?><r/>?> the instruction runs
    // on to the final ?>, swallows the element and leaves no root.
    const Case cases[] = {
        { "<r>" + nested (SafeXml::maxDepth) + "</r>", "nests elements too deeply" },
        { nested (200000), "nests elements too deeply" },
        { "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY a \"&a;&a;\">]><r>&a;</r>", "has a document type declaration" },
        { "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r/>", "has a document type declaration" },
        // The parser never returns from these.
        { "<r>a<?p?>b</r>", "has a processing instruction inside an element" },
        { "<r x=<?p?>\"1\">b</r>", "is not well-formed" },
        // Its reading of a broken tag or reference would differ from any scan's.
        { "<r \"><a><a></r>", "is not well-formed" },
        { "<r x=\"&b\"><a><a>;\"/>", "is not well-formed" },
        { "<r>&<a><a>;</r>", "is not well-formed" },
        { "<r a<!---->></r>", "is not well-formed" },
        { "<r>text", "is not complete" },
        { "<r a=\"1", "is not complete" },
        { "text<r/>", "is not well-formed" },
        // Read by the parser, but not as the writer meant: no other names,
        // nothing that is not a character, end tags of the element only.
        { "<r>&nope;</r>", "is not well-formed" },
        { "<r a=\"&amp\"/>", "is not well-formed" },
        { "<r>&#0;</r>", "has a reference to no character" },
        { "<r>&#xD800;</r>", "has a reference to no character" },
        { "<r>&#x110000;</r>", "has a reference to no character" },
        { "<r>&#123456789;</r>", "is not well-formed" },
        { "<r></s></r></r>", "closes an element it did not open" },
        { "<r><a></ab></r>", "closes an element it did not open" },
        { "<r a=\"1\" 1\" b=\"<?x\"/>", "is not well-formed" },
        { "<r a=1/>", "is not well-formed" },
        { "<r/>trailing", "has more after its document element" },
        { "<r/><r/>", "has more after its document element" },
        { "<r/><!-- open", "is not complete" },
        { "<?><r/>?>", "has no document element" },
        { "", "has no document element" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        // The limit is four times the one used above because nested (200000) has 200000 * 7 =
        // 1400000 characters. Under 1 << 20, which is 1048576, its size would be refused before
        // its depth.
        EXPECT_EQ (SafeXml::parse (c.text, 1 << 22, &error), nullptr) << c.text.substring (0, 80);
        // The full message is compared, so a text refused for some other reason than its own fails
        // the test.
        EXPECT_EQ (error, juce::String ("The XML ") + c.reason + ".") << c.text.substring (0, 80);
    }

    // The outer r counts as a level: with maxDepth - 1 inside it the depth is exactly maxDepth and
    // still allowed. The first case above has one level more.
    EXPECT_NE (SafeXml::parse ("<r>" + nested (SafeXml::maxDepth - 1) + "</r>", 1 << 20), nullptr);
}

TEST (SafeXml, FilesWithinTheirLimits)
{
    testsupport::TempFolder temp;
    const auto file = temp / "settings.xml";
    juce::String error;

    EXPECT_EQ (SafeXml::readFile (file, 100, {}, &error), nullptr);
    EXPECT_TRUE (error.endsWith ("does not exist."));

    file.replaceWithText ("<UiSettings scale=\"1.5\"/>");
    // The limit is inclusive: a file of exactly that size is read, and with a limit one byte lower
    // it is refused.
    EXPECT_NE (SafeXml::readFile (file, file.getSize(), "UiSettings"), nullptr);
    EXPECT_EQ (SafeXml::readFile (file, file.getSize() - 1, {}, &error), nullptr);
    EXPECT_EQ (error, file.getFullPathName() + " is larger than " + juce::String (file.getSize() - 1) + " bytes.");
    // The file itself is well-formed and small enough; just the name of its root element differs
    // from the one asked for.
    EXPECT_EQ (SafeXml::readFile (file, 100, "Other", &error), nullptr);
    EXPECT_EQ (error, file.getFullPathName() + " has no Other root element.");

    // UTF-16 with its mark, and bytes that are not UTF-8, as a damaged disk leaves them.
    const auto wide = juce::String ("<r n=\"") + juce::String::fromUTF8 ("\xc3\xa9") + "\"/>";
    juce::MemoryOutputStream utf16;
    utf16.writeByte ((char) 0xff);
    utf16.writeByte ((char) 0xfe);
    // JUCE's streams write the low byte first, which matches the mark ff fe. The é, 0xe9, becomes
    // the bytes e9 00, and every character here fits one 16-bit unit.
    for (auto c : wide)
        utf16.writeShort ((short) c);
    file.replaceWithData (utf16.getData(), utf16.getDataSize());
    auto read = SafeXml::readFile (file, 1000);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getStringAttribute ("n"), juce::String::fromUTF8 ("\xc3\xa9"));

    // The literal is split because b is a hexadecimal digit: "\xffb" would be read as one escape
    // too large for a char. The size minus one leaves out the terminating zero.
    const char broken[] = "<r n=\"a\xe9\xff" "b\xc3\"/>";
    file.replaceWithData (broken, sizeof (broken) - 1);
    read = SafeXml::readFile (file, 1000);
    ASSERT_NE (read, nullptr);
    // Three bad bytes give three replacement characters. e9 would open a sequence of three bytes,
    // but ff cannot continue it; c3 lacks its second byte, and the quote after it must survive or
    // the attribute would not end.
    EXPECT_EQ (read->getStringAttribute ("n"), juce::String::fromUTF8 ("a\xef\xbf\xbd\xef\xbf\xbd" "b\xef\xbf\xbd"));
}

TEST (Utf8, AcceptsOnlyWellFormedSequences)
{
    struct Case { const char* bytes; bool valid; };
    const Case cases[] = {
        { "plain", true },
        { "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8", true },   // two, three and four bytes
        { "\xc3", false },                                 // cut short
        { "\xe2\x82", false },
        { "\x80", false },                                 // a lone continuation byte
        { "\xc0\xaf", false },                             // overlong
        { "\xe0\x80\xaf", false },
        { "\xed\xa0\x80", false },                         // a surrogate
        { "\xf4\x90\x80\x80", false },                     // above U+10FFFF
        { "\xff", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Utf8::isValid (c.bytes, std::strlen (c.bytes)), c.valid) << c.bytes;
        // Repairing has to give valid text for every row, the ones that were valid already
        // included.
        EXPECT_TRUE (Utf8::isValid (Utf8::repaired (c.bytes, std::strlen (c.bytes))));
    }

    // e2 82 starts a sequence of three bytes that z breaks off. Both bytes are replaced one by one
    // and z is kept, so 4 bytes become 1 + 3 + 3 + 1 = 8.
    EXPECT_EQ (Utf8::repaired ("a\xe2\x82z", 4), juce::String::fromUTF8 ("a\xef\xbf\xbd\xef\xbf\xbdz"));
}
