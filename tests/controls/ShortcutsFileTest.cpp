// shortcuts.xml as the player's profile holds it: a fresh profile gets one,
// the keys of older files move to where this version has them, a changed key
// is written at once, and a file that cannot be read, or that a newer
// version wrote, is never lost.

#include "controls/ShortcutManager.h"
#include "controls/ShortcutsFile.h"
#include "app/Diagnostics.h"
#include <gtest/gtest.h>

using SM = ShortcutManager;

namespace
{
    // Asks the manager for its own path, so the tests prepare and inspect the very file it loads
    // and saves.
    juce::File file()   { return SM::getFile(); }

    // The pattern takes in shortcuts.xml and the copies set aside as shortcuts_unreadable, so no
    // test finds what another left.
    void removeFiles()
    {
        // Folders are searched for too, because the last test puts one where the file belongs.
        for (const auto& f : file().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false,
                                                                          "shortcuts*"))
            f.deleteRecursively();
    }

    // The key is in JUCE's own text form, such as "shift + C", and an empty one means unbound.
    // Nothing is escaped.
    juce::String mapping (const char* action, const char* key)
    {
        return juce::String ("<Mapping action=\"") + action + "\" key=\"" + key + "\"/>";
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. A failure ends
    // this helper, not the test that called it.
    void writeFile (const juce::String& attributes, const juce::StringArray& mappings)
    {
        ASSERT_TRUE (file().replaceWithText ("<?xml version=\"1.0\"?>\n<Shortcuts " + attributes + ">"
                                             + mappings.joinIntoString ("") + "</Shortcuts>\n"));
    }

    // Null when the file is missing or is not valid XML.
    std::unique_ptr<juce::XmlElement> savedXml()   { return juce::parseXML (file()); }

    juce::String savedKey (const char* action)
    {
        if (auto xml = savedXml())
            for (auto* m : xml->getChildWithTagNameIterator ("Mapping"))
                if (m->getStringAttribute ("action") == action)
                    return m->getStringAttribute ("key");

        // Differs from the empty string, so a missing mapping is not mistaken for an action saved
        // without a key.
        return "<none>";
    }

    bool logged (const juce::String& text)
    {
        for (const auto& line : Diagnostics::getLastLines())
            if (line.contains (text))
                return true;

        return false;
    }

    // The bindings are static state shared by the whole test program. Teardown therefore removes
    // the files, loads so that memory falls back to defaults, and removes the files again because
    // that load writes a fresh one.
    class ShortcutsFileTest : public testing::Test
    {
    protected:
        // Clears the files but loads nothing, so each test sets up its own file first and then
        // calls load itself.
        void SetUp() override      { removeFiles(); }
        // The next suites find the defaults again.
        void TearDown() override   { removeFiles(); SM::load(); removeFiles(); }
    };
}

// Loading with no file writes one at once. Hints start off here, whereas an existing file without
// the jamKeyHints attribute reads as on, as the next test shows.
TEST_F (ShortcutsFileTest, AFreshProfileGetsEveryDefaultWithKeyHintsOff)
{
    SM::load();
    EXPECT_FALSE (SM::areKeyHintsShown());

    auto xml = savedXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("version"), 8);
    EXPECT_EQ (xml->getStringAttribute ("jamKeyHints"), "0");
    // One mapping for each action, in table order and including the unbound ones, so child 38 is
    // the last action.
    EXPECT_EQ (xml->getNumChildElements(), 39);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("action"), "play");
    EXPECT_EQ (xml->getChildElement (38)->getStringAttribute ("action"), "switchControlSet");

    // Key texts as JUCE writes them on Linux.
    EXPECT_EQ (savedKey ("play"), "spacebar");
    EXPECT_EQ (savedKey ("stop"), "escape");
    EXPECT_EQ (savedKey ("savePreset"), "ctrl + S");
    EXPECT_EQ (savedKey ("openSettings"), "F5");
    EXPECT_EQ (savedKey ("previousPreset"), "[");
    EXPECT_EQ (savedKey ("toggleMiniMode"), "-");
    EXPECT_EQ (savedKey ("clearLoop"), "");

    // The file reads back to the same keys.
    const auto again = ShortcutsFile::read (file());
    // Reads through ShortcutsFile rather than the manager, so the comparison is with what is on
    // disk and not with the keys in memory.
    ASSERT_EQ (again.status, ShortcutsFile::Status::read);

    for (int a = 0; a < SM::numActions; ++a)
        EXPECT_EQ (SM::describeKey (again.keys.get (a)), SM::describeKey (SM::getDefaultKey (a))) << SM::getActionId (a);
}

