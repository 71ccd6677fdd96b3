#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class PluginManager;

// A plug-in entry of the add-plugin menu: its name, and a star on the left
// that makes the plug-in a favourite (or no longer one) without choosing it.
class PluginStarMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    PluginStarMenuItem (PluginManager& manager, const juce::PluginDescription& description,
                        std::function<void()> onFavouriteToggled);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    PluginManager& manager;
    juce::PluginDescription description;
    std::function<void()> onFavouriteToggled;
    bool starPressed = false, hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStarMenuItem)
};
