// Tonmarr FX's rig: activating library presets with missing plug-ins, editing
// the chain, saving back to the library, edits made inside hosted windows,
// and the instance destroyed on a DAW thread.

#include "FxHarness.h"
#include "support/BareDisplay.h"

#include <gtest/gtest.h>
#include <chrono>
#include <future>

using namespace fxtest;

namespace
{
    // Counts the processor's change messages once they are delivered.
    struct ChangeCounter : juce::ChangeListener
    {
        // Registers with the processor and leaves again in the destructor, so the counter has to
        // go before the processor does. Declared after the harness in each test, it is destroyed
        // first.
        explicit ChangeCounter (TonmarrFxProcessor& p) : processor (p) { p.getChangeBroadcaster().addChangeListener (this); }
        ~ChangeCounter() override { processor.getChangeBroadcaster().removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

        // Delivers what is queued, then the count.
        int settle() { pump (50); return count; }

        TonmarrFxProcessor& processor;
        int count = 0;
    };

    // Gives the slot's state as text, so two states can be compared, and printed on a failure, as
    // plain strings.
    juce::String stateOf (TonmarrFxProcessor& fx, int slot)
    {
        juce::MemoryBlock state;
        fx.getChain().getSlotState (slot, state);
        return state.toBase64Encoding();
    }
}

// The missing plug-in sits between two that load, so the placeholder also has to hold its position
// in the chain. Loading still succeeds, with a warning of severity 1.
TEST (FxRig, KeepsAMissingPluginAsAPlaceholderThatSavesUnchanged)
{
    FxHarness h;
    h.profile.writeScannedList ({ "TonmarrTestGain" });
    auto gone = slotOf ("TonmarrTestLatency", gainFixtureState (kit(), 0.75f));
    // The path points into the test's own folder, to a file that was never created. The status
    // message shows only its last part, Old.vst3.
    gone.description.fileOrIdentifier = (h.profile.temp / "removed/Old.vst3").getFullPathName();
    gone.displayName = "My Delay";
    const auto savedState = gone.state;
    h.profile.writeLibrary ({ presetOf ("Three", { slotOf ("TonmarrTestGain"), gone, slotOf ("TonmarrTestGain") }) });

    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Three"));
    EXPECT_EQ (h.fx->getChain().getNumSlots(), 3);
    EXPECT_EQ (h.fx->getStatusSeverity(), 1);
    EXPECT_EQ (h.fx->getStatusText(), "TonmarrTestLatency is not installed (Old.vst3)");

    const auto s = h.fx->getSlotStatusText (1);
    EXPECT_EQ (s.title, "My Delay");
    EXPECT_EQ (s.shortStatus, "Missing Plugin");
    EXPECT_EQ (s.message, "TonmarrTestLatency: Not installed. Its settings are kept and return when the plugin is available.");
    EXPECT_FALSE (s.loaded);

    // Returns an empty string on success, otherwise the error text. Saving under the loaded name
    // overwrites the preset, so the checks below read what the placeholder wrote and not the
    // original file.
    ASSERT_EQ (h.fx->saveToLibrary ("Three", ""), "");
    Preset saved;
    ASSERT_TRUE (h.fx->getLibrary()->getPreset ("Three", saved));
    ASSERT_EQ (saved.guitarSlots.size(), 3);
    EXPECT_EQ (saved.guitarSlots[1].state, savedState);
    EXPECT_EQ (saved.guitarSlots[1].description.fileOrIdentifier, gone.description.fileOrIdentifier);
    EXPECT_EQ (saved.guitarSlots[1].displayName, "My Delay");
}

TEST (FxRig, EditsTheChainAndEveryEditMarksTheRig)
{
    FxHarness h;
    h.profile.writeLibrary ({ presetOf ("Base", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)),
                                                  slotOf ("TonmarrTestLatency"), slotOf ("TonmarrTestProbe") }) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Base"));
    ChangeCounter changes (*h.fx);
    // Takes in the messages still queued from loading. From here on each edit that changes
    // something has to add exactly one.
    auto expected = changes.settle();

    // Added at -1: appended, and the rig is now edited.
    ASSERT_EQ (h.fx->addPlugin (kit().get ("TonmarrTestGain"), -1), "");
    EXPECT_EQ (changes.settle(), ++expected);
    EXPECT_EQ (h.fx->getChain().getNumSlots(), 4);
    EXPECT_EQ (h.fx->getSlotStatusText (3).pluginName, "TonmarrTestGain");
    EXPECT_EQ (h.fx->getStatusText(), "Added TonmarrTestGain.");
    EXPECT_TRUE (h.fx->isEdited());

    // Slot 0 moved to 99 goes to the end with its state.
    const auto first = stateOf (*h.fx, 0);
    // The target index is limited to the last slot, here 3. The order becomes latency, probe, the
    // added gain, then the first gain, whose state is compared to show that it moved along.
    h.fx->moveSlot (0, 99);
    EXPECT_EQ (changes.settle(), ++expected);
    EXPECT_EQ (h.fx->getSlotStatusText (0).pluginName, "TonmarrTestLatency");
    EXPECT_EQ (stateOf (*h.fx, 3), first);

