#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Tonmarr FX editor's one kind of dialog: an overlay over the whole
// editor with a centred card holding a title, a message, optionally a name
// field and a group choice, and a confirm and a cancel button (no cancel
// button for a one-button notice). Return clicks confirm, Escape cancels (or
// confirms a notice). The editor shows it with TonmarrFxEditor::showPrompt,
// which wires the buttons; a DAW's plug-in window never gets a dialog window
// of its own. Message thread.
class TonmarrFxPrompt : public juce::Component
{
public:
    TonmarrFxPrompt (const juce::String& title, const juce::String& message,
                     const juce::String& confirmText, const juce::String& cancelText);

    // A name field (at most maxLength characters when that is above 0) and,
    // when groups are given, a group choice with that entry selected.
    void addNameField (const juce::String& initialText, const juce::StringArray& groups,
                       int selectedGroupIndex, int maxLength);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    juce::TextButton confirmButton, cancelButton;
    juce::TextEditor nameEditor;
    juce::String title, message;
    juce::ComboBox groupBox;
    juce::Rectangle<int> cardArea, nameLabelArea, groupLabelArea;
    int messageHeight = 52;
    bool hasNameField = false, hasGroupField = false;

private:
    JUCE_DECLARE_NON_COPYABLE (TonmarrFxPrompt)
};
