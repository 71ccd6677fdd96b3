#include "ui/MainColumnLayout.h"
#include "tools/MetronomeComponent.h"
#include "tools/RecorderComponent.h"
#include "tools/TunerComponent.h"
#include "ui/ControlStyles.h"
#include "ui/HeaderView.h"
#include "ui/PracticeViewHost.h"
#include "ui/PresetBarView.h"
#include "ui/SignalChainPanel.h"
#include "ui/main/SetlistController.h"

MainColumnLayout::MainColumnLayout (Views v) : views (v)
{
}

juce::Component& MainColumnLayout::toolPanel (int tool)
{
    if (tool == MainViewModes::tuner)
        return views.tunerPanel;

    return tool == MainViewModes::metronome ? static_cast<juce::Component&> (views.metronomePanel)
                                            : views.recorderPanel;
}

int MainColumnLayout::getToolPanelHeight (int tool) const
{
    if (! views.viewModes.isToolLaidOut (tool))
        return 0;

    if (tool == MainViewModes::tuner)
        return views.tunerPanel.getPreferredHeight() + 32;

    return (tool == MainViewModes::metronome ? views.metronomePanel.getPreferredHeight()
                                             : views.recorderPanel.getPreferredHeight()) + 32;
}

int MainColumnLayout::getPresetBarHeight() const
{
    const auto& setlists = views.setlists;
    return views.presetBar.getIdealHeight (setlists.isSetlistMode() && setlists.isExpanded(), setlists.getNumCurrentSongs());
}

int MainColumnLayout::getContentHeight() const
{
    // 6 above the header, the panels with their gaps, 16 below the last.
    const auto miniMode = views.viewModes.isMiniMode();
    auto height = 6 + HeaderView::heightFor (miniMode) + gap;

    for (int tool = 0; tool < MainViewModes::numTools; ++tool)
        if (const auto h = getToolPanelHeight (tool); h > 0)
            height += h + gap;

    height += getPresetBarHeight();

    if (const auto h = views.practiceHost.getPracticePanelHeight(); h > 0)
        height += gap + h;

    return miniMode ? height + margin : height + gap + views.chainPanel.getIdealHeight() + margin;
}

bool MainColumnLayout::layOut (int width, int height, bool sizingWindow)
{
    // The panels stacked in the column, each taking what remains at most.
    // Each lays itself out again even when its bounds stay: what it shows
    // may have changed.
    auto place = [] (juce::Component& view, juce::Rectangle<int> bounds)
    {
        if (view.getBounds() == bounds)
            view.resized();
        else
            view.setBounds (bounds);
    };

    const auto columnWidth = juce::jmax (0, width - 2 * margin);
    auto y = 6;
    auto remaining = juce::jmax (0, height - 32) + 10;

    auto take = [&] (int wanted)
    {
        const auto h = juce::jmin (remaining, wanted);
        const juce::Rectangle<int> area (margin, y, columnWidth, h);
        y += h;
        remaining -= h;
        const auto g = juce::jmin (remaining, gap);
        y += g;
        remaining -= g;
        return area;
    };

    const auto miniMode = views.viewModes.isMiniMode();
    place (views.header, take (HeaderView::heightFor (miniMode)));

    // The tool panels that are shown, each inside its painted panel.
    for (int tool = 0; tool < MainViewModes::numTools; ++tool)
    {
        const auto h = getToolPanelHeight (tool);
        toolAreas[tool] = h > 0 ? take (h) : juce::Rectangle<int>();
        place (toolPanel (tool), toolAreas[tool].reduced (16));
    }

    place (views.presetBar, take (getPresetBarHeight()));

    // The compact Practice panel, in PRACTICE while the Practice window is closed.
    const auto practiceHeight = views.practiceHost.getPracticePanelHeight();
    practiceArea = practiceHeight > 0 ? take (practiceHeight) : juce::Rectangle<int>();
    views.practiceHost.layoutCompactPanel (practiceArea);

    // The signal chain takes its rows' height; any other height asks the
    // window for the right one first.
    const auto wanted = miniMode ? 0 : views.chainPanel.getIdealHeight();

    if (remaining != wanted && ! sizingWindow)
        return false;

    place (views.chainPanel, juce::Rectangle<int> (margin, y, columnWidth, juce::jmin (remaining, wanted)));
    return true;
}

void MainColumnLayout::paintPanels (juce::Graphics& g) const
{
    for (auto& area : toolAreas)
        ControlStyles::paintPanel (g, area);

    ControlStyles::paintPanel (g, practiceArea);
}
