#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

#include "rig/RigContext.h"
#include "platform/Hook.h"

class PluginChainComponent;
class PresetController;
class RigSession;
class SceneCommands;

// The chain views' wiring: what a guitar-chain edit does to the live scenes,
// the fingerprint and the session save, the keys chain's edits that only mark
// the rig, the order of undoable removals across both views (Ctrl+Z), the
// rebuild of both views after a rig load, the pause after a chain edit, and
// the editor windows of plug-ins that crashed. It fills the chain views'
// hooks and the scene engine's view hooks. Reports through the RigListener
// of its context. Message thread only.
class ChainPanelController
{
public:
    ChainPanelController (RigContext&, RigSession&, PresetController&, SceneCommands&,
                          PluginChainComponent& guitarView, PluginChainComponent& keysView);

    // A view asks for a scan of the plug-in folders.
    Hook<void()> onScanRequested;
    // The views took their new heights: the signal-chain header follows
    // (the keys view's add button names what it adds).
    Hook<void()> onViewsRefitted;

    //==============================================================================
    // The editor windows close before the chains' contents are replaced, and
    // the rows are built afresh after.
    void clearChainViews();
    void resetChainViews();

    // The edit report after a guitar-chain slot edit, the reload report after
    // a slot's plug-in was loaded again, disabled or enabled, and the keys
    // chain's edit report.
    void reportGuitarChainEdit();
    void reportGuitarSlotReloaded();
    void reportKeysChainEdit();
    // Mouse use in a guitar plug-in's editor window.
    void onGuitarEditorActivity (int slot);
    // Ctrl+Z: the newest removal or addition of either view is undone.
    bool undoChainRemoval();

    // Each tick: editor windows of crashed plug-ins are let go.
    void detachCrashedEditors();
    // At the end of the pause after a chain edit the deferred save and sizing run.
    void finishChainEditPause();
    // The guitar rows show the scenes again.
    void updateRowStates();

private:
    void wireGuitarView();
    void wireKeysView();
    void fitChainViews();
    void noteUndoStep (PluginChainComponent&);
    juce::int64 sceneNow() const;

    RigContext& context;
    RigSession& rigSession;
    PresetController& presets;
    SceneCommands& sceneCommands;
    PluginChainComponent& guitarChainView;
    PluginChainComponent& keysChainView;
    std::vector<PluginChainComponent*> undoOrder;
    bool chainEditSaveDeferred = false;

    JUCE_DECLARE_NON_COPYABLE (ChainPanelController)
};
