// The plug-in manager's files: the known list and the preferences survive a
// restart, unreadable files are kept and never overwritten, and the
// preference rules hold.

#include "audio/PluginManager.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// Nothing here touches the disk. Path and ids derive only from the name and format, so plugin
// ("A") called twice describes the same plug-in, and a test can pass a fresh copy of one the
// manager has already seen.
juce::PluginDescription plugin (const juce::String& name, const juce::String& maker = "Tonmarr Tests",
                                const juce::String& format = "VST3", bool instrument = false)
{
    juce::PluginDescription d;
    d.name = name;
    d.descriptiveName = name;
    d.manufacturerName = maker;
    d.pluginFormatName = format;
    d.fileOrIdentifier = "/plugins/" + name + "." + format;
    d.uniqueId = d.deprecatedUid = name.hashCode();
    d.isInstrument = instrument;
    d.version = "1.0";
    return d;
}

// Order and letter case are kept, as in "amp/AudioUnit", so one comparison checks both the
// sequence and which of two similar copies came back.
juce::StringArray namesOf (const juce::Array<juce::PluginDescription>& list)
{
    juce::StringArray names;
    for (auto& d : list)
        names.add (d.name + "/" + d.pluginFormatName);
    return names;
}

// The member temp has to be declared first, because the initialisers of the other two members read
// it.
struct Folders
{
    TempFolder temp;
    juce::File profile = temp / "Tonmarr/profiles/default";
    juce::File dataRoot = temp / "Tonmarr";

    // Each call builds an independent manager on the same two directories, so ending one and
    // opening another acts as a restart: only what reached the files carries over.
    std::unique_ptr<PluginManager> open() const { return std::make_unique<PluginManager> (profile, dataRoot); }
};
}

TEST (PluginManager, ListAndPreferencesRoundTripThroughTheirFiles)
{
    Folders folders;
    const auto gain = plugin ("Gain"), synth = plugin ("Synth", "Keys Co", "VST3", true), amp = plugin ("Amp", "BOGREN Digital");

    {
        auto manager = folders.open();
        auto& list = manager->getKnownPluginList();
        list.addType (gain);
        list.addType (synth);
        list.addType (amp);
        list.addToBlacklist ("/plugins/Broken.vst3");

        // The order matters below: favourites come back as toggled, Synth then Gain, while recents
        // come back newest first, Amp then Gain.
        manager->toggleFavourite (synth);
        manager->toggleFavourite (gain);
        manager->addRecent (gain);
        manager->addRecent (amp);
        manager->setDisabled (synth, true);
        // Both choices go against the default: Gain's maker defaults to off, and Amp's maker
        // contains "BOGREN", which defaults to on. Synth gets no choice and shows the plain
        // default after the restart.
        manager->setSmoothSceneChanges (gain, true);
        manager->setSmoothSceneChanges (amp, false);
    }

    ASSERT_TRUE (folders.profile.getChildFile ("plugin_list.xml").existsAsFile());
    // parseXML returns null for a missing or malformed file, so the next assertion has to stop the
    // test before prefs is dereferenced.
    auto prefs = juce::parseXML (folders.profile.getChildFile ("plugin_prefs.xml"));
    ASSERT_NE (prefs, nullptr);
    EXPECT_TRUE (prefs->hasTagName ("PluginPrefs"));
    // No format preference was loaded from a file here, so the attribute is left out instead of
    // being written with its default.
    EXPECT_FALSE (prefs->hasAttribute ("bothFormats"));
    EXPECT_EQ (prefs->getChildByName ("Favorites")->getNumChildElements(), 2);
    EXPECT_EQ (prefs->getChildByName ("Disabled")->getChildElement (0)->getAllSubText(), synth.createIdentifierString());

    auto manager = folders.open();
    EXPECT_EQ (manager->getKnownPluginList().getNumTypes(), 3);
    EXPECT_TRUE (manager->getKnownPluginList().getBlacklistedFiles().contains ("/plugins/Broken.vst3"));
    EXPECT_EQ (namesOf (manager->getFavourites()), juce::StringArray ("Synth/VST3", "Gain/VST3"));
    EXPECT_EQ (namesOf (manager->getRecents()), juce::StringArray ("Amp/VST3", "Gain/VST3"));
    EXPECT_TRUE (manager->isDisabled (synth));
    EXPECT_FALSE (manager->isDisabled (gain));
    EXPECT_TRUE (manager->getSmoothSceneChanges (gain));
    EXPECT_FALSE (manager->getSmoothSceneChanges (amp));
    EXPECT_FALSE (manager->getSmoothSceneChanges (synth));

    // Favourites whose plug-in is no longer installed are skipped, not shown.
    manager->getKnownPluginList().removeType (synth);
    EXPECT_EQ (namesOf (manager->getFavourites()), juce::StringArray ("Gain/VST3"));
}