    // Renamed trimmed; the same name again is no change.
    h.fx->renameSlot (1, "  Probe  ");
    EXPECT_EQ (changes.settle(), ++expected);
    EXPECT_EQ (h.fx->getSlotStatusText (1).title, "Probe");
    h.fx->renameSlot (1, "Probe");
    EXPECT_EQ (changes.settle(), expected);
    // An empty name removes the custom one, so the title falls back to the plug-in's own name.
    // That counts as a change.
    h.fx->renameSlot (1, "");
    EXPECT_EQ (changes.settle(), ++expected);
    EXPECT_EQ (h.fx->getSlotStatusText (1).title, "TonmarrTestProbe");

    h.fx->removePlugin (1);
    EXPECT_EQ (h.fx->getChain().getNumSlots(), 3);
    EXPECT_EQ (h.fx->getStatusText(), "Removed TonmarrTestProbe.");
    // Neither call changes anything: there is no slot 7, and slot 1 is moved onto itself. Together
    // with the removal before them they bring a single message.
    h.fx->removePlugin (7);
    h.fx->moveSlot (1, 1);
    EXPECT_EQ (h.fx->getChain().getNumSlots(), 3);
    EXPECT_EQ (changes.settle(), expected + 1);

    // The rig and the chain agree: the capture saves what plays.
    ASSERT_EQ (h.fx->saveToLibrary ("Edited", "Gig"), "");
    Preset saved;
    ASSERT_TRUE (h.fx->getLibrary()->getPreset ("Edited", saved));
    ASSERT_EQ (saved.guitarSlots.size(), 3);
    EXPECT_EQ (saved.guitarSlots[0].description.name, "TonmarrTestLatency");
    EXPECT_EQ (saved.guitarSlots[2].description.name, "TonmarrTestGain");
    EXPECT_FLOAT_EQ (gainInFixtureState (saved.guitarSlots[2].state), 0.5f);
    EXPECT_EQ (saved.group, "Gig");
}

TEST (FxRig, SavesUnderANameAndFollowsTheLibrarysCopy)
{
    FxHarness h;
    h.profile.writeLibrary ({ presetOf ("Clean", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)) }),
                              presetOf ("Other", {}) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Clean"));
    EXPECT_FALSE (h.fx->isLibraryCopyNewer());
    // Any edit will do here. It marks the rig as edited, so the save below has a mark to clear.
    h.fx->setSlotBypassed (0, true);

    // An existing name is replaced; the rig is saved and its source follows.
    ASSERT_EQ (h.fx->saveToLibrary ("  Other ", ""), "");
    EXPECT_FALSE (h.fx->isEdited());
    EXPECT_EQ (h.fx->getSourcePresetName(), "Other");
    EXPECT_EQ (h.fx->getStatusText(), "Saved \"Other\" to your Tonmarr library.");
    EXPECT_EQ (h.fx->getLibrary()->getPresetList().size(), 2);
    EXPECT_FALSE (h.fx->isLibraryCopyNewer());

    // The application saves the preset again: the library's copy is newer.
    auto changed = presetOf ("Other", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 1.0f)) });
    // Written straight to the file, past the processor, as another program would do it. The reload
    // brings it into the shared library view, where it differs from the copy this rig was saved
    // as.
    h.profile.writeLibrary ({ changed });
    h.fx->getLibrary()->reloadIfChanged (true);
    EXPECT_TRUE (h.fx->isLibraryCopyNewer());

    // A failed save changes neither the rig nor its source.
    h.profile.library().replaceWithText ("<PRESETS version=\"3\"/>");
    const auto error = h.fx->saveToLibrary ("Other", "");
    EXPECT_EQ (error, "Your Tonmarr library was saved by a newer Tonmarr. Update Tonmarr FX to save into it.");
    EXPECT_EQ (h.fx->getStatusText(), error);
    EXPECT_EQ (h.fx->getStatusSeverity(), 2);
    EXPECT_EQ (h.fx->getSourcePresetName(), "Other");

    // Clearing also drops the source. With no preset to compare against, the library's copy no
    // longer counts as newer.
    h.fx->clearRig();
    EXPECT_FALSE (h.fx->isRigPresent());
    EXPECT_EQ (h.fx->getChain().getNumSlots(), 0);
    EXPECT_EQ (h.fx->getStatusText(), "Empty rig: audio passes through.");
    EXPECT_FALSE (h.fx->isLibraryCopyNewer());
}

