#pragma once

#include "audio/PluginManager.h"
#include "ui/StarMenuItem.h"
#include <juce_audio_processors/juce_audio_processors.h>

// A plug-in entry of the add-plugin menu; its star keeps the plug-in among
// the favourites of the plug-in manager.
class PluginStarMenuItem : public StarMenuItem
{
public:
    PluginStarMenuItem (PluginManager& manager, const juce::PluginDescription& description,
                        std::function<void()> onFavouriteToggled);

private:
    bool isFavourite() const override;
    void toggleFavourite() override;

    // A menu being closed may still paint after the manager went.
    juce::WeakReference<PluginManager> manager;
    juce::PluginDescription description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStarMenuItem)
};
