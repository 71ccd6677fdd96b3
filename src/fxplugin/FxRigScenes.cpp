#include "fxplugin/FxRigScenes.h"
#include "audio/PluginChain.h"
#include "fxplugin/FxSlotTracking.h"

FxRigScenes::FxRigScenes (Host& h, Preset& r, PluginChain& c, FxSlotTracking& t, juce::CriticalSection& lock)
    : host (h), rig (r), chain (c), tracking (t), processorLock (lock)
{
}

std::unique_ptr<juce::AudioParameterChoice> FxRigScenes::createParameter()
{
    auto created = FxSceneLabels::createParameter (labels);
    parameter = created.get();
    return created;
}

//==============================================================================
void FxRigScenes::parameterChanged (float newValue)
{
    // Called on whichever thread moved the parameter: for the DAW mostly its
    // audio thread, just before the block the change belongs to.
    const auto scene = juce::roundToInt (parameter->convertFrom0to1 (newValue));

    if (settingParameter.load() && juce::MessageManager::existsAndIsCurrentThread())
    {
        requests.noteShown (scene);
        return;
    }

    if (requests.request (scene))
        host.requestSceneUpdate();
}

void FxRigScenes::applyRequests()
{
    for (auto scene = requests.next(); scene >= 0; scene = requests.next())
    {
        switchScene (scene);
        requests.markApplied();
    }
}

//==============================================================================
juce::StringArray FxRigScenes::sceneNames() const
{
    return normaliseSceneNames (rig.sceneNames);
}

bool FxRigScenes::hasScenes() const
{
    return FxSceneLabels::anyNamed (sceneNames());
}

bool FxRigScenes::isSceneNamed (int scene) const
{
    return juce::isPositiveAndBelow (scene, numScenes) && sceneNames()[scene].isNotEmpty();
}

int FxRigScenes::firstUnnamedScene() const
{
    return FxSceneLabels::firstUnnamed (sceneNames());
}

juce::String FxRigScenes::getSceneLabel (int scene) const
{
    return juce::isPositiveAndBelow (scene, numScenes) ? FxSceneLabels::labelOf (sceneNames(), scene) : juce::String();
}

bool FxRigScenes::slotHasSceneMarker (int slot) const
{
    int named = 0;

    for (int i = 0; i < numScenes; ++i)
        named += isSceneNamed (i) ? 1 : 0;

    return named >= 2 && chain.getNumSlots() >= 2 && juce::isPositiveAndBelow (slot, tracking.sceneMarkers.size())
        && tracking.sceneMarkers[slot];
}

void FxRigScenes::updateSceneMarkers()
{
    tracking.rebuildMarkers (rig, chain.getNumSlots());
}

void FxRigScenes::markSceneSlot (int slot)
{
    if (juce::isPositiveAndBelow (slot, tracking.sceneMarkers.size()) && hasScenes())
        tracking.sceneMarkers.set (slot, true);
}

void FxRigScenes::refreshSceneLabels()
{
    if (labels->set (sceneNames()))
        host.sceneLabelsChanged();
}

void FxRigScenes::syncSceneParameter()
{
    if (parameter == nullptr || parameter->getIndex() == rig.activeScene)
        return;

    settingParameter.store (true);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) rig.activeScene));
    settingParameter.store (false);
}

