#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A secondary window: native title bar, window-colour background; closing hides it.
class UtilityWindow : public juce::DocumentWindow
{
public:
    explicit UtilityWindow (const juce::String& title)
        : juce::DocumentWindow (title, juce::Colour (0xff121821), juce::DocumentWindow::closeButton, true)
    {
        setUsingNativeTitleBar (true);
    }

    void closeButtonPressed() override   { setVisible (false); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UtilityWindow)
};
