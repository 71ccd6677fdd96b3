// Tonmarr FX's scenes: switching with the outgoing scene kept, naming and
// removing, the DAW's scene parameter, and restoring a switch that failed.

#include "FxHarness.h"

#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

using namespace fxtest;

namespace
{
    float gainOf (TonmarrFxProcessor& fx, int slot)
    {
        juce::MemoryBlock state;
        fx.getChain().getSlotState (slot, state);
        return gainInFixtureState (state);
    }

    // A state of the gain test plug-in that makes it throw when it gets it.
    juce::MemoryBlock refusingGainState()
    {
        juce::XmlElement own ("GAIN_FIXTURE");
        own.setAttribute ("gain", 1.0);
        own.setAttribute ("refuse", 1);
        juce::MemoryBlock ownBlock;
        juce::AudioProcessor::copyXmlToBinary (own, ownBlock);

        juce::XmlElement wrapped ("VST3PluginState");
        wrapped.createNewChildElement ("IComponent")->addTextElement (ownBlock.toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (wrapped, block);
        return block;
    }

    juce::AudioProcessorParameter& sceneParameter (TonmarrFxProcessor& fx)
    {
        return *fx.getParameters()[0];
    }

    // A library rig of one gain plug-in at 0.25, 0.5, 1 and 1.5 in four named scenes, loaded.
    void loadFourScenes (FxHarness& h)
    {
        auto rig = presetOf ("Set", { sceneGainSlot ({ 0.25f, 0.5f, 1.0f, 1.5f }) });
        rig.sceneNames = { "VS", "CH", "SOL", "OUT" };
        h.profile.writeLibrary ({ rig });
        ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Set"));
    }

    juce::StringArray sceneLinesIn (const juce::File& log)
    {
        juce::StringArray found;

        for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
            if (line.contains (" scene "))
                found.add (line.fromFirstOccurrenceOf (" scene ", false, false));

        return found;
    }
}

TEST (FxScenes, SwitchesToEverySceneTheDawAsksForInOrder)
{
    FxHarness h;
    loadFourScenes (h);

    // Four moves from the DAW's thread before the message thread looks.
    std::thread ([&]
    {
        for (const int scene : { 1, 2, 3, 1 })
            sceneParameter (*h.fx).setValueNotifyingHost ((float) scene / 3.0f);
    }).join();

    ASSERT_TRUE (pumpUntil ([&] { return sceneLinesIn (h.profile.log()).size() >= 4; }, 5000));
    pump (100);
    EXPECT_EQ (sceneLinesIn (h.profile.log()), (juce::StringArray { "CH", "SOL", "OUT", "CH" }));
    EXPECT_EQ (h.fx->getActiveScene(), 1);
}

TEST (FxScenes, SwitchesBeforeTheBlockThatCarriesTheChangeInAnOfflineRender)
{
    FxHarness h;
    loadFourScenes (h);
    h.fx->setNonRealtime (true);
    h.processSteady();

    // A host that renders on the message thread: the switch is made before the block.
    for (const int scene : { 2, 3, 0, 1 })
    {
        sceneParameter (*h.fx).setValueNotifyingHost ((float) scene / 3.0f);
        const auto out = h.processSteady();
        const float gains[] = { 0.25f, 0.5f, 1.0f, 1.5f };
        EXPECT_NEAR (out.getSample (0, 0), 0.5f * gains[scene], 1.0e-6f) << "scene " << scene;
        EXPECT_EQ (h.fx->getActiveScene(), scene);
    }
}

TEST (FxScenes, PutsEverySceneChangeInAnOfflineRenderWhoseMessageThreadNeverRuns)
{
    FxHarness h;
    loadFourScenes (h);
    h.fx->setNonRealtime (true);
    h.processSteady();

    // The render runs on a thread of its own while the message thread (this
    // one) waits for it to end: the scenes are switched without it.
    const std::vector<std::pair<int, int>> changes { { 5, 2 }, { 10, 3 }, { 15, 0 }, { 20, 1 } };
    constexpr int numBlocks = 25;
    std::vector<float> firstSamples;

    std::thread ([&]
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            for (const auto& [block, scene] : changes)
                if (block == b)
                    sceneParameter (*h.fx).setValueNotifyingHost ((float) scene / 3.0f);

            firstSamples.push_back (h.processSteady().getSample (0, 0));
        }
    }).join();

    const float gains[] = { 0.25f, 0.5f, 1.0f, 1.5f };

    for (int b = 0; b < numBlocks; ++b)
    {
        int scene = 0;

        for (const auto& [block, to] : changes)
            if (block <= b)
                scene = to;

        EXPECT_NEAR (firstSamples[(size_t) b], 0.5f * gains[scene], 1.0e-6f) << "block " << b;
    }

    EXPECT_EQ (h.fx->getActiveScene(), 1);
    EXPECT_EQ (sceneLinesIn (h.profile.log()), (juce::StringArray { "SOL", "OUT", "VS", "CH" }));

    // Once the message thread runs again it is in step: the editor hears of
    // the change, and the plug-in's state read through its host is CH's.
    bool told = false;
    struct Listener : juce::ChangeListener
    {
        explicit Listener (bool& t) : flag (t) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { flag = true; }
        bool& flag;
    } listener (told);
    h.fx->getChangeBroadcaster().addChangeListener (&listener);
    EXPECT_TRUE (pumpUntil ([&] { return told; }, 2000));
    h.fx->getChangeBroadcaster().removeChangeListener (&listener);
    EXPECT_FLOAT_EQ (gainOf (*h.fx, 0), 0.5f);
    h.fx->switchScene (3);
    EXPECT_FLOAT_EQ (gainOf (*h.fx, 0), 1.5f);
    EXPECT_NEAR (h.processSteady().getSample (0, 0), 0.5f * 1.5f, 1.0e-6f);

    // Nothing the render switched reads as an edit of a scene.
    h.fx->switchScene (1);
    EXPECT_FLOAT_EQ (gainOf (*h.fx, 0), 0.5f);
    EXPECT_FALSE (h.fx->isEdited());
}

