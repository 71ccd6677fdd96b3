#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "rig/SceneEngine.h"

class PluginChainComponent;

// One slot of a chain view: handle, category icon, name and status, scene
// letters, power and editor buttons. A right click opens the slot's menu.
class PluginChainRow : public juce::Component
{
public:
    // The grip on the left of a row for dragging it elsewhere.
    class DragHandle : public juce::Component
    {
    public:
        DragHandle (PluginChainRow& owningRow, int slotIndex);
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        PluginChainRow& row;
        int slot;
    };

    PluginChainRow (PluginChainComponent& owner, int slotIndex);
    ~PluginChainRow() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void updateSubtitle();
    // True when a scene letter was shown or hidden.
    bool updateSceneLetters();
    void updateBypassLook();

    int getSlot() const noexcept                       { return slot; }
    int getNumVisibleSceneButtons() const;

    PluginChainComponent& owner;
    const int slot;
    DragHandle dragHandle;
    juce::Rectangle<float> iconArea;
    juce::Label nameLabel, subtitleLabel;
    juce::TextButton sceneButtons[SceneEngine::numScenes];
    juce::TextButton powerButton, editButton;

    JUCE_DECLARE_NON_COPYABLE (PluginChainRow)
};
