// Tonmarr FX saving rigs into the application's presets.xml.

#include "FxTestKit.h"
#include "fxplugin/LibraryWriter.h"
#include "platform/UserLock.h"
#include "rig/PresetLibrary.h"

#include <gtest/gtest.h>
#include <thread>

using namespace fxtest;

namespace
{
    // The gain acts as a mark: reading it back from the library tells which save a preset came
    // from.
    Preset rigNamed (const juce::String& name, const juce::String& group = {}, float gain = 1.0f)
    {
        auto p = presetOf (name, { slotOf ("TonmarrTestGain", gainFixtureState (kit(), gain)) });
        p.group = group;
        p.normaliseScenes();
        return p;
    }

    std::unique_ptr<juce::XmlElement> libraryXml (const FxProfile& p)
    {
        return juce::parseXML (p.library());
    }

    juce::StringArray childTags (const juce::XmlElement& root)
    {
        juce::StringArray tags;

        // Gives "PRESET:Clean" for an element with a name and the bare tag, such as "RECENTS", for
        // one without, so a single comparison covers both kinds and order.
        for (auto* e : root.getChildIterator())
            tags.add (e->getTagName() + (e->hasAttribute ("name") ? ":" + e->getStringAttribute ("name") : juce::String()));

        return tags;
    }

    // A library as the application writes it, with favourites and recents.
    void writeAppLibrary (const FxProfile& p, std::initializer_list<const char*> names)
    {
        juce::XmlElement root ("PRESETS");
        root.setAttribute ("version", 2);
        root.setAttribute ("ungroupedLabel", "Ungrouped");
        root.createNewChildElement ("GROUP")->setAttribute ("name", "Live");

        for (auto* n : names)
            writePresetElement (root, rigNamed (n));

        // Both lists are written whatever names were passed in, so a library of only Clean still
        // has Lead as a favourite.
        root.createNewChildElement ("FAVORITES")->createNewChildElement ("NAME")->addTextElement ("Lead");
        root.createNewChildElement ("RECENTS")->createNewChildElement ("NAME")->addTextElement ("Clean");
        ASSERT_TRUE (root.writeTo (p.library()));
    }
}

TEST (LibraryWriter, ReplacesAPresetInPlaceAndKeepsEverythingElse)
{
    FxProfile p;
    writeAppLibrary (p, { "Clean", "Crunch", "Lead", "Ambient" });

    // The library was written with a gain of 1, so finding 1.5 below proves that the preset was
    // replaced rather than left alone.
    EXPECT_EQ (saveRigToLibrary (rigNamed ("Lead", "", 1.5f)), "");
    auto root = libraryXml (p);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (childTags (*root), juce::StringArray ({ "GROUP:Live", "PRESET:Clean", "PRESET:Crunch", "PRESET:Lead",
                                                        "PRESET:Ambient", "FAVORITES", "RECENTS" }));
    EXPECT_EQ (root->getIntAttribute ("version"), 2);

    Preset lead;
    // Child 3 is Lead: the group is child 0, followed by Clean and Crunch.
    ASSERT_TRUE (readPresetElement (*root->getChildElement (3), lead));
    EXPECT_FLOAT_EQ (gainInFixtureState (lead.guitarSlots[0].state), 1.5f);

    // Names are trimmed and compared exactly.
    EXPECT_EQ (saveRigToLibrary (rigNamed (" Lead ")), "");
    EXPECT_EQ (saveRigToLibrary (rigNamed ("lead", "Solo")), "");
    root = libraryXml (p);
    // The new group goes after the last group and the new preset after the last preset, so the
    // favourites and recents stay at the end.
    EXPECT_EQ (childTags (*root), juce::StringArray ({ "GROUP:Live", "GROUP:Solo", "PRESET:Clean", "PRESET:Crunch",
                                                        "PRESET:Lead", "PRESET:Ambient", "PRESET:lead",
                                                        "FAVORITES", "RECENTS" }));

    // The application reads what was written.
    PresetLibrary app (p.profile());
    EXPECT_TRUE (app.isWritable());
    // Four presets from the start plus "lead"; saving " Lead " replaced Lead and added nothing.
    EXPECT_EQ (app.getNumPresets(), 5);
    EXPECT_EQ (app.getFavourites(), juce::StringArray ("Lead"));
}

TEST (LibraryWriter, StartsALibraryInAnExistingProfileFolder)
{
    FxProfile p;
    // The profile folder holds only the scanned list at this point, so the save has to create
    // presets.xml along with its root attributes.
    EXPECT_EQ (saveRigToLibrary (rigNamed ("First", "Gig")), "");

    const auto root = libraryXml (p);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getIntAttribute ("version"), 2);
    EXPECT_EQ (root->getStringAttribute ("ungroupedLabel"), "Ungrouped");
    EXPECT_EQ (childTags (*root), juce::StringArray ({ "GROUP:Gig", "PRESET:First" }));
    // JUCE writes XML with these line endings by default, on Linux too.
    EXPECT_TRUE (p.library().loadFileAsString().contains ("\r\n"));
}