TEST (PluginManager, PreferenceEditsFollowTheirRules)
{
    Folders folders;
    auto manager = folders.open();
    const auto a = plugin ("A"), b = plugin ("B"), c = plugin ("C"), d = plugin ("D");
    // All four are registered first, so a name missing from the recents below comes from the limit
    // and not from an unknown plug-in.
    for (auto& p : { a, b, c, d })
        manager->getKnownPluginList().addType (p);

    for (auto& p : { a, b, c, d })
        manager->addRecent (p);
    // Recents hold three entries: after A, B, C and D, the oldest, A, has dropped out.
    EXPECT_EQ (namesOf (manager->getRecents()), juce::StringArray ("D/VST3", "C/VST3", "B/VST3"));
    // An entry already present moves to the front without a duplicate, so D, C, B becomes B, D, C.
    manager->addRecent (b);
    EXPECT_EQ (namesOf (manager->getRecents()), juce::StringArray ("B/VST3", "D/VST3", "C/VST3"));

    manager->toggleFavourite (a);
    EXPECT_TRUE (manager->isFavourite (a));
    manager->toggleFavourite (a);
    EXPECT_FALSE (manager->isFavourite (a));

    // "Bogren" in any letter case defaults to smooth changes; going back to
    // the default drops the stored choice.
    const auto bogren = plugin ("Amp", "BOGREN DIGITAL");
    EXPECT_TRUE (manager->getSmoothSceneChanges (bogren));
    manager->setSmoothSceneChanges (bogren, false);
    // Reading the file while the manager is still open shows that the setter saves before it
    // returns.
    EXPECT_TRUE (folders.profile.getChildFile ("plugin_prefs.xml").loadFileAsString().contains (bogren.createIdentifierString()));
    manager->setSmoothSceneChanges (bogren, true);
    EXPECT_FALSE (folders.profile.getChildFile ("plugin_prefs.xml").loadFileAsString().contains (bogren.createIdentifierString()));

    // Disabling twice saves nothing the second time.
    manager->setDisabled (c, true);
    const auto prefsFile = folders.profile.getChildFile ("plugin_prefs.xml");
    // The deleted file serves as the detector: a save would create it again.
    prefsFile.deleteFile();
    manager->setDisabled (c, true);
    EXPECT_FALSE (prefsFile.exists());
}

