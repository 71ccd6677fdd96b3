#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The layouts the program's own dialogs share. Message thread only.

// Lays out an alert that holds text fields or combo boxes at a width (widened
// to fit its button row): the text, its text panel if any, one 54 px row per
// field with room for the field's caption above it, then the buttons.
void layoutDialogFields (juce::AlertWindow& alert, int width);

// The confirm button's text for a title: its first word.
juce::String getConfirmationButtonText (const juce::String& title);

// A modal, non-blocking confirmation: the confirm button (the title's first
// word, result 1, Return) and "Cancel" (result 0, Escape). The alert deletes
// itself when dismissed.
void showConfirmation (const juce::String& title, const juce::String& message,
                       juce::Component* associatedComponent, std::function<void (int)> callback);

// The same; the program's message boxes are drawn without icons, so the icon type is not shown.
void showConfirmation (juce::MessageBoxIconType iconType, const juce::String& title, const juce::String& message,
                       juce::Component* associatedComponent, std::function<void (int)> callback);