// Three rules shape the list: plug-ins switched off in the preferences are left out, instruments
// are left out, and the rest comes in natural order.
TEST (FxRig, OffersTheScannedEffectsItCanLoad)
{
    FxHarness h;
    const auto prefs = h.profile.profile().getChildFile ("plugin_prefs.xml");
    juce::XmlElement root ("PluginPrefs");
    // The preference holds JUCE's identifier string, not the name, so it has to be built from the
    // very description that the scanned list contains.
    root.createNewChildElement ("Disabled")->createNewChildElement ("Id")
        ->addTextElement (kit().get ("TonmarrTestNaN").createIdentifierString());
    root.writeTo (prefs);

    const auto effects = h.fx->getAvailableEffects();
    juce::StringArray names;

    for (const auto& d : effects)
        names.add (d.name);

    EXPECT_FALSE (names.contains ("TonmarrTestNaN"));
    EXPECT_FALSE (names.contains ("TonmarrTestSynth"));
    EXPECT_TRUE (names.contains ("TonmarrTestGain"));

    auto sorted = names;
    sorted.sortNatural();
    EXPECT_EQ (names, sorted);
}

class FxRigGui : public testing::Test
{
protected:
    // Runs before each test of this fixture, since hosted windows can only be opened once a
    // display is ready.
    void SetUp() override   { prepareBareDisplay(); }
};

TEST_F (FxRigGui, NoticesEditsMadeInAHostedWindowOnce)
{
    FxHarness h;
    h.profile.writeLibrary ({ presetOf ("Edit", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)),
                                                  slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)) }) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Edit"));
    ChangeCounter changes (*h.fx);
    const auto base = changes.settle();

    ASSERT_EQ (h.fx->openPluginEditor (0), "");
    EXPECT_TRUE (h.fx->getHostedWindows().isOpen (h.fx->getChain().getInstance (0)));

    // Turned in its window and closed at once: still noticed, within about a second.
    h.fx->getChain().getInstance (0)->getParameters()[0]->setValueNotifyingHost (0.9f);
    // Closing the window right after the turn leaves no open window to watch. The edit has to be
    // picked up all the same, and not yet in this call: the rig still counts as unedited directly
    // below.
    h.fx->getHostedWindows().closeAll();
    EXPECT_FALSE (h.fx->isEdited());
    ASSERT_TRUE (pumpUntil ([&] { return h.fx->isEdited(); }, 5000));

    // Further turns of an edited rig without scenes send nothing more.
    ASSERT_EQ (h.fx->openPluginEditor (1), "");
    const auto afterEdit = changes.settle();
    // The turn in slot 0 and the opening of the second window together bring one message, the one
    // that marks the rig as edited.
    EXPECT_EQ (afterEdit, base + 1);

    // Each turn is followed by a full second of messages, about as long as it takes for an edit to
    // be noticed, so the three turns cannot hide behind one another.
    for (int i = 0; i < 3; ++i)
    {
        h.fx->getChain().getInstance (1)->getParameters()[0]->setValueNotifyingHost (0.1f * (float) i);
        pump (1000);
    }

    EXPECT_EQ (changes.settle(), afterEdit);
}

// Destruction comes in two steps. The DAW's thread gives the instance up and returns at once, and
// the message thread closes the window and destroys the plug-ins later, when it next delivers
// messages.
TEST_F (FxRigGui, ADawThreadDestroysItWithoutWaitingAndTheMessageThreadLetsItsPluginsGoAfterwards)
{
    TempFolder folder;
    const auto events = folder / "lifecycle.txt";
    // Declared before the harness and therefore restored after it is gone, so the fixture can
    // write its events up to the very end.
    const ScopedEnv lifecycleLog ("TONMARR_FIXTURE_LIFECYCLE_LOG", events.getFullPathName());

    FxHarness h;
    h.profile.writeLibrary ({ presetOf ("Two", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)),
                                                 slotOf ("TonmarrTestLifecycle") }) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Two"));
    ASSERT_EQ (h.fx->openPluginEditor (0), "");
    const auto title = h.fx->getSlotStatusText (0).title + " - Tonmarr FX";
    // Looks for the window by its title among the desktop's top-level components and not through
    // the processor, which no longer exists when this is called again.
    auto windowShown = [&title]
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent (i)->getName() == title)
                return true;

        return false;
    };
    ASSERT_TRUE (windowShown());

    // What the rig's plug-in hears from here on.
    const auto eventsSoFar = events.loadFileAsString().length();
    auto laterEvents = [&] { return events.loadFileAsString().substring (eventsSoFar); };

    // The DAW destroys the instance on a thread of its own while the message
    // thread waits for that thread: the destruction must not wait for it.
    auto destroyed = std::async (std::launch::async, [&h] { h.fx.reset(); });
    // This thread is the message thread and delivers nothing while it waits. A destructor that
    // needed it would run into the 5-second limit.
    ASSERT_EQ (destroyed.wait_for (std::chrono::seconds (5)), std::future_status::ready);
    // Nothing has been delivered yet, so the plug-in must still be alive and its window on screen,
    // even though the processor itself is gone.
    EXPECT_FALSE (laterEvents().contains ("destroy"));
    EXPECT_TRUE (windowShown());

    // The message thread then closes the window and lets the plug-ins go.
    ASSERT_TRUE (pumpUntil ([&] { return laterEvents().contains (" destroy"); }, 5000));
    EXPECT_TRUE (laterEvents().contains (" release"));
    EXPECT_FALSE (windowShown());
}