TEST (FxScenes, SwitchesKeepingWhatPlayedInTheOutgoingScene)
{
    FxHarness h;
    auto rig = presetOf ("Song", {});
    rig.guitarSlots.add (sceneGainSlot ({ 0.5f, 1.5f }));
    rig.guitarSlots.add (slotOf ("TonmarrTestGain", gainFixtureState (kit(), 1.0f)));
    rig.guitarSlots.getReference (0).sceneBypassed[1] = false;
    rig.sceneNames = { "VS", "CH" };
    h.profile.writeLibrary ({ rig });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Song"));
    EXPECT_EQ (h.fx->getSceneLabel (0), "VS");
    EXPECT_EQ (h.fx->getSceneLabel (2), "C");
    EXPECT_EQ (h.fx->firstUnnamedScene(), 2);

    // Slot 1 is turned while VS plays; the switch keeps that in VS.
    h.fx->getChain().getInstance (0)->getParameters()[0]->setValueNotifyingHost (0.25f / 2.0f);
    h.fx->switchScene (1);
    EXPECT_EQ (h.fx->getActiveScene(), 1);
    EXPECT_FLOAT_EQ (gainOf (*h.fx, 0), 1.5f);
    EXPECT_FLOAT_EQ (gainOf (*h.fx, 1), 1.0f);   // no state of its own in CH: it sounds as before
    EXPECT_TRUE (h.fx->slotHasSceneMarker (0));
    EXPECT_FALSE (h.fx->slotHasSceneMarker (1));

    h.processSteady();
    EXPECT_NEAR (h.processSteady().getSample (0, 0), 0.5f * 1.5f, 1.0e-5f);

    h.fx->switchScene (0);
    EXPECT_FLOAT_EQ (gainOf (*h.fx, 0), 0.25f);
    EXPECT_TRUE (h.profile.log().loadFileAsString().contains ("scene CH"));

    // The DAW's parameter follows without switching twice.
    EXPECT_EQ (sceneParameter (*h.fx).getValue(), 0.0f);
    const auto switchesBefore = juce::StringArray::fromLines (h.profile.log().loadFileAsString()).size();

    // Automated to CH: switched within a tick; to D, unnamed: snaps back.
    sceneParameter (*h.fx).setValueNotifyingHost (1.0f / 3.0f);
    ASSERT_TRUE (pumpUntil ([&] { return h.fx->getActiveScene() == 1; }, 2000));
    sceneParameter (*h.fx).setValueNotifyingHost (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return sceneParameter (*h.fx).getValue() < 0.5f; }, 2000));
    EXPECT_EQ (h.fx->getActiveScene(), 1);
    pump (100);
    EXPECT_EQ (juce::StringArray::fromLines (h.profile.log().loadFileAsString()).size(), switchesBefore + 1);
}

