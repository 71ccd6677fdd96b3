#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain command row of the preset and setlist menus; a click triggers it.
class BrowserMenuAction : public juce::PopupMenu::CustomComponent
{
public:
    explicit BrowserMenuAction (const juce::String& text);

    const juce::String& getText() const noexcept   { return text; }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserMenuAction)
};
