#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

#include "ui/PluginEditorWindow.h"

class PluginChain;
class PluginChainComponent;

// The plug-in editor windows of one chain view: one per live plug-in, placed
// on the display of the main window, above it while it is pinned. A crashed
// plug-in's window is detached and never deleted. Reports to the view's
// editor hooks. Owned by the view. Message thread only.
class ChainEditorWindows
{
public:
    ChainEditorWindows (PluginChainComponent& view, PluginChain& chain);

    void openEditor (int slot);
    // A visible editor window shows the slot's live plug-in.
    bool hasOpenEditor (int slot) const;
    PluginEditorWindow* getEditorWindow (int slot) const;
    void closeAllEditors();
    void closeEditorsOfLoadedSlots();
    void closeEditorsOf (juce::AudioPluginInstance* instance);
    void detachEditorsOfCrashedSlots();
    void placeEditorWindow (juce::Component& window, juce::Rectangle<int> anchor = {});
    void setEditorsAlwaysOnTop (bool onTop);
    // The windows of the plug-in take the slot's new name.
    void renameEditorsOf (const juce::AudioPluginInstance* instance, const juce::String& name);

private:
    PluginChainComponent& view;
    PluginChain& chain;
    std::vector<std::unique_ptr<PluginEditorWindow>> editors;

    JUCE_DECLARE_NON_COPYABLE (ChainEditorWindows)
};
