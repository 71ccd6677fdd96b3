// Tonmarr FX's read-only views of the application's preset library and of its
// plug-in scan results and preferences.

#include "FxTestKit.h"
#include "fxplugin/PluginInventory.h"
#include "fxplugin/RigLibrary.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
    // Returns one preset as the XML text a library file holds. The preset is written into a
    // throwaway parent and only the child is printed, on one line and without a header, so that
    // results can be joined inside a PRESETS element.
    juce::String presetXml (const juce::String& name, const juce::String& group = {})
    {
        juce::XmlElement holder ("H");
        auto p = presetOf (name, { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 1.0f)) });
        p.group = group;
        writePresetElement (holder, p);
        return holder.getFirstChildElement()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    // Returns nothing because ASSERT_TRUE needs a void function. A failed write ends just this
    // helper; the calling test runs on and is still marked as failed.
    void writeRaw (const juce::File& file, const juce::String& body)
    {
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body));
    }
}

TEST (RigLibrary, TakesReadablePresetsAndCountsTheOthers)
{
    FxProfile p;
    // The blanks around "Lead" and "Loose" must be trimmed, and the group with an empty name must
    // be ignored.
    juce::String body = "<PRESETS version=\"2\" ungroupedLabel=\" Loose \">"
                        "<GROUP name=\"Clean\"/><GROUP name=\" Lead \"/><GROUP name=\"\"/>";
    // Five presets are written. The nameless one and the one with an input gain of 50 are skipped,
    // which leaves "Solo", "Pad" and the second "Solo".
    body << presetXml ("Solo", "Lead") << presetXml ("Pad", "Ambient") << presetXml ("", "Hidden")
         << "<PRESET name=\"Loud\" inputGainDb=\"50\"/>" << presetXml ("Solo", "Other");
    writeRaw (p.library(), body + "</PRESETS>");

    RigLibrary library;
    ASSERT_TRUE (library.reloadIfChanged (false));

    const auto list = library.getPresetList();
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0].name, "Solo");
    EXPECT_EQ (list[1].name, "Pad");
    EXPECT_EQ (library.getSkippedCount(), 2);
    // Groups declared in the file come first in their order, then those found only on presets as
    // they appear. "Hidden" is absent because its one preset was skipped.
    EXPECT_EQ (library.getGroups(), juce::StringArray ({ "Clean", "Lead", "Ambient", "Other" }));
    EXPECT_EQ (library.getUngroupedLabel(), "Loose");
    EXPECT_EQ (library.getErrorText(), "");
    EXPECT_EQ (library.getLibraryFile(), p.library());

    // The first of two presets of one name answers; names compare exactly.
    Preset solo;
    ASSERT_TRUE (library.getPreset ("Solo", solo));
    EXPECT_EQ (solo.group, "Lead");
    EXPECT_FALSE (library.contains ("solo"));
    // A hash of 0 means that there is no such preset.
    EXPECT_EQ (library.getPresetHash ("Nope"), 0);
    EXPECT_NE (library.getPresetHash ("Solo"), library.getPresetHash ("Pad"));
}

TEST (RigLibrary, TakesAtMost1024Presets)
{
    FxProfile p;
    juce::String body = "<PRESETS version=\"2\">";
    const auto one = presetXml ("P");

    // The preset text is built once and only its name is replaced, so that the 1030 entries have
    // different names.
    for (int i = 0; i < 1030; ++i)
        body << one.replace ("name=\"P\"", "name=\"P" + juce::String (i) + "\"");

    writeRaw (p.library(), body + "</PRESETS>");

    RigLibrary library;
    library.reloadIfChanged (false);
    EXPECT_EQ (library.getPresetList().size(), 1024);
    // The presets above the limit count as skipped: 1030 - 1024 = 6.
    EXPECT_EQ (library.getSkippedCount(), 6);
}

TEST (RigLibrary, RereadsOnlyAChangedFileAndNamesWhyThereIsNoLibrary)
{
    FxProfile p;
    RigLibrary library;

    // The first look counts as a change even without a file, so that the caller learns the error
    // text. The second look finds nothing new.
    EXPECT_TRUE (library.reloadIfChanged (false));
    EXPECT_EQ (library.getErrorText(), "No rig library yet. Save a preset in Tonmarr first.");
    EXPECT_FALSE (library.reloadIfChanged (false));

    writeRaw (p.library(), "<NOT_PRESETS/>");
    EXPECT_TRUE (library.reloadIfChanged (false));
    EXPECT_EQ (library.getErrorText(), "The rig library could not be read.");

    writeRaw (p.library(), "<PRESETS version=\"2\">" + presetXml ("Solo") + "</PRESETS>");
    EXPECT_TRUE (library.reloadIfChanged (false));
    EXPECT_EQ (library.getErrorText(), "");
    const auto hash = library.getPresetHash ("Solo");
    EXPECT_NE (hash, 0);
    EXPECT_FALSE (library.reloadIfChanged (false));
    // With true the file is read again although it has not changed.
    EXPECT_TRUE (library.reloadIfChanged (true));

    // Touched, same content: read again, same hash.
    ASSERT_TRUE (p.library().setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5)));
    EXPECT_TRUE (library.reloadIfChanged (false));
    // The hash depends on the preset's content and not on the file's time, so touching the library
    // does not make a preset look changed.
    EXPECT_EQ (library.getPresetHash ("Solo"), hash);
}

