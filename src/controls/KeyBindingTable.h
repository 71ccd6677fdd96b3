#pragma once

#include "controls/ShortcutManager.h"
#include <array>

// One key press for each action of the action table, with the rule that a
// key is bound to one action at most: assigning a key takes it away from the
// action that had it. Letters are kept as upper-case key codes.
//
// Keys compare as JUCE's KeyPress::operator== does, except for the text
// character: on X11 JUCE gives a Ctrl+letter press a control character as
// its text (Ctrl+S arrives as 's' with 0x13), so the text is ignored while
// Ctrl or Alt is held or when it is a control character, and letters of
// either case are one key, as their key codes are. Only the Shift,
// Ctrl and Alt modifiers count.
//
// A value type without locks; ShortcutManager keeps the process's table and
// the shortcuts file reads into one.
class KeyBindingTable
{
public:
    static constexpr int numActions = ShortcutManager::numActions;

    // Every action on its default key.
    KeyBindingTable();

    void resetToDefaults();

    // The key as it is stored and compared: a to z upper-cased, only the
    // Shift, Ctrl and Alt modifiers; the empty key, and a key code below 1,
    // give the empty key.
    static juce::KeyPress normalise (const juce::KeyPress&);
    static bool keysEqual (const juce::KeyPress&, const juce::KeyPress&);

    // The empty key for an action out of range.
    juce::KeyPress get (int action) const;
    // The first action bound to the key, noAction for none and for the empty key.
    int find (const juce::KeyPress&) const;
    bool isFree (const juce::KeyPress& key) const      { return find (key) == ShortcutManager::noAction; }

    // Binds the key (the empty key unbinds), taking it from any other action.
    // False for an action out of range.
    bool assign (int action, const juce::KeyPress&);

private:
    std::array<juce::KeyPress, numActions> keys;
};