TEST (PluginManager, FormatPreferenceHidesTheOtherCopyOfAPlugin)
{
    // The first two entries count as one plug-in, because name and maker are compared without
    // regard to letter case.
    const juce::Array<juce::PluginDescription> list {
        plugin ("Amp", "Maker", "VST3"), plugin ("amp", "MAKER", "AudioUnit"),
        plugin ("Amp", "Maker", "AudioUnit", true),   // an instrument of the same name is another plug-in
        plugin ("Delay", "Maker", "AudioUnit")
    };

    // Preference 0 favours VST3, 1 favours AudioUnit and 2 shows both. A copy is hidden only when
    // its counterpart in the favoured format is listed: with 0, "amp/AudioUnit" yields to
    // "Amp/VST3", but Delay stays although it exists only as an AudioUnit.
    struct Case { int preference; juce::StringArray shown; };
    const Case cases[] = {
        { 0, { "Amp/VST3", "Amp/AudioUnit", "Delay/AudioUnit" } },
        { 1, { "amp/AudioUnit", "Amp/AudioUnit", "Delay/AudioUnit" } },
        { 2, { "Amp/VST3", "amp/AudioUnit", "Amp/AudioUnit", "Delay/AudioUnit" } },
    };

    for (auto& c : cases)
        EXPECT_EQ (namesOf (filterByFormatPreference (list, c.preference)), c.shown) << c.preference;

    EXPECT_EQ (parseFormatPreference ("au"), 1);
    EXPECT_EQ (parseFormatPreference ("both"), 2);
    // Parsing is case-sensitive, so "AU" falls back to 0.
    EXPECT_EQ (parseFormatPreference ("AU"), 0);
    EXPECT_EQ (formatPreferenceToString (1), "au");
    EXPECT_EQ (formatPreferenceToString (2), "both");
    EXPECT_EQ (formatPreferenceToString (7), "vst3");

    // The stored preference is read from the file and written back.
    Folders folders;
    // create also makes missing parent folders, so the profile directory exists before the text is
    // written.
    folders.profile.getChildFile ("plugin_prefs.xml").create();
    folders.profile.getChildFile ("plugin_prefs.xml").replaceWithText ("<PluginPrefs bothFormats=\"both\"/>");
    auto manager = folders.open();
    EXPECT_EQ (manager->getFormatPreference(), 2);
    EXPECT_EQ (manager->filterByFormatPreference (list).size(), 4);
    // Toggling a favourite rewrites the file, so the format choice has to be written again with it
    // or an unrelated edit would lose it.
    manager->toggleFavourite (list[0]);
    EXPECT_EQ (juce::parseXML (manager->getPrefsFile())->getStringAttribute ("bothFormats"), "both");
}

TEST (PluginManager, UnusablePreferencesAreNeverOverwritten)
{
    juce::MemoryBlock big;
    big.setSize (5 * 1024 * 1024, true);
    big.copyFrom ("<PluginPrefs>", 0, 13);

    // The first text is well-formed XML with the wrong root tag, so its Favorites must not be
    // picked up; the second never closes its elements.
    const juce::String cases[] = {
        "<Other><Favorites><Id>x</Id></Favorites></Other>",
        "<PluginPrefs><Favorites>",
        big.toString(),
    };

    for (auto& content : cases)
    {
        Folders folders;
        const auto file = folders.profile.getChildFile ("plugin_prefs.xml");
        ASSERT_TRUE (file.create().wasOk());
        ASSERT_TRUE (file.replaceWithText (content));
        const auto before = file.loadFileAsString();

        auto manager = folders.open();
        EXPECT_FALSE (manager->arePrefsWritable());
        EXPECT_TRUE (manager->getFavourites().isEmpty());
        manager->getKnownPluginList().addType (plugin ("A"));
        // Edits still work in memory: isFavourite turns true below although the file keeps its old
        // content.
        manager->toggleFavourite (plugin ("A"));
        manager->addRecent (plugin ("A"));
        EXPECT_TRUE (manager->isFavourite (plugin ("A")));
        EXPECT_EQ (file.loadFileAsString(), before);
    }
}

