/*
 * Connects the two chain views to the scene engine, the session save and the listener by filling
 * their hooks once, in the constructor. A guitar edit updates the modified mark at once but leaves
 * the save and the content size to finishChainEditPause, with chainEditSaveDeferred carrying the
 * request between them. A keys edit does all of it immediately. Both views add to the shared
 * undoOrder, which undoChainRemoval consumes from the back and resetChainViews empties.
 */
#include "ui/ChainPanelController.h"
#include "app/UiSettings.h"
#include "audio/AudioEngine.h"
#include "ui/main/PresetController.h"
#include "rig/RigListener.h"
#include "ui/main/RigSession.h"
#include "ui/main/SceneCommands.h"
#include "rig/SceneEngine.h"
#include "ui/PluginChainComponent.h"

ChainPanelController::ChainPanelController (RigContext& ctx, RigSession& session, PresetController& presetController,
                                            SceneCommands& commands, PluginChainComponent& guitarView,
                                            PluginChainComponent& keysView)
    : context (ctx), rigSession (session), presets (presetController), sceneCommands (commands),
      guitarChainView (guitarView), keysChainView (keysView)
{
    wireGuitarView();
    wireKeysView();
}

void ChainPanelController::wireGuitarView()
{
    auto& guitar = guitarChainView;
    // The hooks capture the engine held by the context, not a local, so they stay valid after this
    // method returns; the context and this controller must outlive their calls.
    auto& scenes = context.scenes;

    scenes.isEditorOpen = [this] (int slot) { return guitarChainView.hasOpenEditor (slot); };
    scenes.onRowsChanged = [this] { guitarChainView.updateRowStates(); };

    guitar.onChainChanged = [this] { reportGuitarChainEdit(); };
    guitar.onPluginAdded = [&scenes] { scenes.onChainSlotsChanged(); };
    guitar.onUndoStepAdded = [this] { noteUndoStep (guitarChainView); };
    guitar.onEditorActivity = [this] (int slot) { onGuitarEditorActivity (slot); };
    // Runs before the copy is made, so the scene values that insertSlotScenesCopy later duplicates
    // include the current parameters.
    guitar.onBeforeDuplicate = [&scenes] (int) { scenes.captureActiveSceneParameters (false); };
    guitar.onSlotDuplicated = [this, &scenes] (int from, int to)
    {
        scenes.insertSlotScenesCopy (from, to);
        guitarChainView.setHoldFlag (true);
    };
    guitar.onSlotRemoved = [&scenes] (int slot) { scenes.removeSlotScenes (slot); };
    guitar.onSlotReloaded = [this] (int) { reportGuitarSlotReloaded(); };
    // The listeners come back on the remaining plug-ins when the pause ends.
    guitar.onBeforeSlotRemoved = [&scenes] (int)
    {
        // The parameters are captured while the slot still exists and its plug-in is still
        // watched; only then do the listeners come off.
        scenes.captureActiveSceneParameters (false);
        scenes.unwatchGuitarPlugins();
    };
    // The snapshot taken here is what onRestoreSlotScenes later receives, so a plug-in that is put
    // back regains its scene values.
    guitar.captureSlotScenes = [&scenes] (int slot) { return scenes.snapshotSlotScenes (slot); };
    guitar.onBeforeSlotRestored = [&scenes] (int) { scenes.captureActiveSceneParameters (false); };
    guitar.onRestoreSlotScenes = [&scenes] (int slot, PluginChainComponent::SlotScenes record)
    {
        scenes.restoreSlotScenes (record, slot);
    };
    guitar.onSlotMoved = [&scenes] (int from, int to) { scenes.moveSlotScenes (from, to); };
    guitar.onSlotBypassToggled = [&scenes] (int slot) { scenes.onSlotBypassToggled (slot); };
    guitar.hasSceneVariations = [&scenes] (int slot) { return scenes.slotHasSceneVariations (slot); };
    guitar.sceneDiffersForSlot = [&scenes] (int slot, int scene) { return scenes.sceneDiffersFromFirst (slot, scene); };
    guitar.isSceneDefined = [&scenes] (int scene) { return scenes.isSceneDefined (scene); };
    guitar.getActiveScene = [&scenes] { return scenes.activeScene; };
    guitar.getSceneName = [this] (int scene) { return sceneCommands.getLiveSceneNames()[scene]; };
    guitar.onSceneLetterClicked = [this] (int, int scene) { sceneCommands.switchScene (scene); };
    // Also called when an open window is merely brought to the front, so beginSlotEdit can run
    // more than once before onEditorClosed commits.
    guitar.onEditorShown = [&scenes] (int slot) { scenes.beginSlotEdit (slot); };
    guitar.onEditorClosed = [&scenes] (int slot) { scenes.commitSlotEdit (slot); };
    guitar.onScanRequested = [this]
    {
        // Checked at call time because the owner can only assign this hook after the constructor
        // has wired the views.
        if (onScanRequested != nullptr)
            onScanRequested();
    };
    guitar.setShowSceneLetters (UiSettings::getShowPluginSceneLetters());
}

