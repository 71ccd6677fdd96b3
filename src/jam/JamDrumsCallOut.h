#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

class JamDrumControls;

// The DRUMS call-out of the Jam view: opens the drums popover (which borrows
// the view's drum controls) under the DRUMS button, closes it on a second
// click, and takes it down with the view. openChanged tells the view after
// it opened (true) and after it closed (false). Message thread only.
class JamDrumsCallOut
{
public:
    JamDrumsCallOut (JamDrumControls& controls, juce::Component& view);
    ~JamDrumsCallOut();

    Hook<void (bool open)> openChanged;

    bool isOpen() const noexcept                             { return open; }
    // Opens the call-out pointing at an area of the view, or closes the open one.
    void toggle (juce::Rectangle<int> anchor);
    // Closes the open call-out as a click outside would.
    void dismiss();
    // Takes the call-out down at once, the controls given back to the view.
    void close();

private:
    JamDrumControls& controls;
    juce::Component& view;
    bool open = false;
    juce::Component::SafePointer<juce::CallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE (JamDrumsCallOut)
};