TEST (PluginManager, UnreadableListIsSetAsideAndEveryCopyKept)
{
    Folders folders;
    const auto listFile = folders.profile.getChildFile ("plugin_list.xml");
    const auto firstCopy = folders.profile.getChildFile ("plugin_list_unreadable.xml");
    ASSERT_TRUE (listFile.create().wasOk());
    ASSERT_TRUE (listFile.replaceWithText ("<KNOWNPLUGINS><PLUGIN name="));

    {
        // Opening is enough to set the broken file aside: the copy already exists while this
        // manager is alive.
        auto manager = folders.open();
        EXPECT_EQ (manager->getKnownPluginList().getNumTypes(), 0);
        EXPECT_EQ (firstCopy.loadFileAsString(), "<KNOWNPLUGINS><PLUGIN name=");
        // One entry tells the fresh list from an empty fallback: the next open finds 1 type only
        // if the new file was written and can be read.
        manager->getKnownPluginList().addType (plugin ("A"));
    }

    // The fresh list replaced the broken one; its copy stays as it was.
    {
        auto manager = folders.open();
        EXPECT_EQ (manager->getKnownPluginList().getNumTypes(), 1);
    }

    // The first copy's name is now taken, and the different text would reveal an overwritten copy.
    ASSERT_TRUE (listFile.replaceWithText ("second broken list"));
    {
        auto manager = folders.open();
        EXPECT_EQ (manager->getKnownPluginList().getNumTypes(), 0);
    }

    EXPECT_EQ (firstCopy.loadFileAsString(), "<KNOWNPLUGINS><PLUGIN name=");
    juce::StringArray kept;
    // The second copy's exact name is left open, hence the wildcard. Directory order is
    // unspecified, so the texts are sorted, "<" before "s"; the comparison then also proves that
    // there are exactly two copies.
    for (const auto& entry : juce::RangedDirectoryIterator (folders.profile, false, "plugin_list_unreadable*.xml"))
        kept.add (entry.getFile().loadFileAsString());
    kept.sort (false);
    EXPECT_EQ (kept, juce::StringArray ("<KNOWNPLUGINS><PLUGIN name=", "second broken list"));
}

TEST (PluginManager, ScanCrashFileBlacklistsItsPluginsOnce)
{
    Folders folders;
    auto manager = folders.open();
    const auto crashFile = manager->getScanCrashFile();
    EXPECT_EQ (crashFile, folders.dataRoot.getChildFile ("plugin_scan_crash.tmp"));
    EXPECT_TRUE (manager->consumeScanCrashFile().isEmpty());

    ASSERT_TRUE (crashFile.create().wasOk());
    // Lines are trimmed and empty ones dropped, which leaves two paths in file order.
    ASSERT_TRUE (crashFile.replaceWithText ("  /plugins/Bad.vst3 \n\n/plugins/Worse.vst3\n"));

    EXPECT_EQ (manager->consumeScanCrashFile(), juce::StringArray ("/plugins/Bad.vst3", "/plugins/Worse.vst3"));
    EXPECT_TRUE (manager->getKnownPluginList().getBlacklistedFiles().contains ("/plugins/Worse.vst3"));
    // The list file is read while the manager is still open, so the blacklist has been saved by
    // the time the call above returned.
    EXPECT_TRUE (juce::parseXML (manager->getKnownListFile())->toString().contains ("/plugins/Bad.vst3"));
    EXPECT_TRUE (manager->consumeScanCrashFile().isEmpty());
}

TEST (PluginManager, RememberedVst3FoldersGainTheDefaultFolders)
{
    Folders folders;
    // The settings sit beside the data folder, not in it: dataRoot is Tonmarr in the same temp
    // folder.
    const auto settingsFile = folders.temp.get().getChildFile ("Strumhall/plugin_scan.settings");

    {
        auto manager = folders.open();
        EXPECT_EQ (manager->getScanSettings().getFile(), settingsFile);
        manager->getScanSettings().setValue ("lastPluginScanPath_VST3", "/opt/my-plugins");
    }

    auto manager = folders.open();
    juce::FileSearchPath path (manager->getScanSettings().getValue ("lastPluginScanPath_VST3"));
    EXPECT_EQ (path[0], juce::File ("/opt/my-plugins"));

    // One remembered folder plus three defaults makes 4, so none is doubled. The remembered one
    // stays first; the order of the defaults is not checked.
    EXPECT_EQ (path.getNumPaths(), 4);
    for (auto* folder : { "~/.vst3", "/usr/lib/vst3", "/usr/local/lib/vst3" })
        EXPECT_GE (path.toString().indexOf (juce::File (folder).getFullPathName()), 0) << path.toString();
}
