// Tonmarr FX's project state: what a DAW stores, restoring it, and keeping a
// block that cannot be restored for the next save.

#include "FxHarness.h"
#include "fxplugin/FxProjectState.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace fxtest;

namespace
{
    // Asks as a DAW does when it saves the project. The calling thread matters: on the message
    // thread the rig is at hand, while other threads are answered from a stored block.
    juce::MemoryBlock stateOf (TonmarrFxProcessor& fx)
    {
        juce::MemoryBlock block;
        fx.getStateInformation (block);
        return block;
    }

    // Gives null for a block without the header JUCE writes in front of the XML, so a caller that
    // is not sure of the block checks the result first.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // The text has to be well-formed XML, because the parse result is dereferenced at once. Damage
    // that a parser would reject has to be put into the finished block afterwards.
    juce::MemoryBlock blockOfText (const juce::String& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
        return block;
    }

    // Both slots react to a scene change, each in its own way. The first has a gain per scene, 0.5
    // and 1.5. The second keeps 2.0 in both scenes but is bypassed in the first and on in the
    // second.
    Preset scenesRig()
    {
        auto rig = presetOf ("Song", {});
        rig.guitarSlots.add (sceneGainSlot ({ 0.5f, 1.5f }));
        auto second = slotOf ("TonmarrTestGain", gainFixtureState (kit(), 2.0f), true);
        second.scenesEnabled = true;
        second.sceneStates[0] = gainFixtureState (kit(), 2.0f);
        second.sceneBypassed[0] = true;
        second.sceneStates[1] = gainFixtureState (kit(), 2.0f);
        rig.guitarSlots.add (second);
        rig.sceneNames = { "VS", "CH" };
        rig.inputGainDb = -3.0f;
        return rig;
    }
}

