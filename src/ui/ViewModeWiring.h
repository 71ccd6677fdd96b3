#pragma once

class MainComponent;

// How the main view follows its modes: the mode and tool buttons, what a
// change of the mode, the mini view or a tool panel does (JAM entered and
// left, the panels shown or hidden, the window sized again), the hooks of
// the tool panels, and the detached Practice and Jam windows that come and
// go with the mode. Message thread only.
class ViewModeWiring
{
public:
    // The mode and tool buttons and the modes' own hooks.
    static void wireViewModes (MainComponent& main);
    // The metronome, recorder and tuner panels' hooks.
    static void wireToolPanels (MainComponent& main);
    static void wireDetachedWindows (MainComponent& main);

    // The tool's panel shows or hides as the modes have it.
    static void toolPanelChanged (MainComponent& main, int tool);

private:
    static void modeChanged (MainComponent& main, int previousMode);
    static void miniModeChanged (MainComponent& main);

    ViewModeWiring() = delete;
};
