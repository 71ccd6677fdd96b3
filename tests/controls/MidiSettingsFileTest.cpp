// midi_settings.xml: what round-trips, what is refused whole, and which
// elements are dropped one by one.

#include "controls/MidiSettingsFile.h"
#include "controls/ShortcutManager.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using MC = MidiControl;

namespace
{
    // Hands the parser a pointer and a length in bytes, the form it takes, so rows can hold broken
    // XML or nothing at all without going through a file.
    MidiSettingsFile::Contents parseText (const juce::String& text)
    {
        // Kept in a local because data() points into it: the string has to live until parse
        // returns. Its size counts UTF-8 bytes, not characters.
        const auto utf8 = text.toStdString();
        return MidiSettingsFile::parse (utf8.data(), utf8.size());
    }

    // Builds a whole settings file around the given children. They go in as raw text with no
    // escaping, so a row must bring its own valid markup, or break it on purpose.
    juce::String document (const juce::String& children, const juce::String& version = "4")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDI_SETTINGS version=\"" + version + "\">"
               + children + "</MIDI_SETTINGS>";
    }
}

// Checks the writer and reader apart: first the text and attributes on disk, then the values read
// back. A mistake made the same way on both sides would pass a round trip alone.
TEST (MidiSettingsFile, RoundTripsDevicesAndEveryKindOfMapping)
{
    testsupport::TempFolder folder;
    // Nothing here creates the Profile folder, so write has to make it before it can put the file
    // there.
    const auto file = (folder / "Profile").getChildFile ("midi_settings.xml");

    std::vector<MC::Device> devices (2);
    devices[0].id = "alsa:FBV Express Mk II:0";
    devices[0].name = "FBV Express Mk II";
    devices[0].host = true;
    devices[0].setupOffered = true;
    // The ampersand and angle brackets have to be escaped in the attribute and turned back on
    // reading. Unescaped, they would make the whole file unreadable.
    devices[1].id = "alsa:Keys & <Co>:1";
    devices[1].name = "Keys & <Co> (Port 2)";
    devices[1].plugin = true;

    std::vector<MC::Mapping> mappings (4);
    // Leaves type, channel and set at their defaults, so this mapping also shows that untouched
    // fields survive the trip.
    mappings[0].device = devices[0].id;
    mappings[0].number = 20;
    mappings[0].trigger = MC::hold;
    mappings[0].command.action = ShortcutManager::switchControlSet;
    mappings[1].device = devices[0].id;
    mappings[1].type = MC::pc;
    // 16 and the 127 below are the highest channel and number accepted; the next test has 17 and
    // 128 dropped.
    mappings[1].channel = 16;
    mappings[1].number = 127;
    mappings[1].set = 2;
    mappings[1].command.kind = MC::preset;
    // A preset mapping is written without an action attribute, as checked below, so an action set
    // here would have no way back and the commands could not compare equal.
    mappings[1].command.action = MC::noAction;
    mappings[1].command.preset = "Crunch \"Lead\"";
    mappings[2].device = devices[1].id;
    mappings[2].type = MC::note;
    mappings[2].number = 0;
    mappings[2].trigger = MC::change;
    mappings[2].set = 1;
    mappings[2].command.kind = MC::bypass;
    mappings[2].command.slot = 3;
    mappings[3].device = devices[0].id;
    mappings[3].type = MC::mmc;
    // Channel 0 is valid for mmc but not for cc, as the next test shows.
    mappings[3].channel = 0;
    mappings[3].number = 2;
    mappings[3].trigger = MC::release;
    mappings[3].command.action = ShortcutManager::play;

    // write returns an error text, and an empty one means success. Comparing with "" puts the
    // reason into the failure output.
    ASSERT_EQ (MidiSettingsFile::write (file, devices, mappings), "");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("<MIDI_SETTINGS version=\"4\">"));
    const auto written = juce::parseXML (text);
    ASSERT_NE (written, nullptr);
    // Joins the attribute names in file order, so one comparison catches a missing, extra or moved
    // attribute. A null element gives an empty string, which fails the check instead of crashing
    // the test.
    auto attributes = [] (const juce::XmlElement* e)
    {
        juce::StringArray names;
        for (int i = 0; e != nullptr && i < e->getNumAttributes(); ++i)
            names.add (e->getAttributeName (i));
        return names.joinIntoString (" ");
    };
    // host and plugin are written even when off, but setupOffered just when it is true: the first
    // device has it, the second does not.
    EXPECT_EQ (attributes (written->getChildElement (0)), "id name host plugin setupOffered");
    EXPECT_EQ (attributes (written->getChildElement (1)), "id name host plugin");
    // No set attribute here, while the two mappings below, with sets 2 and 1, have one. The last
    // attribute follows the kind of command: action, preset or slot.
    EXPECT_EQ (attributes (written->getChildElement (2)), "device channel type number trigger command action");
    EXPECT_EQ (attributes (written->getChildElement (3)), "device channel type number trigger set command preset");
    EXPECT_EQ (attributes (written->getChildElement (4)), "device channel type number trigger set command slot");
    // The action is stored by its id, not its number, so the file does not depend on the order of
    // the action table.
    EXPECT_TRUE (text.contains ("action=\"switchControlSet\""));
    EXPECT_TRUE (text.indexOf ("DEVICE") < text.indexOf ("MAPPING"));

    const auto back = MidiSettingsFile::read (file);
    EXPECT_TRUE (back.savesAllowed);
    ASSERT_EQ (back.devices.size(), 2u);
    ASSERT_EQ (back.mappings.size(), 4u);

    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (back.devices[i].id, devices[i].id);
        EXPECT_EQ (back.devices[i].name, devices[i].name);
        EXPECT_EQ (back.devices[i].host, devices[i].host);
        EXPECT_EQ (back.devices[i].plugin, devices[i].plugin);
        EXPECT_EQ (back.devices[i].setupOffered, devices[i].setupOffered);
        // connected is not among the written attributes, so a device from the file starts as not
        // connected.
        EXPECT_FALSE (back.devices[i].connected);
    }

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE ((int) i);
        const auto& a = mappings[i];
        const auto& b = back.mappings[i];
        EXPECT_EQ (b.device, a.device);
        EXPECT_EQ (b.channel, a.channel);
        EXPECT_EQ (b.type, a.type);
        EXPECT_EQ (b.number, a.number);
        EXPECT_EQ (b.trigger, a.trigger);
        EXPECT_EQ (b.set, a.set);
        EXPECT_EQ (b.command, a.command);
    }
}

