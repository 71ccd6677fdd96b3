#pragma once

#include "jam/JamDrumControls.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The content of the DRUMS call-out box (280 x 158): the "DRUMS" caption
// and the rows Kit, Level and Fills holding the view's three drum controls,
// borrowed while it exists. giveBack() returns them to the view (hidden,
// empty bounds); the destructor does so unless the owner went first.
// Message thread only.
class JamDrumsPopover : public juce::Component
{
public:
    JamDrumsPopover (JamDrumControls& controls, juce::Component& owner, std::function<void()> onClosed);
    ~JamDrumsPopover() override;

    void giveBack();
    void ownerGone() noexcept                                { gone = true; }
    void resized() override;

private:
    JamDrumControls& controls;
    juce::Component& owner;
    std::function<void()> onClosed;
    juce::Label caption, kitLabel, levelLabel, fillsLabel;
    bool gone = false, givenBack = false;

    JUCE_DECLARE_NON_COPYABLE (JamDrumsPopover)
};
