#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class PluginChain;
class PluginChainComponent;
class PluginManager;

// The menu of plug-ins a chain view's add button opens: favourites, recent
// ones, then every fitting scanned plug-in by maker, each with its star; the
// chosen one is added by the view. Its plug-in lists serve the slot menu's
// "Replace with" too. Owned by the view. Message thread only.
class PluginAddMenu
{
public:
    PluginAddMenu (PluginChainComponent& view, PluginChain& chain, PluginManager& manager);

    void showAddMenu();
    void buildPluginMenu (juce::PopupMenu& menu, const juce::Array<juce::PluginDescription>& candidates,
                          juce::Array<juce::PluginDescription>& items, int firstId,
                          const std::function<bool (const juce::PluginDescription&)>& filter,
                          const std::function<void()>& onFavouriteToggled);
    void addPluginMenuItem (juce::PopupMenu& menu, const juce::PluginDescription& description, int id,
                            const std::function<void()>& onFavouriteToggled);
    // The add menu's plug-ins that fit the chain now.
    juce::Array<juce::PluginDescription> getAddCandidates() const;

private:
    void reopenAddMenuSoon();

    PluginChainComponent& view;
    PluginChain& chain;
    PluginManager& manager;

    JUCE_DECLARE_NON_COPYABLE (PluginAddMenu)
};
