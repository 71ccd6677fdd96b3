#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

// An alert window with a notes field under its other fields: the journal's
// goal editor and the routine editor's exercise dialog are built on it. A
// dialog that wants the notes sets the field up and calls showNotes; further
// components it owns are handed over with addExtraComponent.
class NotesAlertWindow : public juce::AlertWindow
{
public:
    NotesAlertWindow (const juce::String& title, const juce::String& message, juce::Component* associatedComponent);
    ~NotesAlertWindow() override;

    juce::TextEditor notes;

    // The notes field as the goal editor shows it: multi-line, 2000 characters,
    // "Notes (optional)" while empty; placed below the other fields by layout.
    void showNotes (const juce::String& text);
    void addExtraComponent (std::unique_ptr<juce::Component> component);

    // The text fields at a width, then the further components in the order
    // they came, each at the full width and its own height, then the notes
    // (when shown), then the buttons.
    void layout (int width);

private:
    struct NotesHolder : public juce::Component
    {
        void resized() override;
    };

    NotesHolder notesHolder;
    bool notesShown = false;
    std::vector<std::unique_ptr<juce::Component>> extraComponents;
};