// Without a rig there is nothing below the root, neither a preset nor a source. The version
// attributes are still written, so a later reader can judge even an empty state.
TEST (FxProjectState, ANewInstanceSavesTheRootAlone)
{
    FxHarness h;
    const auto xml = xmlOf (stateOf (*h.fx));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("TONMARR_FX"));
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 1);
    EXPECT_EQ (xml->getIntAttribute ("minReaderVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("version"), TonmarrFxProcessor::versionText);
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST (FxProjectState, RestoresTheWholeRigInANewInstance)
{
    FxHarness a;
    a.profile.writeLibrary ({ scenesRig() });
    ASSERT_TRUE (a.fx->loadPresetFromLibrary ("Song"));
    // The state is taken in the second scene, not in the one the preset starts with, so the
    // restored instance has to apply the saved scene and cannot pass by loading defaults.
    a.fx->switchScene (1);
    a.fx->renameSlot (1, "Boost");
    const auto saved = stateOf (*a.fx);

    const auto xml = xmlOf (saved);
    // The source is stored as a name and a hash of the library's copy. The hash lets a reopened
    // project tell whether the library's preset has changed since.
    ASSERT_NE (xml->getChildByName ("SOURCE"), nullptr);
    EXPECT_EQ (xml->getChildByName ("SOURCE")->getStringAttribute ("preset"), "Song");
    EXPECT_NE (xml->getChildByName ("SOURCE")->getStringAttribute ("libraryHash"), "");

    TonmarrFxProcessor b;
    // Called on the message thread, so the rig is restored before the call returns and can be
    // checked without pumping messages.
    b.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (b.getActiveScene(), 1);
    EXPECT_EQ (b.getSourcePresetName(), "Song");
    EXPECT_FALSE (b.isLibraryCopyNewer());
    EXPECT_EQ (b.getSlotStatusText (1).title, "Boost");
    EXPECT_FALSE (b.getChain().isSlotBypassed (1));
    // The first parameter carries the scene as a normalised value. Scene index 1 on a range of 0
    // to 3 gives one third.
    EXPECT_EQ (b.getParameters()[0]->getValue(), 1.0f / 3.0f);

    for (int i = 0; i < 2; ++i)
    {
        juce::MemoryBlock fromA, fromB;
        a.fx->getChain().getSlotState (i, fromA);
        b.getChain().getSlotState (i, fromB);
        EXPECT_EQ (fromA, fromB) << i;
    }

    // Back in the first scene the second slot is bypassed again, as saved.
    b.switchScene (0);
    EXPECT_TRUE (b.getChain().isSlotBypassed (1));
    EXPECT_TRUE (a.profile.log().loadFileAsString().contains ("state restored (stateVersion 1)"));
}

TEST (FxProjectState, KeepsAStateItCannotRestoreAndGivesItBackUnchanged)
{
    // Takes a valid rig and puts the given attribute right behind the PRESET tag, ahead of those
    // the rig writes itself. The container stays readable, so only the rig inside is at fault and
    // the message differs from that for damaged settings.
    const auto rigText = [] (const juce::String& attributes)
    {
        auto block = fxtest::fxStateOf (presetOf ("R", {}));
        auto text = xmlOf (block)->toString();
        return blockOfText (text.replace ("<PRESET ", "<PRESET " + attributes + " "));
    };

    // The fixed seed gives the same 256 bytes on every run, so a failure can be repeated.
    juce::MemoryBlock random (256);
    juce::Random r (3);
    r.fillBitsRandomly (random.getData(), random.getSize());

    // Well-formed XML under the right root tag, but nested 100 levels deep. It has to be refused
    // for its depth alone.
    juce::String deep = "<TONMARR_FX>";
    for (int i = 0; i < 100; ++i) deep << "<a>";
    for (int i = 0; i < 100; ++i) deep << "</a>";
    deep << "</TONMARR_FX>";

    // A lead byte without its continuation in an otherwise readable state.
    auto brokenUtf8 = blockOfText ("<TONMARR_FX version=\"~\"/>");
    // The first 8 bytes are JUCE's header in front of the text, so the search for the marker
    // starts behind them. 0xf0 opens a four-byte UTF-8 sequence, but the closing quote follows it
    // directly.
    auto* bytes = static_cast<char*> (brokenUtf8.getData()) + 8;
    *std::find (bytes, bytes + brokenUtf8.getSize() - 8, '~') = (char) 0xf0;

    struct Case { juce::MemoryBlock block; juce::String message; };
    // minReaderVersion alone decides whether a state is too new, as the second case has no
    // stateVersion at all. Without a version attribute the message says "unknown version".
    const Case cases[] = {
        { blockOfText ("<TONMARR_FX stateVersion=\"2\" minReaderVersion=\"2\" version=\"2.0.0\"/>"),
          "This project was saved by a newer Tonmarr FX (2.0.0). Update Tonmarr FX to open its rig; the saved settings are kept unchanged." },
        { blockOfText ("<TONMARR_FX minReaderVersion=\"5\"/>"),
          "This project was saved by a newer Tonmarr FX (unknown version). Update Tonmarr FX to open its rig; the saved settings are kept unchanged." },
        { rigText ("inputGainDb=\"50\""), "The rig saved in this project is damaged. Its settings are kept unchanged." },
        { random, "The saved Tonmarr FX settings in this project are damaged. They are kept unchanged." },
        { blockOfText ("<OTHER_PLUGIN/>"), "The saved Tonmarr FX settings in this project are damaged. They are kept unchanged." },
        { blockOfText (deep), "The saved Tonmarr FX settings in this project are damaged. They are kept unchanged." },
        { brokenUtf8, "The saved Tonmarr FX settings in this project are damaged. They are kept unchanged." },
    };

    for (const auto& c : cases)
    {
        FxHarness h;
        h.profile.writeLibrary ({ presetOf ("Lib", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 0.5f)) }) });
        // A rig is playing before the bad state arrives, so the checks below prove that the
        // refused state also clears what was there.
        ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Lib"));

        h.fx->setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (h.fx->getStatusText(), c.message);
        EXPECT_EQ (h.fx->getStatusSeverity(), 2);
        EXPECT_FALSE (h.fx->isRigPresent());
        EXPECT_EQ (h.fx->getChain().getNumSlots(), 0);
        // Saved twice on purpose: handing the kept block out must not use it up, since a DAW may
        // save any number of times.
        EXPECT_EQ (stateOf (*h.fx), c.block) << c.message;
        EXPECT_EQ (stateOf (*h.fx), c.block) << c.message;

        // The empty rig passes audio through.
        h.processSteady();
        // The input's 0.5 comes out unchanged. Were the earlier rig still playing, its gain of 0.5
        // would make this 0.25.
        EXPECT_NEAR (h.processSteady().getSample (0, 0), 0.5f, 1.0e-6f);

        // A preset chosen afterwards is saved as usual.
        ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Lib"));
        EXPECT_NE (stateOf (*h.fx), c.block);
    }
}

// Once a rig is built on top of an unreadable state, the saved block holds both: the new rig as
// the part that is read and the old block, byte for byte, as carried. Only clearing the rig drops
// it.
TEST (FxProjectState, CarriesAnUnreadableStateAlongOnceANewRigIsBuilt)
{
    const auto newer = blockOfText ("<TONMARR_FX minReaderVersion=\"2\" version=\"2.0.0\"><FUTURE/></TONMARR_FX>");

    FxHarness a;
    a.fx->setStateInformation (newer.getData(), (int) newer.getSize());
    ASSERT_EQ (a.fx->addPlugin (kit().get ("TonmarrTestGain"), -1), "");

    const auto saved = stateOf (*a.fx);
    EXPECT_NE (saved, newer);
    auto read = FxProjectState::read (saved.getData(), saved.getSize());
    ASSERT_EQ (read.outcome, FxProjectState::ReadResult::rig);
    EXPECT_EQ (read.preset.guitarSlots.size(), 1);
    EXPECT_EQ (read.carried, newer);

    // Reopened: the new rig plays and the old block still rides along.
    TonmarrFxProcessor b;
    b.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (b.getChain().getNumSlots(), 1);
    // A second save from the reopened instance shows that the carried block survives a full round
    // of restoring and saving, not just the first save.
    const auto again = stateOf (b);
    EXPECT_EQ (FxProjectState::read (again.getData(), again.getSize()).carried, newer);

    // Clearing the rig lets it go.
    b.clearRig();
    const auto cleared = stateOf (b);
    EXPECT_TRUE (FxProjectState::read (cleared.getData(), cleared.getSize()).carried.isEmpty());
}