TEST (FxScenes, NamesAndRemovesScenes)
{
    FxHarness h;
    EXPECT_EQ (h.fx->renameScene (0, "VS"), "Choose a preset first.");

    h.profile.writeLibrary ({ presetOf ("Plain", { sceneGainSlot ({ 0.5f }), slotOf ("TonmarrTestGain") }) });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Plain"));
    EXPECT_FALSE (h.fx->hasScenes());

    struct Case { int scene; const char* name; const char* error; };
    const Case cases[] = {
        { 0, "solo", "Scene names are up to 3 characters (like VS, CH, SOL)." },
        { 0, "   ", "Give the scene a name." },
        { 4, "VS", "Choose a preset first." },
        { 2, " VS ", "" },
        { 1, "vs", "Another scene is already called \"vs\"." },
        { 1, "CH", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (h.fx->renameScene (c.scene, c.name), c.error) << c.name;

    // The first scene named became the playing one.
    EXPECT_EQ (h.fx->getSceneLabel (2), "VS");
    EXPECT_EQ (h.fx->getActiveScene(), 2);
    EXPECT_TRUE (h.fx->isEdited());
    EXPECT_EQ (h.fx->firstUnnamedScene(), 0);

    // Removing the playing scene plays another named one first.
    h.fx->switchScene (1);
    h.fx->switchScene (2);
    h.fx->removeScene (2);
    EXPECT_EQ (h.fx->getActiveScene(), 1);
    EXPECT_FALSE (h.fx->isSceneNamed (2));
    ASSERT_EQ (h.fx->saveToLibrary ("Plain", ""), "");
    Preset saved;
    ASSERT_TRUE (h.fx->getLibrary()->getPreset ("Plain", saved));
    EXPECT_TRUE (saved.guitarSlots[0].sceneStates[2].isEmpty());
    EXPECT_FALSE (saved.guitarSlots[0].sceneStates[1].isEmpty());

    // Removing the last named scene leaves the index where it was.
    h.fx->removeScene (1);
    EXPECT_FALSE (h.fx->hasScenes());
    EXPECT_EQ (h.fx->getActiveScene(), 1);
}

TEST (FxScenes, PutsEverySlotBackWhenAPluginRefusesItsScene)
{
    FxHarness h;
    auto rig = presetOf ("Refuse", {});

    for (int i = 0; i < 4; ++i)
        rig.guitarSlots.add (sceneGainSlot ({ 0.5f, -1.0f, 1.5f }));

    rig.guitarSlots.getReference (2).sceneStates[2] = refusingGainState();
    rig.sceneNames = { "A", "", "C" };
    h.profile.writeLibrary ({ rig });
    ASSERT_TRUE (h.fx->loadPresetFromLibrary ("Refuse"));

    h.fx->switchScene (2);
    EXPECT_EQ (h.fx->getActiveScene(), 0);

    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (gainOf (*h.fx, i), 0.5f) << i;

    EXPECT_TRUE (h.profile.log().loadFileAsString().contains ("scene C failed in slot 3; stayed on A"));
    EXPECT_EQ (h.fx->getStatusSeverity(), 1);
    EXPECT_EQ (h.fx->getStatusText(), "Scene C not changed: TonmarrTestGain did not take its settings. Still on scene A.");
    EXPECT_EQ (sceneParameter (*h.fx).getValue(), 0.0f);
}
