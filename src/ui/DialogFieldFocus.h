#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Gives a dialog's text field the keys typed as soon as the dialog is seen.
//
// Focus asked for right after enterModalState is not given on X11: the
// window is not mapped yet, and the keys typed before the window manager
// focuses it arrive at the main window, which hands them to the modal alert,
// which drops them. So the field takes the focus when the alert's window is
// mapped, and when the focus lands elsewhere in the alert before the field
// has had it; until then, and whenever the focus has left the alert for the
// window it blocks, the alert passes the keys it gets to the field
// (Return, Escape, Tab and its buttons' own keys stay the alert's). A click in
// the alert ends the help: the player then chose where to type.
//
// The help lives as long as the alert. Message thread only.
void focusDialogField (juce::AlertWindow& alert, juce::TextEditor& field);

// The same for the alert's first text field, when it has one and no field
// was chosen for it yet.
void focusFirstDialogField (juce::AlertWindow& alert);