TEST (LibraryWriter, RefusesAndLeavesTheFileAsItWas)
{
    FxProfile p;
    const auto newer = "<?xml version=\"1.0\"?><PRESETS version=\"3\"/>";
    const auto broken = "<PRESETS version=\"2\"><PRESET";

    auto loud = rigNamed ("Loud");
    // The rig is otherwise the same as the ones that save, so this input gain alone makes it
    // refused, with the general message for unusable rigs.
    loud.inputGainDb = 50.0f;

    struct Case { const char* existing; Preset rig; const char* error; };
    // The last two cases pair a bad rig with a library that would be refused as well. The rig's
    // error is the one expected, so the rig has to be checked before the file.
    const Case cases[] = {
        { newer, rigNamed ("A"), "Your Tonmarr library was saved by a newer Tonmarr. Update Tonmarr FX to save into it." },
        { broken, rigNamed ("A"), "Your Tonmarr library could not be read, so it was left unchanged." },
        { newer, rigNamed ("   "), "Give the preset a name." },
        { newer, loud, "This rig cannot be saved (a plugin's settings are too large or damaged)." },
    };

    for (const auto& c : cases)
    {
        // Written anew for each case, so no case depends on what the one before it left behind.
        ASSERT_TRUE (p.library().replaceWithText (c.existing));
        EXPECT_EQ (saveRigToLibrary (c.rig), c.error);
        EXPECT_EQ (p.library().loadFileAsString(), c.existing);
    }

    // No profile folder: nothing is created.
    p.profile().deleteRecursively();
    EXPECT_EQ (saveRigToLibrary (rigNamed ("A")), "Tonmarr's profile folder was not found. Start Tonmarr once, then save again.");
    EXPECT_FALSE (p.profile().exists());
}

TEST (LibraryWriter, AcceptsOnlyKnownNamesIntoAFullLibrary)
{
    FxProfile p;
    juce::XmlElement root ("PRESETS");
    root.setAttribute ("version", 2);
    const auto one = rigNamed ("P");

    // Fills the library to its limit with P0, P1 and so on. The one rig is copied, so its plug-in
    // state is made only once.
    for (int i = 0; i < LibraryWriter::maxPresets; ++i)
    {
        auto copy = one;
        copy.name = "P" + juce::String (i);
        writePresetElement (root, copy);
    }

    ASSERT_TRUE (root.writeTo (p.library()));
    const auto before = p.library().loadFileAsString();

    EXPECT_EQ (saveRigToLibrary (rigNamed ("New")), "Your Tonmarr library is full (1024 presets).");
    EXPECT_EQ (p.library().loadFileAsString(), before);
    // P7 is already there, so saving it replaces a preset and the count doesn't grow; a full
    // library still takes that.
    EXPECT_EQ (saveRigToLibrary (rigNamed ("P7", "", 0.25f)), "");
}

TEST (LibraryWriter, WaitsForTheLibraryLockAndGivesUpAfterFiveSeconds)
{
    FxProfile p;
    writeAppLibrary (p, { "Clean" });
    const auto before = p.library().loadFileAsString();

    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
    {
        UserLock lock (UserLock::presetLibrary);
        // enter returns an error text, so an empty one means the lock is held. It stays held until
        // the thread's function ends.
        held = lock.enter (1000).isEmpty();

        while (! release)
            juce::Thread::sleep (5);
    });

    // Without this wait the save could take the lock before the other thread does, and there would
    // be nothing to wait for.
    while (! held)
        juce::Thread::sleep (5);

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (saveRigToLibrary (rigNamed ("A")), "Your Tonmarr library is busy. Try again in a moment.");
    // The limit is 100 ms below the five seconds to allow for coarse timers. The unsigned
    // subtraction stays right even if the counter wraps. These checks don't leave the test on
    // failure, because destroying a thread that was not joined would end the whole process.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 4900u);
    release = true;
    // Joining ensures that the lock has been released before the last save, which would otherwise
    // have to wait for it.
    holder.join();

    EXPECT_EQ (p.library().loadFileAsString(), before);
    EXPECT_EQ (saveRigToLibrary (rigNamed ("A")), "");
}

// The application's writer in a process of its own: new presets saved one by
// one, each save re-reading the file under the library lock.
TEST_F (FxChild, SavesLikeTheApplication)
{
    const juce::File profile (std::getenv ("TONMARR_FX_PROFILE"));
    PresetLibrary app (profile);
    // Tells the parent, which polls for this file, that the library object exists and the saves
    // are about to begin.
    profile.getChildFile ("app-ready").create();

    for (int i = 0; i < 40; ++i)
    {
        Preset p;
        p.name = "app-" + juce::String (i);
        // savePreset gives a negative number on failure. The failed assertion reaches the parent
        // as a non-zero exit code.
        ASSERT_GE (app.savePreset (p), 0) << app.getLastSaveError();
    }
}

TEST (LibraryWriter, TheApplicationAndTonmarrFxSavingAtOnceLoseNoPreset)
{
    FxProfile p;
    writeAppLibrary (p, { "Clean" });

    juce::StringPairArray env;
    env.set ("TONMARR_FX_PROFILE", p.profile().getFullPathName());
    auto child = startChild ("FxChild.SavesLikeTheApplication", env);
    // Child start-up takes time. Without this wait the parent could finish its 40 saves before the
    // child began, and the two would never compete for the file.
    ASSERT_TRUE (pumpUntil ([&] { return p.profile().getChildFile ("app-ready").exists(); }, 60000));

    for (int i = 0; i < 40; ++i)
    {
        auto rig = presetOf ("fx-" + juce::String (i), {});
        ASSERT_EQ (saveRigToLibrary (rig), "");
    }

    ASSERT_TRUE (child->waitForProcessToFinish (120000));
    EXPECT_EQ (child->getExitCode(), 0u);

    PresetLibrary library (p.profile());
    // One preset from the start, 40 from the child and 40 from here. If either side wrote back an
    // outdated copy of the file, the other's preset would be gone and the count lower.
    EXPECT_EQ (library.getNumPresets(), 81);

    for (int i = 0; i < 40; ++i)
    {
        EXPECT_GE (library.indexOfPreset ("app-" + juce::String (i)), 0) << i;
        EXPECT_GE (library.indexOfPreset ("fx-" + juce::String (i)), 0) << i;
    }
}
