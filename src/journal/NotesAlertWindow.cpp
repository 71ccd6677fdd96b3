/*
 * Adds a notes field and further components to the stock alert window, which has no place for them
 * between its text fields and its buttons. showNotes and addExtraComponent register them as custom
 * components; layout then positions them by hand and moves the buttons down. Call layout after
 * them, since it places just what has been added by then.
 */
#include "journal/NotesAlertWindow.h"
#include "app/AlertLayout.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"

NotesAlertWindow::NotesAlertWindow (const juce::String& title, const juce::String& message, juce::Component* associatedComponent)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associatedComponent)
{
}

NotesAlertWindow::~NotesAlertWindow()
{
    // Runs from the last index down, so a removal does not shift the ones still to come. The base
    // class holds plain pointers, which must go before the members they point to are destroyed.
    for (int i = getNumCustomComponents(); --i >= 0;)
        removeCustomComponent (i);

    notesHolder.removeChildComponent (&notes);
    extraComponents.clear();
}

void NotesAlertWindow::showNotes (const juce::String& text)
{
    notes.setMultiLine (true, true);
    notes.setReturnKeyStartsNewLine (true);
    notes.setScrollbarsShown (true);
    notes.setInputRestrictions (2000);
    notes.setTextToShowWhenEmpty ("Notes (optional)", Palette::textSecondary);
    notes.setTitle ("Notes");
    notes.setText (text, false);

    notesHolder.addAndMakeVisible (notes);
    notesHolder.setSize (380, 120);
    addCustomComponent (&notesHolder);
    notesShown = true;
}

void NotesAlertWindow::addExtraComponent (std::unique_ptr<juce::Component> component)
{
    // Registers the pointer before the move, which leaves component null. extraComponents then
    // owns it until the destructor.
    addCustomComponent (component.get());
    extraComponents.push_back (std::move (component));
}

void NotesAlertWindow::NotesHolder::resized()
{
    if (auto* child = getChildComponent (0))
        child->setBounds (getLocalBounds());
}

void NotesAlertWindow::layout (int width)
{
    layoutDialogFields (*this, width);

    if (! notesShown && extraComponents.empty())
        return;

    const auto buttons = getAlertButtons (*this);
    const int buttonHeight = buttons.isEmpty() ? 0 : buttons.getFirst()->getHeight();
    // The further fields start where the button row stood. With buttons at 200 and one 30 high
    // field: y is 192, the field sits at 196, the notes at 234 and the buttons at 362.
    int y = buttons.isEmpty() ? getHeight() - 24 : buttons.getFirst()->getY() - 8;

    // Below the text fields, each in its own height: the further fields, then the notes.
    for (auto& extra : extraComponents)
    {
        extra->setBounds (18, y + 4, getWidth() - 36, extra->getHeight());
        y += extra->getHeight() + 8;
    }

    if (notesShown)
    {
        notesHolder.setBounds (18, y + 4, getWidth() - 36, 120);
        y += 128;
    }

    layoutAlertButtons (*this, y + 4);
    resizeAlertCentred (*this, getWidth(), y + 4 + buttonHeight + 16);
}
