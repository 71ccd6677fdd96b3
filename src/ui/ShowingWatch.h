#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Tells a component when it starts or stops showing on screen, by its own
// visibility or that of any parent, its window's included (a window's
// content hears nothing of its window being hidden otherwise). onChange gets
// whether it shows now; it runs only on a change. Message thread only.
class ShowingWatch : private juce::ComponentMovementWatcher
{
public:
    ShowingWatch (juce::Component& watched, std::function<void (bool showing)> onChange);

    bool isShowing() const noexcept   { return showing; }

    // Looks again; the watched component calls it from its visibilityChanged.
    void check();

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override   { check(); }
    void componentVisibilityChanged() override   { check(); }
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    juce::Component& component;
    std::function<void (bool)> onChange;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE (ShowingWatch)
};
