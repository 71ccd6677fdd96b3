#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's look-and-feel: the dark palette of the whole program.
class StrumhallLookAndFeel : public juce::LookAndFeel_V4
{
public:
    StrumhallLookAndFeel();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrumhallLookAndFeel)
};
