#pragma once

#include "ui/StarMenuItem.h"
#include <juce_audio_processors/juce_audio_processors.h>

class PluginManager;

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

    PluginManager& manager;
    juce::PluginDescription description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStarMenuItem)
};