TEST (FxProjectState, HandsOutTheBlockJustSetFromAnyThread)
{
    FxHarness h;
    const auto rig = presetOf ("Worker", { slotOf ("TonmarrTestGain", gainFixtureState (kit(), 1.5f)) });
    const auto block = fxStateOf (rig);
    juce::MemoryBlock seen;

    // Both threads are joined without any messages delivered in between, so the chain cannot have
    // been built yet. The second call has to answer with the block the first one stored.
    std::thread ([&] { h.fx->setStateInformation (block.getData(), (int) block.getSize()); }).join();
    std::thread ([&] { h.fx->getStateInformation (seen); }).join();
    EXPECT_EQ (seen, block);

    // The message thread restores it shortly; silence until then.
    EXPECT_EQ (h.processSteady().getSample (0, 100), 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return h.fx->getChain().getNumSlots() == 1; }, 5000));
    h.processSteady();
    // The restored gain of 1.5 turns the input's 0.5 into 0.75. The block before it takes the rise
    // from silence.
    EXPECT_NEAR (h.processSteady().getSample (0, 0), 0.75f, 1.0e-5f);
    // This state names no library preset as its source, so there is no copy that could count as
    // newer.
    EXPECT_EQ (h.fx->getSourcePresetName(), "");
    EXPECT_FALSE (h.fx->isLibraryCopyNewer());

    // Off the message thread the cached block answers, rebuilt after changes.
    h.fx->renameSlot (0, "Lead");
    // The rename is followed by a rebuild of the cached block that may need the message thread to
    // run, so each poll asks again from a new thread until the new name appears.
    ASSERT_TRUE (pumpUntil ([&]
    {
        juce::MemoryBlock cached;
        std::thread ([&] { h.fx->getStateInformation (cached); }).join();
        return xmlOf (cached)->toString().contains ("displayName=\"Lead\"");
    }, 5000));
}

TEST (FxProjectState, GivesEveryChangeOffTheMessageThreadWhileItIsBusy)
{
    FxHarness h;
    h.profile.writeLibrary ({ scenesRig() });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Song"));

    // The message thread stays busy here (it waits for each request), so
    // every answer is the block built right after the change.
    const auto offThread = [&]
    {
        juce::MemoryBlock block;
        std::thread ([&] { h.fx->getStateInformation (block); }).join();
        return FxProjectState::read (block.getData(), block.getSize()).preset;
    };

    h.fx->renameSlot (0, "Lead");
    EXPECT_EQ (offThread().guitarSlots[0].displayName, "Lead");

    h.fx->setSlotBypassed (0, true);
    EXPECT_TRUE (offThread().guitarSlots[0].bypassed);

    h.fx->moveSlot (0, 1);
    EXPECT_EQ (offThread().guitarSlots[1].displayName, "Lead");

    h.fx->switchScene (1);
    EXPECT_EQ (offThread().activeScene, 1);

    // Inserted at 0, the new slot pushes the other two back. Removing slot 0 afterwards restores
    // their order, so index 1 is "Lead" again for the last part.
    ASSERT_EQ (h.fx->addPlugin (kit().get ("TonmarrTestGain"), 0), "");
    EXPECT_EQ (offThread().guitarSlots.size(), 3);

    h.fx->removePlugin (0);
    EXPECT_EQ (offThread().guitarSlots.size(), 2);

    // A plug-in that changes its own state, its window never open: the next
    // request, answered while the message thread runs, holds it.
    h.fx->getChain().getInstance (1)->getParameters()[0]->setValueNotifyingHost (0.25f);
    pump (100);
    std::atomic<bool> answered { false };
    juce::MemoryBlock block;
    // The request runs on its own thread while this one goes on delivering messages. The flag
    // tells when it is done, and the block itself is read only after the join.
    std::thread asker ([&] { h.fx->getStateInformation (block); answered = true; });
    const auto done = pumpUntil ([&] { return answered.load(); }, 10000);
    // Joined before the assertion on purpose: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the whole program.
    asker.join();
    ASSERT_TRUE (done);
    // The fixture's gain is twice the normalised parameter value, so 0.25 is saved as 0.5.
    EXPECT_EQ (gainInFixtureState (FxProjectState::read (block.getData(), block.getSize()).preset.guitarSlots[1].state), 0.5f);
}