void FxRigScenes::switchScene (int target)
{
    if (! host.isRigPresent() || ! isSceneNamed (target) || target == rig.activeScene)
    {
        syncSceneParameter();
        return;
    }

    const juce::ScopedLock sl (processorLock);
    const auto from = rig.activeScene;
    const auto named = hasScenes();
    const auto n = juce::jmin (rig.guitarSlots.size(), chain.getNumSlots());

    for (int i = 0; i < n; ++i)
    {
        if (! host.isLiveSlot (i))
            continue;

        auto& slot = rig.guitarSlots.getReference (i);
        auto& outgoing = slot.sceneStates[(size_t) from];
        auto& incoming = slot.sceneStates[(size_t) target];
        slot.scenesEnabled = true;

        juce::MemoryBlock current;
        chain.getSlotState (i, current);

        if (! juce::isPositiveAndBelow (i, tracking.baseline.size()) || current != tracking.baseline.getReference (i))
        {
            if (named)
                markSceneSlot (i);

            outgoing = current;
        }
        else if (outgoing.isEmpty())
        {
            outgoing = current;
        }

        slot.sceneBypassed[(size_t) from] = chain.isSlotBypassed (i);

        // A scene without data of its own starts from what is playing.
        if (incoming.isEmpty())
        {
            incoming = outgoing;
            slot.sceneBypassed[(size_t) target] = slot.sceneBypassed[(size_t) from];
        }

        // A plug-in without a state has nothing to apply: only its bypass changes.
        if (! incoming.isEmpty() && ! chain.setSlotState (i, incoming))
        {
            rollBackScene (i, from, target);
            return;
        }

        chain.setSlotBypassed (i, slot.sceneBypassed[(size_t) target]);
    }

    rig.activeScene = target;
    host.resetEditBaseline();
    host.updateLatencyAndTail();
    syncSceneParameter();
    host.log ("scene " + getSceneLabel (target));
    host.send();
}

void FxRigScenes::rollBackScene (int failedSlot, int from, int to)
{
    for (int j = 0; j <= failedSlot; ++j)
    {
        if (! host.isLiveSlot (j) && j != failedSlot)
            continue;

        const auto& slot = rig.guitarSlots.getReference (j);

        if (const auto& state = slot.sceneStates[(size_t) from]; ! state.isEmpty())
            chain.setSlotState (j, state);

        chain.setSlotBypassed (j, slot.sceneBypassed[(size_t) from]);
    }

    host.resetEditBaseline();
    syncSceneParameter();

    const auto title = host.getSlotTitle (failedSlot);
    host.log ("scene " + getSceneLabel (to) + " failed in slot " + juce::String (failedSlot + 1) + "; stayed on "
              + getSceneLabel (from));
    host.setStatus ("Scene " + getSceneLabel (to) + " not changed: " + title + " did not take its settings. Still on scene "
                    + getSceneLabel (from) + ".", 1);
    host.send();
}

juce::String FxRigScenes::renameScene (int i, const juce::String& name)
{
    if (! juce::isPositiveAndBelow (i, numScenes) || ! host.isRigPresent())
        return "Choose a preset first.";

    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return "Give the scene a name.";

    if (trimmed.length() >= 4)
        return "Scene names are up to " + juce::String (3) + " characters (like VS, CH, SOL).";

    for (int j = 0; j < numScenes; ++j)
        if (j != i && isSceneNamed (j) && getSceneLabel (j).equalsIgnoreCase (trimmed))
            return "Another scene is already called \"" + trimmed + "\".";

    const juce::ScopedLock sl (processorLock);
    const auto hadNamed = hasScenes();
    const auto activeWasNamed = isSceneNamed (rig.activeScene);

    rig.sceneNames = sceneNames();
    rig.sceneNames.set (i, normaliseSceneName (trimmed));

    // The first scene keeps what is playing: no plug-in state changes.
    if (! hadNamed || ! activeWasNamed)
        rig.activeScene = i;

    host.markEdited();
    syncSceneParameter();
    host.log ("scene " + getDefaultSceneName (i) + " named " + trimmed);
    host.send();
    return {};
}

void FxRigScenes::removeScene (int i)
{
    if (! isSceneNamed (i))
        return;

    if (i == rig.activeScene)
    {
        for (int j = 0; j < numScenes; ++j)
        {
            if (j != i && isSceneNamed (j))
            {
                switchScene (j);
                break;
            }
        }
    }

    const juce::ScopedLock sl (processorLock);
    rig.sceneNames = sceneNames();
    rig.sceneNames.set (i, {});

    for (auto& slot : rig.guitarSlots)
    {
        slot.sceneStates[(size_t) i].reset();
        slot.sceneBypassed[(size_t) i] = false;
    }

    host.markEdited();

    if (parameter->getIndex() != rig.activeScene)
        syncSceneParameter();

    host.log ("scene " + getDefaultSceneName (i) + " removed");
    host.send();
}
