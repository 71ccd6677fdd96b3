/*
 * Reads the rows, labels and buttons of a ControlsComponent and runs its menu handlers, so a test
 * can act on the page without opening a popup. The functions are static and keep no state; the
 * references they return point into the page and last no longer than it does. Row numbers index
 * the page's row list unchecked.
 */
#pragma once

// The KEYBOARD & MIDI page's members, for the tests that drive it.

#include "controls/ControlsComponent.h"
#include "controls/ShortcutManager.h"

class ControlsInspector
{
public:
    static int numRows (ControlsComponent& p)                        { return (int) p.rows.size(); }
    static juce::String label (ControlsComponent& p, int row)        { return p.rows[(size_t) row]->name.getText(); }
    static ControlsComponent::LearnButton& key (ControlsComponent& p, int row)  { return *p.rows[(size_t) row]->key; }
    static ControlsComponent::LearnButton& midi (ControlsComponent& p, int row) { return *p.rows[(size_t) row]->midi; }
    static juce::String status (ControlsComponent& p)                { return p.status.getText(); }
    static juce::Colour statusColour (ControlsComponent& p)          { return p.status.findColour (juce::Label::textColourId); }
    static juce::TextButton& resetKeys (ControlsComponent& p)        { return p.resetKeysButton; }
    static juce::TextButton& keyHints (ControlsComponent& p)         { return p.keyHintsButton; }
    // Sets count from 1 here, the button array from 0.
    static juce::TextButton& setTab (ControlsComponent& p, int set)  { return p.setButtons[set - 1]; }
    static juce::PopupMenu keyMenu (ControlsComponent& p, int row)   { return p.buildKeyMenu (row); }
    static juce::PopupMenu midiMenu (ControlsComponent& p, int row)  { return p.buildMidiMenu (row); }
    // The row doubles as the action number for the default key, so this suits action rows only,
    // not preset or slot rows.
    static void chooseKey (ControlsComponent& p, int row, int result) { p.keyMenuChosen (row, result, ShortcutManager::getDefaultKey (row)); }
    // Goes by the row's command, so it works for presets and slots too.
    static void chooseMidi (ControlsComponent& p, int row, int result) { p.midiMenuChosen (p.rows[(size_t) row]->command, result); }
    static juce::Viewport& viewport (ControlsComponent& p)           { return p.viewport; }
    static juce::Component& statusLabel (ControlsComponent& p)       { return p.status; }
    static juce::Component& button (ControlsComponent& p, int i)     { return i == 0 ? p.resetKeysButton : p.midiDevicesButton; }

    // The row whose label reads so; -1 when none.
    static int rowLabelled (ControlsComponent& p, const juce::String& text)
    {
        // When two rows share a label, the first one is returned.
        for (size_t i = 0; i < p.rows.size(); ++i)
            if (p.rows[i]->name.getText() == text)
                return (int) i;
        return -1;
    }
};

