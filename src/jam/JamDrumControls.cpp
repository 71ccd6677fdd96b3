/*
 * Sets up the kit chooser, level knob and fills switch and offers small setters that touch them
 * only on a change. The controls are built here, parented by addTo() and later moved between the
 * view and the popover through all().
 */
#include "jam/JamDrumControls.h"
#include "jam/JamControlLook.h"
#include "jam/JamControlState.h"
#include "ui/StrumhallLookAndFeel.h"

JamDrumControls::JamDrumControls (juce::Component& popupParent)
{
    kitChooser.getProperties().set (StyleProperty::dropdown, true);
    kitChooser.getProperties().set (StyleProperty::nameDropdown, true);
    kitChooser.getProperties().set (StyleProperty::centred, true);
    kitChooser.setTooltip ("Choose the drum kit: Acoustic Kit, Rock Kit, Hard Rock Kit, Metal Kit, Modern Kit or Synth Kit");

    JamControlLook::levelKnob (kitLevel, -10.0, popupParent);
    kitLevel.setTooltip ("Drum kit volume");
    kitLevel.setTitle ("Kit level");

    JamControlLook::panelButton (fills, "OFF", "toggleSwitch");
    // The click flips the toggle state before onClick runs, so the handler reads the new value.
    fills.setClickingTogglesState (true);
    fills.setTooltip ("Play a one-bar fill at the end of the current section");
}

// addChildComponent() leaves visibility as it is, and new components start out invisible.
void JamDrumControls::addTo (juce::Component& parent)
{
    for (auto* c : all())
        parent.addChildComponent (c);
}

void JamDrumControls::showFills (bool on)
{
    JamControlLook::setText (fills, on ? "ON" : "OFF");
    JamControlLook::setToggle (fills, on);
    JamControlLook::setProperty (fills, StyleProperty::glow, on);
}

void JamDrumControls::showKit (const juce::String& kitName)
{
    JamControlLook::setText (kitChooser, kitName);
}

juce::PopupMenu JamDrumControls::kitMenu (int currentKit)
{
    juce::PopupMenu menu;

    // Kit 4 is left out as it shares its name with kit 5, so no item is ticked while 4 is current.
    // The added one keeps ids clear of 0, which means dismissed.
    for (auto kit : { 2, 1, 6, 3, 5, 0 })
        menu.addItem (kit + 1, JamControlState::kitNameOf (kit), true, kit == currentKit);

    return menu;
}
