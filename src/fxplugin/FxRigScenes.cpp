/*
 * Turns scene requests into switches of the whole chain. parameterChanged queues a scene and asks
 * the host for an update; applyRequests then drains the queue into switchScene, which stores what
 * plays into the scene being left, loads the target and, if a slot refuses, hands over to
 * rollBackScene. The baseline in the slot tracking ties these together: a switch compares against
 * it to find edits and rebase renews it afterwards, so whatever sets plug-in states must keep it
 * current.
 */
#include "fxplugin/FxRigScenes.h"
#include "audio/PluginChain.h"
#include "fxplugin/FxDirectState.h"
#include "fxplugin/FxSlotTracking.h"

FxRigScenes::FxRigScenes (Host& h, Preset& r, PluginChain& c, FxSlotTracking& t, juce::CriticalSection& lock)
    : host (h), rig (r), chain (c), tracking (t), processorLock (lock)
{
}

// The caller owns the parameter and this object keeps a plain pointer, so the parameter has to
// exist before parameterChanged or removeScene runs.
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

    // syncSceneParameter notifies on its own thread, so comparing thread ids singles out its echo;
    // a plain flag would also swallow a DAW change arriving on another thread meanwhile. noteShown
    // still records the scene, so a repeat of it is not queued.
    if (settingParameter.load() == juce::Thread::getCurrentThreadId())
    {
        requests.noteShown (scene);
        return;
    }

    if (requests.request (scene))
        host.requestSceneUpdate();
}

void FxRigScenes::applyRequests (StatePath path)
{
    // The message thread and a render thread that gave up waiting for it
    // take the requests in turn.
    const juce::ScopedLock sl (processorLock);

    // Comes before the first switch, since switchScene compares the states it reads with the
    // baseline and could otherwise take the effects of a direct switch for edits.
    if (path == StatePath::host)
        resyncDirectSwitches();

    for (auto scene = requests.next(); scene >= 0; scene = requests.next())
    {
        switchScene (scene, path);
        // Marked even when the switch was declined or rolled back, so a thread waiting for the
        // serial is released.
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

    // A rig with one slot or one named scene shows no marker, whatever the tracking holds.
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

    settingParameter.store (juce::Thread::getCurrentThreadId());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) rig.activeScene));
    settingParameter.store (nullptr);
}

void FxRigScenes::switchScene (int target, StatePath path)
{
    // The DAW may already have moved the parameter, so a scene that cannot be had is answered by
    // moving it back: with scenes 0 and 1 named and 0 active, a request for 3 returns it to 0.
    if (! host.isRigPresent() || ! isSceneNamed (target) || target == rig.activeScene)
    {
        syncSceneParameter();
        return;
    }

    const juce::ScopedLock sl (processorLock);
    const auto from = rig.activeScene;
    const auto named = hasScenes();
    const auto n = juce::jmin (rig.guitarSlots.size(), chain.getNumSlots());
    const auto direct = path == StatePath::direct;
    const auto setter = direct ? &FxDirectState::apply : nullptr;

    for (int i = 0; i < n; ++i)
    {
        if (! host.isLiveSlot (i))
            continue;

        auto& slot = rig.guitarSlots.getReference (i);
        auto& outgoing = slot.sceneStates[(size_t) from];
        auto& incoming = slot.sceneStates[(size_t) target];
        slot.scenesEnabled = true;

        // Read from the plug-in, or, directly, its last baseline: nothing
        // edits a plug-in while the message thread does not run.
        juce::MemoryBlock current;
        const bool known = juce::isPositiveAndBelow (i, tracking.baseline.size());

        if (! direct)
            chain.getSlotState (i, current);
        else if (known)
            current = tracking.baseline.getReference (i);
        else
            chain.getSlotSavedState (i, current);

        // An edited state, or one with no baseline to compare, replaces the data of the scene
        // being left and marks the slot if the rig has named scenes. An unchanged one leaves the
        // stored data byte for byte as it was.
        if (! known || current != tracking.baseline.getReference (i))
        {
            if (named)
                markSceneSlot (i);

            outgoing = current;
        }
        else if (outgoing.isEmpty())
        {
            outgoing = current;
        }

        // Taken every time, as the baseline covers the state only and would not show a changed
        // bypass.
        slot.sceneBypassed[(size_t) from] = chain.isSlotBypassed (i);

        // A scene without data of its own starts from what is playing.
        if (incoming.isEmpty())
        {
            incoming = outgoing;
            slot.sceneBypassed[(size_t) target] = slot.sceneBypassed[(size_t) from];
        }

        // A plug-in without a state has nothing to apply: only its bypass changes.
        if (! incoming.isEmpty() && ! chain.setSlotState (i, incoming, setter))
        {
            // rig.activeScene is still the old scene here, which is why the rollback's
            // syncSceneParameter shows that one again.
            rollBackScene (i, from, target, path);
            return;
        }

        chain.setSlotBypassed (i, slot.sceneBypassed[(size_t) target]);
    }

    rig.activeScene = target;
    rebase (path);
    host.updateLatencyAndTail();
    syncSceneParameter();
    host.log ("scene " + getSceneLabel (target));

    if (direct)
        host.sendLater();
    else
        host.send();
}

