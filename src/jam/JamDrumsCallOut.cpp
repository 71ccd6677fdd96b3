/*
 * Opens and closes the box around a JamDrumsPopover. In a normal close the popover's destructor
 * reports back through the callback given here, and that is what clears the open flag; close()
 * instead cuts that callback off and deletes the box at once.
 */
#include "jam/JamDrumsCallOut.h"
#include "jam/JamDrumsPopover.h"

JamDrumsCallOut::JamDrumsCallOut (JamDrumControls& c, juce::Component& v)
    : controls (c), view (v)
{
}

JamDrumsCallOut::~JamDrumsCallOut()
{
    close();
}

void JamDrumsCallOut::toggle (juce::Rectangle<int> anchor)
{
    if (callOut != nullptr)
    {
        callOut->dismiss();
        return;
    }

    open = true;

    if (openChanged != nullptr)
        openChanged (true);

    auto popover = std::make_unique<JamDrumsPopover> (controls, view,
        [this, safe = juce::Component::SafePointer<juce::Component> (&view)]
        {
            if (safe == nullptr)
                return;

            open = false;

            if (openChanged != nullptr)
                openChanged (false);
        });

    auto* top = view.getTopLevelComponent();
    // The box becomes a child of the top-level component, so the anchor is converted to its
    // coordinates.
    const auto area = top->getLocalArea (&view, anchor);
    callOut = &juce::CallOutBox::launchAsynchronously (std::move (popover), area, top);
}

void JamDrumsCallOut::dismiss()
{
    if (callOut != nullptr)
        callOut->dismiss();
}

void JamDrumsCallOut::close()
{
    if (callOut == nullptr)
        return;

    if (auto* popover = dynamic_cast<JamDrumsPopover*> (callOut->getChildComponent (0)))
    {
        // The controls go back while the view still exists; ownerGone() then keeps the popover's
        // destructor from calling it.
        popover->giveBack();
        popover->ownerGone();
    }

    callOut->exitModalState (0);
    delete callOut.getComponent();
}