TEST (RigLibrary, OneViewAndOneInventoryPerProcessWhileAnyoneHoldsThem)
{
    auto a = RigLibrary::getShared();
    auto b = RigLibrary::getShared();
    EXPECT_EQ (a, b);
    auto inventoryA = PluginInventory::getShared();
    EXPECT_EQ (inventoryA, PluginInventory::getShared());

    // A weak pointer watches the view without keeping it alive. Once both a and b are released it
    // must have expired, so the shared access itself may not hold an owner.
    const std::weak_ptr<RigLibrary> old = a;
    a.reset();
    b.reset();
    inventoryA.reset();
    EXPECT_TRUE (old.expired());
    // After the last holder has gone, the next request builds a new view.
    EXPECT_NE (RigLibrary::getShared(), nullptr);
}

TEST (PluginInventory, ReadsTheScannedListAndThePlayersPreferences)
{
    FxProfile p;
    const auto gain = kit().get ("TonmarrTestGain");
    const auto prefs = p.profile().getChildFile ("plugin_prefs.xml");

    PluginInventory inventory;
    inventory.refresh();
    EXPECT_EQ (inventory.getKnownPluginCount(), kit().known.getNumTypes());
    EXPECT_FALSE (inventory.isDisabled (gain));

    struct Case { const char* bothFormats; int preference; };
    // The preference is matched exactly in lower case: "au" gives 1 and "both" gives 2, while "AU"
    // and an empty text give 0.
    const Case cases[] = { { "au", 1 }, { "both", 2 }, { "AU", 0 }, { "", 0 } };
    int second = 0;

    for (const auto& c : cases)
    {
        juce::XmlElement root ("PluginPrefs");
        root.setAttribute ("bothFormats", c.bothFormats);
        // A plug-in is disabled by the identifier string of its description, held as text in an Id
        // element.
        root.createNewChildElement ("Disabled")->createNewChildElement ("Id")->addTextElement (gain.createIdentifierString());
        ASSERT_TRUE (root.writeTo (prefs));
        // A new modification time for each version of the file.
        prefs.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (++second));

        inventory.refresh();
        EXPECT_EQ (inventory.getFormatPreference(), c.preference) << c.bothFormats;
        EXPECT_TRUE (inventory.isDisabled (gain));
    }

    // Files that disappear empty their part.
    prefs.deleteFile();
    p.profile().getChildFile ("plugin_list.xml").deleteFile();
    inventory.refresh();
    // The inventory must not keep what it read earlier: without the files there are no plug-ins,
    // nothing is disabled and the preference is back at 0.
    EXPECT_EQ (inventory.getKnownPluginCount(), 0);
    EXPECT_FALSE (inventory.isDisabled (gain));
    EXPECT_EQ (inventory.getFormatPreference(), 0);
}

TEST (PluginInventory, FindsAMovedPluginAndCreatesOnlyListedOnes)
{
    FxProfile p;
    PluginInventory inventory;
    inventory.refresh();

    auto moved = kit().get ("TonmarrTestGain");
    // The saved path points to nothing while the rest of the description still matches a scanned
    // plug-in, so resolve() must return the path from the list.
    moved.fileOrIdentifier = (p.temp / "deleted/TonmarrTestGain.vst3").getFullPathName();
    const auto resolved = inventory.resolve (moved);
    EXPECT_EQ (resolved.fileOrIdentifier, kit().get ("TonmarrTestGain").fileOrIdentifier);

    // Present paths and unknown plug-ins stay as saved.
    auto other = moved;
    // Both ids are changed so that neither can lead to the scanned plug-in. The description then
    // comes back with its saved path, even though that file is missing.
    other.uniqueId = 12345;
    other.deprecatedUid = 12345;
    EXPECT_EQ (inventory.resolve (other).fileOrIdentifier, moved.fileOrIdentifier);

    // A copy of a plug-in elsewhere on disk is not in the scanned list.
    const auto copy = p.temp / "Downloads/Evil.vst3";
    // The copy is a complete plug-in on disk, so the refusal below rests on the scanned list and
    // not on a missing file.
    ASSERT_TRUE (fixture ("TonmarrTestGain").copyDirectoryTo (copy));
    juce::PluginDescription wanted, known;
    wanted.pluginFormatName = "VST3";
    wanted.name = "Evil";
    wanted.fileOrIdentifier = copy.getFullPathName();
    EXPECT_FALSE (inventory.findKnown (wanted, known));
    EXPECT_TRUE (inventory.findKnown (kit().get ("TonmarrTestGain"), known));
}
