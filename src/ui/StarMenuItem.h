#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// A popup-menu row with a favourite star at its left. A press on the star
// (x < 32) toggles the favourite and keeps the menu open; a click on the rest
// of the row triggers the row's item. Subclasses say what the row names and
// where its favourite is kept.
class StarMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    StarMenuItem (const juce::String& title, bool current, std::function<void()> onFavouriteToggled);

    const juce::String& getTitle() const noexcept   { return title; }
    bool isCurrent() const noexcept                 { return current; }
    bool isHovered() const noexcept                 { return hovered; }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

protected:
    virtual bool isFavourite() const = 0;
    virtual void toggleFavourite() = 0;

private:
    const juce::String title;
    const bool current;
    std::function<void()> onFavouriteToggled;
    bool starPressed = false, hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StarMenuItem)
};