void FxRigScenes::resyncDirectSwitches()
{
    if (! switchedDirectly)
        return;

    // A state set directly reached only the plug-in's component: through
    // the host its edit controller (and JUCE's copy of its parameters) takes
    // it too, and what the host reads back becomes the baseline.
    switchedDirectly = false;

    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        juce::MemoryBlock playing;
        chain.getSlotSavedState (i, playing);

        if (host.isLiveSlot (i) && ! playing.isEmpty())
            chain.setSlotState (i, playing);
    }

    host.resetEditBaseline();
}

void FxRigScenes::rebase (StatePath path)
{
    if (path == StatePath::host)
    {
        host.resetEditBaseline();
        return;
    }

    // Without reading the plug-ins: each plays the state it was last given.
    switchedDirectly = true;
    // The baseline can be shorter than the chain; slots beyond it stay without one, and
    // switchScene counts those as edited.
    const auto n = juce::jmin (tracking.baseline.size(), chain.getNumSlots());

    for (int i = 0; i < n; ++i)
    {
        if (! host.isLiveSlot (i))
            continue;

        juce::MemoryBlock playing;
        chain.getSlotSavedState (i, playing);
        tracking.baseline.set (i, playing);
    }
}

// Goes back to what switchScene stored in the scene being left before it touched each slot. If
// slot 2 of four live slots refuses, slots 0, 1 and 2 are set again and slot 3 was never changed.
// The refusing slot is included even when it no longer counts as live, and one with an empty state
// gets only its bypass back.
void FxRigScenes::rollBackScene (int failedSlot, int from, int to, StatePath path)
{
    const auto setter = path == StatePath::direct ? &FxDirectState::apply : nullptr;

    for (int j = 0; j <= failedSlot; ++j)
    {
        if (! host.isLiveSlot (j) && j != failedSlot)
            continue;

        const auto& slot = rig.guitarSlots.getReference (j);

        if (const auto& state = slot.sceneStates[(size_t) from]; ! state.isEmpty())
            chain.setSlotState (j, state, setter);

        chain.setSlotBypassed (j, slot.sceneBypassed[(size_t) from]);
    }

    rebase (path);
    syncSceneParameter();

    const auto title = host.getSlotTitle (failedSlot);
    host.log ("scene " + getSceneLabel (to) + " failed in slot " + juce::String (failedSlot + 1) + "; stayed on "
              + getSceneLabel (from));
    host.setStatus ("Scene " + getSceneLabel (to) + " not changed: " + title + " did not take its settings. Still on scene "
                    + getSceneLabel (from) + ".", 1);

    if (path == StatePath::direct)
        host.sendLater();
    else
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
    // Both are read before the new name goes in, since afterwards they would count that name too.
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

// An active scene is left first, for the lowest other named one: with 0, 2 and 3 named, removing
// the active 2 switches to 0. That switch writes into scene i as it leaves, so the clearing must
// follow it. With no other named scene nothing is switched and the plug-ins play on.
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

    // Cleared so that a later scene in this place starts from what is playing: switchScene takes
    // an empty state as having no data.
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