// Each row writes a file, loads it and checks the keys, the hints switch and the version left on
// disk. An old default moves to its new key when that key is free; otherwise the player's binding
// stays.
TEST_F (ShortcutsFileTest, FilesReadAndMigrateAsTheirVersionSays)
{
    struct Case
    {
        const char* what;
        const char* attributes;
        juce::StringArray mappings;
        // Lists the actions a row is about; the others are not checked.
        std::vector<std::pair<int, const char*>> keys;   // action, describeKey after loading
        bool keyHints;
        // The version 7 row stays at 7, so loading does not rewrite a file merely for having a
        // lower number.
        int versionAfter;                                // 8 when rewritten, else as written
    };

    // A key named in the file beats a default: play on P leaves showPlay unassigned. For version 5
    // the order counts. With K free, togglePractice goes from P to K, which frees P for showPlay.
    // With toggleJam on K, practice keeps P and showPlay stays without a key. In the version 3 row
    // loopBRec gets nothing because mute holds W.
    const Case cases[] = {
        { "no jamKeyHints: hints on", "version=\"7\"", {}, { { SM::play, "Space" } }, true, 7 },
        { "a missing mapping keeps its default", "version=\"8\" jamKeyHints=\"0\"",
          { mapping ("play", "P") }, { { SM::play, "P" }, { SM::showPlay, "Unassigned" }, { SM::stop, "Esc" } }, false, 8 },
        { "two mappings of one key: the later action keeps it", "version=\"8\" jamKeyHints=\"1\"",
          { mapping ("record", "Y"), mapping ("loop", "Y") }, { { SM::record, "Unassigned" }, { SM::loop, "Y" } }, true, 8 },
        { "empty unbinds; unknown actions are ignored", "version=\"8\"",
          { mapping ("tapTempo", ""), mapping ("toggleTuner", "alt + T"), mapping ("noSuchAction", "G") },
          { { SM::tapTempo, "Unassigned" }, { SM::toggleTuner, "Alt+T" } }, true, 8 },
        { "version 1: C moves to N", "version=\"1\"",
          { mapping ("metronomeClick", "C") }, { { SM::metronomeClick, "N" } }, true, 8 },
        { "version 1: C stays when N is taken", "version=\"1\"",
          { mapping ("metronomeClick", "C"), mapping ("mute", "N") }, { { SM::metronomeClick, "C" }, { SM::mute, "N" } }, true, 8 },
        { "version 2: Shift+C moves to Ctrl+M", "version=\"2\"",
          { mapping ("toggleMetronome", "shift + C") }, { { SM::toggleMetronome, "Ctrl+M" } }, true, 8 },
        { "version 3: unassigned looper keys get their defaults when free", "version=\"3\"",
          { mapping ("loopARec", ""), mapping ("loopAPlay", ""), mapping ("mute", "W"), mapping ("loopBRec", "") },
          { { SM::loopARec, "Q" }, { SM::loopAPlay, "Z" }, { SM::loopBRec, "Unassigned" } }, true, 8 },
        { "version 4: Tab moves to F5", "version=\"4\"",
          { mapping ("openSettings", "tab") }, { { SM::openSettings, "F5" } }, true, 8 },
        { "version 5: P practice moves to K, play mode gets P", "version=\"5\"",
          { mapping ("togglePractice", "P"), mapping ("showPlay", ""), mapping ("toggleJam", "J") },
          { { SM::togglePractice, "K" }, { SM::showPlay, "P" } }, true, 8 },
        { "version 5: with K taken nothing moves", "version=\"5\"",
          { mapping ("togglePractice", "P"), mapping ("showPlay", ""), mapping ("toggleJam", "K") },
          { { SM::togglePractice, "P" }, { SM::showPlay, "Unassigned" }, { SM::toggleJam, "K" } }, true, 8 },
        { "version 6: Ctrl+, and Ctrl+Shift+M move", "version=\"6\"",
          { mapping ("openSettings", "ctrl + ,"), mapping ("toggleMiniMode", "ctrl + shift + M") },
          { { SM::openSettings, "F5" }, { SM::toggleMiniMode, "-" } }, true, 8 },
        // The key-hints switch keeps what the file before said.
        { "another root: defaults, rewritten", "", {}, { { SM::play, "Space" } }, true, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The row before may have left a rewritten file, which must not reach this one.
        removeFiles();

        // Empty attributes mark the row with another root, which is readable XML but not a
        // shortcuts file. It expects hints on because the row before it loaded them on, so it has
        // to stay after such a row.
        if (juce::String (c.attributes).isEmpty())
            ASSERT_TRUE (file().replaceWithText ("<Keys/>"));
        else
            writeFile (c.attributes, c.mappings);

        SM::load();

        for (const auto& [action, key] : c.keys)
            EXPECT_EQ (SM::getKeyText (action), key) << SM::getActionId (action);

        EXPECT_EQ (SM::areKeyHintsShown(), c.keyHints);
        auto xml = savedXml();
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getIntAttribute ("version"), c.versionAfter);
    }
}

