/*
 * Writes the rig into one byte stream in a fixed order, so two rigs are compared by comparing two
 * blocks. The guitar slots draw on both the chain and the scene records, the keys slots on their
 * chain alone. States go in as 64-bit hashes from cachedStateHash(), which updates the records as
 * it works. A change to the order or the set of fields makes new blocks differ from those already
 * held for comparison.
 */
#include "rig/RigFingerprint.h"
#include "audio/PluginChain.h"
#include "rig/Preset.h"

juce::uint64 RigFingerprint::hashState (const juce::MemoryBlock& state)
{
    juce::uint64 hash = 0xcbf29ce484222325ull;
    auto* bytes = static_cast<const juce::uint8*> (state.getData());

    // Each byte is mixed in before the multiplication, so the order of the bytes counts. The
    // product wraps at 64 bits, and an empty block gives the start value.
    for (size_t i = 0; i < state.getSize(); ++i)
    {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }

    return hash;
}

juce::uint64 RigFingerprint::cachedStateHash (SceneEngine::LiveSlotScenes& record, int scene)
{
    const auto s = (size_t) scene;
    const auto& state = record.sceneState[s];

    // The cache is checked against the bytes it was made from, so code that writes a scene state
    // has no hash to invalidate.
    if (record.stateHashSource[s] != nullptr && *record.stateHashSource[s] == state)
        return record.stateHash[s];

    record.stateHashSource[s].reset();

    for (size_t k = 0; k < (size_t) SceneEngine::numScenes; ++k)
    {
        // When scenes 0 and 2 hold equal states and 0 is already hashed, 2 takes over its pointer
        // and hash: one kept copy and one hashing run serve both.
        if (k != s && record.stateHashSource[k] != nullptr && *record.stateHashSource[k] == state)
        {
            record.stateHashSource[s] = record.stateHashSource[k];
            record.stateHash[s] = record.stateHash[k];
            return record.stateHash[s];
        }
    }

    record.stateHashSource[s] = std::make_shared<const juce::MemoryBlock> (state);
    record.stateHash[s] = hashState (state);
    return record.stateHash[s];
}

juce::MemoryBlock RigFingerprint::make (SceneEngine& scenes, PluginChain& chain, int skipSlot,
                                        const SceneEngine::RigValues& values, PluginChain* keysChain)
{
    juce::MemoryOutputStream out (256);

    auto writeParams = [&out] (const SceneEngine::ParameterList& list)
    {
        // The count goes first so that neighbouring lists cannot run together: {1}, {2, 3} and {1,
        // 2}, {3} give different bytes.
        out.writeInt ((int) list.size());

        for (auto v : list)
            out.writeFloat (v);
    };

    out.writeDouble (values.inputGainDb);
    out.writeDouble (values.outputGainDb);
    out.writeString (normaliseSceneNames (scenes.liveSceneNames).joinIntoString ("/"));

    const auto numSlots = chain.getNumSlots();
    out.writeInt (numSlots);

    for (int i = 0; i < numSlots; ++i)
    {
        if (chain.getInstance (i) == nullptr)
        {
            out.writeString (chain.getSlotDisplayName (i));
            out.writeString (chain.getSlotIcon (i));
            continue;
        }

        juce::PluginDescription description;
        chain.getSlotDescription (i, description);
        out.writeString (description.createIdentifierString());
        out.writeString (chain.getSlotDisplayName (i));
        out.writeString (chain.getSlotIcon (i));

        // The skipped slot has written its identity, name and icon by now. Its scenes, bypass,
        // routing and values stay out, so an edit inside it leaves the block equal.
        if (i == skipSlot)
            continue;

        auto* record = scenes.recordAt (i);
        const auto hasScenes = record != nullptr && record->hasScenes;
        out.writeBool (hasScenes);
        out.writeBool (record != nullptr && record->variesByScene);
        out.writeBool (chain.isSlotMidiRouted (i));

        if (hasScenes)
        {
            out.writeBool (record->sceneBypass[(size_t) scenes.activeScene]);
            bool anyDefined = false;

            for (int j = 0; j < SceneEngine::numScenes; ++j)
            {
                // Scenes without a name add nothing, so leftover data in them does not count as a
                // change. The index written below tells which scenes the data belongs to.
                if (! scenes.isSceneDefined (j))
                    continue;

                anyDefined = true;
                out.writeInt (j);
                out.writeBool (record->sceneBypass[(size_t) j]);
                out.writeInt64 ((juce::int64) cachedStateHash (*record, j));
                writeParams (record->sceneParams[(size_t) j]);
            }

            // With no named scene the live values stand in, otherwise a parameter edit would leave
            // no trace here.
            if (! anyDefined)
                writeParams (scenes.collectParameterValues (i));
        }
        else
        {
            out.writeBool (chain.isSlotBypassed (i));
            writeParams (scenes.collectParameterValues (i));
        }
    }

    out.writeDouble (0.0);
    out.writeBool (values.guitarBypassed);
    out.writeDouble (values.keysGainDb);
    out.writeBool (values.keysEnabled);
    // The keys MIDI input is saved with the rig, so changing it is a change.
    out.writeString (values.keysMidiDevice);
    out.writeInt (values.keysMidiChannel);

    const auto numKeys = keysChain != nullptr ? keysChain->getNumSlots() : 0;
    out.writeInt (numKeys);

    for (int i = 0; i < numKeys; ++i)
    {
        auto* instance = keysChain->getInstance (i);

        // Empty keys slots write nothing of their own but are included in the count above.
        if (instance == nullptr)
            continue;

        juce::PluginDescription description;
        keysChain->getSlotDescription (i, description);
        out.writeString (description.createIdentifierString());
        out.writeString (keysChain->getSlotDisplayName (i));
        out.writeString (keysChain->getSlotIcon (i));
        out.writeBool (keysChain->isSlotBypassed (i));
        out.writeBool (keysChain->isSlotMidiRouted (i));

        SceneEngine::ParameterList all;

        for (auto* p : instance->getParameters())
            all.push_back (p->getValue());

        writeParams (all);
    }

    return out.getMemoryBlock();
}