void ChainPanelController::wireKeysView()
{
    // The keys chain has no scenes: its edits only mark the rig.
    keysChainView.onChainChanged = [this] { reportKeysChainEdit(); };
    keysChainView.onPluginAdded = [this] { rigSession.keysPluginAdded(); };
    keysChainView.onUndoStepAdded = [this] { noteUndoStep (keysChainView); };
    keysChainView.onEditorActivity = [this] (int) { context.scenes.markRigModified(); };
    keysChainView.onScanRequested = [this]
    {
        if (onScanRequested != nullptr)
            onScanRequested();
    };
}

//==============================================================================
juce::int64 ChainPanelController::sceneNow() const
{
    const auto& scenes = context.scenes;
    // onGuitarEditorActivity subtracts editStartTime from this value, so both must come from the
    // same clock.
    return scenes.now != nullptr ? scenes.now() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

void ChainPanelController::fitChainViews()
{
    if (onViewsRefitted != nullptr)
        onViewsRefitted();

    for (auto* view : { &guitarChainView, &keysChainView })
        if (view->getHeight() != view->getIdealHeight())
            view->setSize (view->getWidth(), view->getIdealHeight());
}

void ChainPanelController::noteUndoStep (PluginChainComponent& view)
{
    // Ctrl+Z takes the views from the back; the oldest entries are let go.
    undoOrder.push_back (&view);

    // The 41st entry pushes out the first.
    if (undoOrder.size() > 40)
        undoOrder.erase (undoOrder.begin());
}

void ChainPanelController::clearChainViews()
{
    guitarChainView.closeAllEditors();
    keysChainView.closeAllEditors();
}

void ChainPanelController::resetChainViews()
{
    guitarChainView.resetFromChain();
    keysChainView.resetFromChain();
    // The entries stand for steps on the replaced contents. The heights are fitted last, once the
    // rows are rebuilt.
    undoOrder.clear();
    fitChainViews();
}

void ChainPanelController::detachCrashedEditors()
{
    guitarChainView.detachEditorsOfCrashedSlots();
    keysChainView.detachEditorsOfCrashedSlots();
}

void ChainPanelController::updateRowStates()
{
    guitarChainView.updateRowStates();
}

//==============================================================================
void ChainPanelController::reportGuitarChainEdit()
{
    auto& scenes = context.scenes;
    context.engine.requestDelayReset();
    scenes.settleTicks = 0;
    scenes.postEditTicks = 0;
    // Only noted here, so several edits within one pause lead to a single save.
    chainEditSaveDeferred = true;
    scenes.pauseTicks = 4;
    guitarChainView.setHoldFlag (true);

    // A rig without a selected preset is never modified.
    const auto differs = presets.getSelectedPreset() >= 0 && scenes.makeRigFingerprint (-1) != scenes.savedFingerprint;
    // The mark follows the comparison, not the fact of an edit: an edit that brings the
    // fingerprint back to the saved one clears it. The listener hears only of a change.
    scenes.forcedModified = differs;

    if (scenes.rigModified != differs)
    {
        scenes.rigModified = differs;
        context.listener.rigModifiedChanged();
    }

    fitChainViews();
}

void ChainPanelController::reportGuitarSlotReloaded()
{
    auto& scenes = context.scenes;
    // A newly loaded instance carries no listeners yet, so watching starts again.
    scenes.watchGuitarPlugins();

    // An unmodified rig takes its present state as the saved one, so the reload alone does not
    // count as a change. A modified rig keeps its old baseline, and with it the mark.
    if (! scenes.rigModified)
        scenes.markRigSaved();
}

void ChainPanelController::reportKeysChainEdit()
{
    context.engine.requestDelayReset();
    context.scenes.settleTicks = 0;
    // No fingerprint is compared here, so undoing a keys edit leaves the rig marked.
    context.scenes.markRigModified();
    rigSession.queueSessionSave();
    fitChainViews();
    context.listener.contentSizeChanged();
}

void ChainPanelController::finishChainEditPause()
{
    guitarChainView.setHoldFlag (false);
    guitarChainView.updateRowStates();

    // Reads and clears the request in one step, so a second call without a new edit saves nothing.
    if (std::exchange (chainEditSaveDeferred, false))
    {
        rigSession.queueSessionSave();
        context.listener.contentSizeChanged();
    }
}

void ChainPanelController::onGuitarEditorActivity (int slot)
{
    auto& scenes = context.scenes;
    const auto& records = scenes.liveSlotScenes;

    // The slot comes from a window and may have no scene record.
    if (! juce::isPositiveAndBelow (slot, (int) records.size()))
        return;

    // Clicks right after the editor opened are not looked at.
    const auto start = records[(size_t) slot].editStartTime;

    // With a start of 1000, activity at 1060 is ignored and at 1080 it is polled. A start of 0
    // means no running delay, so it polls at once.
    if (start == 0 || sceneNow() - start >= 80)
        scenes.pollSlotEdits (slot, false);
}

bool ChainPanelController::undoChainRemoval()
{
    while (! undoOrder.empty())
    {
        auto* view = undoOrder.back();
        // Removed before the call, so an entry that the undo itself adds is not lost. If the view
        // has nothing left to undo, the loop goes on to the next older entry.
        undoOrder.pop_back();

        if (view->undoLastRemoval())
            return true;
    }

    return false;
}