// A key belongs to one action at a time: giving it away unbinds the old owner, and both changes
// reach the file in the same call.
TEST_F (ShortcutsFileTest, AChangedKeyIsWrittenAtOnceAndTakenFromItsOldAction)
{
    SM::load();
    // 39 is one past the last action and is refused.
    EXPECT_FALSE (SM::setKey (39, juce::KeyPress ('Y')));

    // M belongs to mute; the tuner takes it with a lower-case key code.
    ASSERT_TRUE (SM::setKey (SM::toggleTuner, juce::KeyPress ('m', {}, 'm')));
    // Set with the code of a small m but kept as the capital, so the checks below find it in
    // either case and whatever the text character.
    EXPECT_EQ (SM::getKeyText (SM::toggleTuner), "M");
    EXPECT_EQ (SM::getKeyText (SM::mute), "Unassigned");
    // The tuner's former key is free now, not a second key for it.
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('T')), SM::noAction);
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('m', {}, 'm')), SM::toggleTuner);
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('M')), SM::toggleTuner);
    EXPECT_TRUE (SM::matches (SM::toggleTuner, juce::KeyPress ('M', {}, 'M')));
    EXPECT_EQ (savedKey ("toggleTuner"), "M");
    EXPECT_EQ (savedKey ("mute"), "");

    // Ctrl+letter as X11 delivers it: the text is a control character.
    ASSERT_TRUE (SM::setKey (SM::clearLoop, juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0x19)));
    // 0x19 is 25, the control character for Y, the 25th letter. The file must hold the letter, or
    // the binding could not be read back.
    EXPECT_EQ (savedKey ("clearLoop"), "ctrl + Y");
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('Y', juce::ModifierKeys::ctrlModifier, 'y')), SM::clearLoop);
    // Shift on top of Ctrl makes it another key.
    EXPECT_EQ (SM::actionForKey (juce::KeyPress ('Y', juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier, 0)),
               SM::noAction);

    SM::setKeyHintsShown (true);
    EXPECT_EQ (savedXml()->getStringAttribute ("jamKeyHints"), "1");

    // A new start reads what was written.
    SM::load();
    EXPECT_EQ (SM::getKeyText (SM::toggleTuner), "M");
    // The saved empty key is what keeps mute unbound. Were its mapping left out, mute would start
    // from its default, M.
    EXPECT_EQ (SM::getKeyText (SM::mute), "Unassigned");
    EXPECT_EQ (SM::getKeyText (SM::clearLoop), "Ctrl+Y");
    EXPECT_TRUE (SM::areKeyHintsShown());

    // Defaults again; the key-hints switch stays.
    SM::resetToDefaults (true);
    // Read from the file, so the reset is also saved at once. Both actions get their own key back,
    // with no trace of the swap.
    EXPECT_EQ (savedKey ("toggleTuner"), "T");
    EXPECT_EQ (savedKey ("mute"), "M");
    EXPECT_TRUE (SM::areKeyHintsShown());
}