// Each row puts one element into an otherwise valid file, so the total of devices and mappings
// tells whether it was kept.
TEST (MidiSettingsFile, DropsInvalidElementsOneByOne)
{
    const auto m = [] (const juce::String& attributes) { return "<MAPPING " + attributes + "/>"; };
    // Most rows leave out channel and still test one fault each: a mapping without it is valid and
    // reads as channel 1, as the end of this test shows.
    const juce::String good ("device=\"d\" channel=\"1\" type=\"cc\" number=\"20\" command=\"shortcut\" action=\"sceneA\"");

    struct Case { const char* name; juce::String element; bool kept; };
    // Names must match exactly, so "CC" is not "cc". A number too big for 64 bits must be dropped,
    // not wrapped into 0 to 127. Slot 0 is a real slot, so a missing slot has to be told apart
    // from zero.
    const Case cases[] = {
        { "valid", m (good), true },
        { "type in upper case", m ("device=\"d\" type=\"CC\" number=\"20\" command=\"shortcut\" action=\"sceneA\""), false },
        { "no device", m ("type=\"cc\" number=\"20\" command=\"shortcut\" action=\"sceneA\""), false },
        { "channel 0 for cc", m ("device=\"d\" channel=\"0\" type=\"cc\" number=\"20\" command=\"shortcut\" action=\"sceneA\""), false },
        { "channel 17", m ("device=\"d\" channel=\"17\" type=\"note\" number=\"20\" command=\"shortcut\" action=\"sceneA\""), false },
        { "no number", m ("device=\"d\" type=\"cc\" command=\"shortcut\" action=\"sceneA\""), false },
        { "number 128", m ("device=\"d\" type=\"cc\" number=\"128\" command=\"shortcut\" action=\"sceneA\""), false },
        { "huge number", m ("device=\"d\" type=\"cc\" number=\"99999999999999999999\" command=\"shortcut\" action=\"sceneA\""), false },
        { "unknown action", m ("device=\"d\" type=\"cc\" number=\"20\" command=\"shortcut\" action=\"sceneE\""), false },
        { "unknown command", m ("device=\"d\" type=\"cc\" number=\"20\" command=\"macro\" action=\"sceneA\""), false },
        { "bypass without slot", m ("device=\"d\" type=\"cc\" number=\"20\" command=\"bypass\""), false },
        { "bypass of slot 0", m ("device=\"d\" type=\"cc\" number=\"20\" command=\"bypass\" slot=\"0\""), true },
        { "preset without name", m ("device=\"d\" type=\"pc\" number=\"2\" command=\"preset\" preset=\"\""), false },
        { "mmc on channel 0", m ("device=\"d\" channel=\"0\" type=\"mmc\" number=\"2\" command=\"shortcut\" action=\"play\""), true },
        { "device without id", "<DEVICE name=\"x\" host=\"1\"/>", false },
        { "device", "<DEVICE id=\"d\" host=\" yes\" plugin=\"false\"/>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto contents = parseText (document (c.element));
        // Dropping an element is not a refusal: the file stays open for saving.
        EXPECT_TRUE (contents.savesAllowed);
        EXPECT_EQ (contents.mappings.size() + contents.devices.size(), c.kept ? 1u : 0u);
    }

    // Values read the way the file means them.
    const auto contents = parseText (document (
        "<DEVICE id=\"d\" host=\" yes\" plugin=\"false\"/>"
        + m ("device=\"d\" type=\"note\" number=\"60\" trigger=\"hold\" set=\"7\" command=\"shortcut\" action=\"sceneA\"")
        + m ("device=\"d\" type=\"cc\" number=\"61\" trigger=\"Hold\" set=\"-1\" command=\"shortcut\" action=\"sceneB\"")
        + m ("device=\"d\" type=\"cc\" number=\"62\" trigger=\"hold\" command=\"shortcut\" action=\"sceneC\"")));
    ASSERT_EQ (contents.devices.size(), 1u);
    // A leading space and a word in place of 1 still read as true.
    EXPECT_TRUE (contents.devices[0].host);
    EXPECT_FALSE (contents.devices[0].plugin);
    ASSERT_EQ (contents.mappings.size(), 3u);
    EXPECT_EQ (contents.mappings[0].trigger, MC::press);   // a note has no hold
    // A set out of range is pulled to the nearest end and the mapping kept: 7 becomes 2, and -1
    // below becomes 0. A channel or number out of range drops the mapping instead.
    EXPECT_EQ (contents.mappings[0].set, 2);
    EXPECT_EQ (contents.mappings[1].trigger, MC::press);   // unknown names read as press
    EXPECT_EQ (contents.mappings[1].set, 0);
    EXPECT_EQ (contents.mappings[1].channel, 1);
    // The counterpart to the two above: a cc with the exact name "hold" keeps it.
    EXPECT_EQ (contents.mappings[2].trigger, MC::hold);
}

// A refused file gives no devices and savesAllowed false, which tells the caller not to replace
// content it could not read.
TEST (MidiSettingsFile, RefusesWholeFilesItMustNotWriteOver)
{
    const auto valid = document ("<DEVICE id=\"d\" host=\"1\"/>");

    struct Case { const char* name; juce::String text; bool allowed; size_t devices; };
    // Dropping 8 characters leaves the closing tag as "</MIDI_S". Removing version="4" does not
    // touch the XML declaration, whose version is "1.0". repeatedString is static, so the nested
    // row has 40 levels of "a" inside the root, not 41. The row with another root holds a DEVICE,
    // so a reader that skipped the root check would show up in the count.
    const Case cases[] = {
        { "version 4", valid, true, 1 },
        { "no version", valid.replace (" version=\"4\"", ""), true, 1 },
        { "version 5", document ("<DEVICE id=\"d\" host=\"1\"/>", "5"), false, 0 },
        { "another root", "<SHORTCUTS version=\"1\"><DEVICE id=\"d\"/></SHORTCUTS>", false, 0 },
        { "cut off", valid.dropLastCharacters (8), false, 0 },
        { "a document type", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + valid, false, 0 },
        { "nested too deep", document (juce::String ("<a>").repeatedString ("<a>", 40) + juce::String ("</a>").repeatedString ("</a>", 40)), false, 0 },
        { "empty", "", false, 0 },
        { "a byte-order mark first", juce::String::fromUTF8 ("\xef\xbb\xbf") + valid, true, 1 },
        { "only a byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf"), false, 0 },
        { "a reference cut by a tag", valid.replace ("</MIDI_SETTINGS>", "&<</MIDI_SETTINGS>"), false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto contents = parseText (c.text);
        EXPECT_EQ (contents.savesAllowed, c.allowed);
        EXPECT_EQ (contents.devices.size(), c.devices);
    }

    // The size limit counts bytes: exactly 4 MiB is read, one more byte is not.
    testsupport::TempFolder folder;
    const auto file = folder / "midi_settings.xml";
    auto padded = valid.toStdString();
    // Spaces after the closing tag are legal XML, so the padding changes the size and nothing
    // else.
    padded.resize ((size_t) MidiSettingsFile::maxFileBytes, ' ');
    ASSERT_TRUE (file.replaceWithData (padded.data(), padded.size()));
    ASSERT_EQ (file.getSize(), MidiSettingsFile::maxFileBytes);
    EXPECT_EQ (MidiSettingsFile::read (file).devices.size(), 1u);

    // One more space keeps the XML valid, so the refusal below can come from the size alone.
    ASSERT_TRUE (file.appendData (" ", 1));
    const auto tooLarge = MidiSettingsFile::read (file);
    EXPECT_FALSE (tooLarge.savesAllowed);
    EXPECT_TRUE (tooLarge.devices.empty());

    // A missing file: empty, and the first change may create it.
    EXPECT_TRUE (MidiSettingsFile::read (folder / "none.xml").savesAllowed);
}
