#include "ui/StrumhallLookAndFeel.h"

namespace
{
    const juce::Colour darkest     { 0xff0a0e14 };
    const juce::Colour window      { 0xff121821 };
    const juce::Colour panel       { 0xff18202b };
    const juce::Colour outline     { 0xff212a36 };
    const juce::Colour textPrimary { 0xffebe8e2 };
    const juce::Colour accent      { 0xff39b3e6 };
}

StrumhallLookAndFeel::StrumhallLookAndFeel()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::ColourScheme (window, darkest, panel, outline,
                                                                 textPrimary, outline, textPrimary,
                                                                 accent, textPrimary))
{
    setColour (juce::ResizableWindow::backgroundColourId, darkest);
    setColour (juce::DocumentWindow::textColourId, textPrimary);
}