// A file that cannot be read is copied aside before defaults take its place, and each such file
// gets its own name.
TEST_F (ShortcutsFileTest, AnUnreadableFileIsKeptAsideAndNoEarlierCopyIsReplaced)
{
    const auto folder = file().getParentDirectory();
    const auto firstCopy = folder.getChildFile ("shortcuts_unreadable.xml");

    // The root is not closed, so the text is not valid XML although its one mapping is whole.
    ASSERT_TRUE (file().replaceWithText ("<Shortcuts version=\"8\"><Mapping action=\"play\" key=\"P\"/>"));
    SM::load();
    EXPECT_EQ (firstCopy.loadFileAsString(), "<Shortcuts version=\"8\"><Mapping action=\"play\" key=\"P\"/>");
    // Nothing is salvaged from the broken file: play goes back to Space, not P.
    EXPECT_EQ (SM::getKeyText (SM::play), "Space");
    EXPECT_EQ (savedXml()->getIntAttribute ("version"), 8);

    // A second unreadable file, too large to read this time: a copy of its own.
    juce::String large ("<Shortcuts version=\"8\">");
    // Each comment is 16 bytes, so 70000 of them make 1,120,000. They keep the XML valid, which
    // leaves the size as the one reason to refuse it.
    large << juce::String::repeatedString ("<!-- padding -->", 70000) << "</Shortcuts>";
    ASSERT_GT (large.getNumBytesAsUTF8(), (size_t) ShortcutsFile::maxFileBytes);
    ASSERT_TRUE (file().replaceWithText (large));
    SM::load();

    EXPECT_EQ (firstCopy.loadFileAsString(), "<Shortcuts version=\"8\"><Mapping action=\"play\" key=\"P\"/>");
    // The hyphen keeps the first copy out of this search, so the count covers later copies alone.
    const auto copies = folder.findChildFiles (juce::File::findFiles, false, "shortcuts_unreadable-*.xml");
    ASSERT_EQ (copies.size(), 1);
    // The full length is kept, even though the file is too large to be read as settings.
    EXPECT_EQ (copies[0].getSize(), (juce::int64) large.getNumBytesAsUTF8());
    EXPECT_NE (savedXml(), nullptr);
}

// Version 9 is above the 8 this code writes. The keys it understands are used, and changes hold in
// memory for the session, but the file stays as it was.
TEST_F (ShortcutsFileTest, ANewerFileIsReadButNeverWrittenOver)
{
    // The unknown attribute stands for what a rewrite would lose. showPlay is unbound so that it
    // makes no claim on P.
    writeFile ("version=\"9\" jamKeyHints=\"1\" future=\"yes\"", { mapping ("play", "P"), mapping ("showPlay", "") });
    const auto before = file().loadFileAsString();

    SM::load();
    EXPECT_EQ (SM::getKeyText (SM::play), "P");
    EXPECT_TRUE (logged ("newer version"));

    // True means the key was accepted, not that it was saved.
    EXPECT_TRUE (SM::setKey (SM::record, juce::KeyPress ('Y')));
    SM::setKeyHintsShown (false);
    EXPECT_EQ (SM::getKeyText (SM::record), "Y");
    // Compares the whole text after both a key change and a hints change, since either one would
    // normally write the file.
    EXPECT_EQ (file().loadFileAsString(), before);
}

TEST_F (ShortcutsFileTest, AFailedWriteIsLoggedAndTheKeysStayInMemory)
{
    // A folder where the file should be: every write fails.
    ASSERT_TRUE (file().createDirectory());
    // Loading has to cope with the folder as well, as its own attempt to write the defaults fails
    // too.
    SM::load();

    EXPECT_TRUE (SM::setKey (SM::record, juce::KeyPress ('Y')));
    EXPECT_EQ (SM::getKeyText (SM::record), "Y");
    EXPECT_TRUE (logged ("Key bindings not saved"));
    // The folder is still there: saving must not delete what stands in its way.
    EXPECT_TRUE (file().isDirectory());
}
