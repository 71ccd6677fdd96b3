#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A combo box with previous/next arrows that show while the mouse is over
// it: a press on an arrow steps the selection (without wrapping) instead of
// opening the list. The look-and-feel draws the arrows from the properties
// hoverCycle, nameDropdown, centred and cycleHovered. Message thread.
class CyclingComboBox : public juce::ComboBox
{
public:
    CyclingComboBox();
    ~CyclingComboBox() override;

    void mouseDown (const juce::MouseEvent&) override;

    // direction < 0 the previous item, > 0 the next, 0 nothing.
    virtual void cycle (int direction);

    void setCycleHovered (bool hovered);
    bool isCycleHovered() const;

private:
    class HoverListener : public juce::MouseListener
    {
    public:
        explicit HoverListener (CyclingComboBox& b) : box (b) {}
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
    private:
        CyclingComboBox& box;
    };

    HoverListener hoverListener { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CyclingComboBox)
};
