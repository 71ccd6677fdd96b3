#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's layout of message boxes: the title and message as one centred
// text block, an optional scrolling text panel below it and the buttons
// centred in one row, the window sized to its content and kept on its display.
// Message thread only.

// The alert's title and message as one block, laid out for the window width.
juce::TextLayout createAlertTextLayout (const juce::AlertWindow& alert, int width);

void layoutAlertWindow (juce::AlertWindow& alert);

// Places the alert's scrolling text panel, if any, 12 px below top and returns
// the y just below it (top when there is none).
int placeAlertTextPanel (juce::AlertWindow& alert, int top, int reserved, int margin);

// New size around the current centre; a desktop window stays inside its display's user area.
void resizeAlertCentred (juce::AlertWindow& alert, int width, int height);

// The alert's buttons, in the order they were added, in one centred row at y.
void layoutAlertButtons (juce::AlertWindow& alert, int y);

// The alert's own buttons in the order they were added.
juce::Array<juce::Button*> getAlertButtons (const juce::AlertWindow& alert);

// While a window is kept on top, alerts must be too, or they open behind it.
void keepAlertAbovePinnedWindows (juce::AlertWindow& alert);

// A message box with one "OK" button (Return and Escape), shown modally and
// asynchronously; it deletes itself and then calls the callback with 0.
void showOkAlert (juce::MessageBoxIconType iconType, const juce::String& title, const juce::String& message,
                  juce::Component* associatedComponent, std::function<void (int)> callback);

// How the layout reaches the dialogs' scrolling text panel, which belongs to
// the main window's shared dialog pieces: find it among an alert's children,
// and fit it to a width and a maximum height.
struct AlertTextPanelHooks
{
    std::function<juce::Component* (const juce::AlertWindow&)> find;
    std::function<void (juce::Component& panel, int width, int maximumHeight)> fitToWidth;
};

void setAlertTextPanelHooks (AlertTextPanelHooks hooks);
