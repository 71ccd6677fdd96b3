#pragma once

#include "fxplugin/TonmarrFxEditor.h"

// The signal chain of the Tonmarr FX editor, inside its scrolling viewport:
// one 42 px row per slot of the processor's chain, in chain order, with the
// "+ ADD PLUGIN" button below the last row. Rows only show what the processor
// reports for their slot and send every change to it; the processor's change
// message then rebuilds them. A row dragged 5 px or more follows the mouse,
// and the list shows where it will land with a "MOVE PLUGIN HERE" marker.
// Part of the editor, message thread only.
class TonmarrFxEditor::ChainList : public juce::Component
{
public:
    explicit ChainList (TonmarrFxEditor& owner);
    ~ChainList() override;

    // A fresh row for each of the chain's slots; a drag in progress ends.
    void rebuild (int numRows);
    // The list's size for the rows and the add button below them.
    void layout (int width, juce::Component& addButton);
    void refreshRows();
    bool isDragging() const;

    int getNumRows() const noexcept              { return rows.size(); }
    SlotRow* getRow (int index) const noexcept   { return rows[index]; }

    void paintOverChildren (juce::Graphics&) override;

    // The y of the drop marker, -1 when none.
    int dropLineY = -1;

private:
    TonmarrFxEditor& editor;
    juce::OwnedArray<SlotRow> rows;

    JUCE_DECLARE_NON_COPYABLE (ChainList)
};

// One slot's row: drag grip, title and status, the letters of the scenes in
// which the plug-in has settings of its own, the power button and the button
// that opens the plug-in's own window. A right click opens the slot menu.
class TonmarrFxEditor::SlotRow : public juce::Component,
                                 public juce::SettableTooltipClient
{
public:
    SlotRow (TonmarrFxEditor& owner, int slotIndex);
    ~SlotRow() override;

    // Takes the slot's status from the processor and shows it.
    void refresh();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    class PowerButton : public juce::Button
    {
    public:
        PowerButton() : juce::Button ("Power") {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    TonmarrFxEditor& editor;
    TonmarrFxProcessor& processor;
    const int index;

    juce::String title, pluginName, shortStatus, message;
    bool bypassed = false, loaded = false;

    PowerButton powerButton;
    std::unique_ptr<juce::Button> editButton;
    juce::OwnedArray<juce::Button> sceneLetters;
    juce::Rectangle<int> gripArea, textArea;
    bool dragging = false;

private:
    int targetFor (int y) const;
    ChainList& list() const;

    JUCE_DECLARE_NON_COPYABLE (SlotRow)
};
