#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "ui/WindowChrome.h"

// The detachable window of the Practice view (mode 1) or the Jam view (mode 0).
class JamWindow : public juce::DocumentWindow
{
public:
    explicit JamWindow (int windowMode)
        : juce::DocumentWindow (windowMode == 1 ? "Practice" : "Jam", juce::Colour (0xff0a0e14),
                                juce::DocumentWindow::closeButton, true)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (WindowChrome::titleBarHeight);
        WindowChrome::styleTopLevelWindow (*this);
    }

    void closeButtonPressed() override   { setVisible (false); }

    void visibilityChanged() override
    {
        juce::DocumentWindow::visibilityChanged();
        WindowChrome::styleTopLevelWindow (*this);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JamWindow)
};
