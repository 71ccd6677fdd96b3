#pragma once

#include "ui/MainViewModes.h"
#include <juce_gui_basics/juce_gui_basics.h>

class HeaderView;
class MetronomeComponent;
class PracticeViewHost;
class PresetBarView;
class RecorderComponent;
class SetlistController;
class SignalChainPanel;
class TunerComponent;

// The main view's column: 580 wide, the panels 16 px in from its sides and
// 12 px apart, top to bottom the header, the shown tool panels (each in a
// panel the main component paints), the preset bar, the compact Practice
// panel and the signal chain. It lays the views out in the main component
// and says how tall the column wants to be. Message thread only.
class MainColumnLayout
{
public:
    static constexpr int viewWidth = 580;
    static constexpr int margin = 16;
    static constexpr int gap = 12;

    struct Views
    {
        HeaderView& header;
        MetronomeComponent& metronomePanel;
        TunerComponent& tunerPanel;
        RecorderComponent& recorderPanel;
        PresetBarView& presetBar;
        SignalChainPanel& chainPanel;
        PracticeViewHost& practiceHost;
        MainViewModes& viewModes;
        SetlistController& setlists;
    };

    explicit MainColumnLayout (Views);

    juce::Component& toolPanel (int tool);
    int getToolPanelHeight (int tool) const;
    int getPresetBarHeight() const;
    // The height the shown panels take, with the margins.
    int getContentHeight() const;

    // Lays the views out in a main component of that size. False, with the
    // signal chain left where it was, when the chain's height does not fit
    // what remains and the window is not being sized: the window is to take
    // the content's height first.
    bool layOut (int width, int height, bool sizingWindow);
    // The panels behind the tool panels and the compact Practice panel.
    void paintPanels (juce::Graphics&) const;

private:
    Views views;
    juce::Rectangle<int> toolAreas[MainViewModes::numTools];
    juce::Rectangle<int> practiceArea;

    JUCE_DECLARE_NON_COPYABLE (MainColumnLayout)
};
