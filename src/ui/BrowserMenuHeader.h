/*
 * A popup menu row that keeps the text and highlight flag given at construction. The constructor
 * passes false to CustomComponent, which turns off automatic triggering, so a click on the row
 * picks nothing.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A section header of the preset and setlist menus; never triggered.
class BrowserMenuHeader : public juce::PopupMenu::CustomComponent
{
public:
    BrowserMenuHeader (const juce::String& text, bool highlighted);

    const juce::String& getText() const noexcept   { return text; }
    bool isHeaderHighlighted() const noexcept      { return highlighted; }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

private:
    juce::String text;
    bool highlighted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserMenuHeader)
};
