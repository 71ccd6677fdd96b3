/*
 * Keeps one key per action in an array indexed by action and answers lookups by scanning it. Both
 * find and assign normalise the incoming key and then compare through keysEqual, so what counts as
 * the same key is decided in one place.
 */
#include "controls/KeyBindingTable.h"

namespace
{
    constexpr int keyboardModifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                    | juce::ModifierKeys::altModifier;

    int modifierFlags (const juce::KeyPress& key) noexcept
    {
        return key.getModifiers().getRawFlags() & keyboardModifiers;
    }

    // Gives 0 when the text must not count; keysEqual lets 0 match any text.
    juce::juce_wchar comparedText (const juce::KeyPress& key) noexcept
    {
        const auto mods = key.getModifiers();
        const auto text = key.getTextCharacter();
        return mods.isCtrlDown() || mods.isAltDown() || text < 0x20 ? 0 : juce::CharacterFunctions::toUpperCase (text);
    }
}

KeyBindingTable::KeyBindingTable()
{
    resetToDefaults();
}

void KeyBindingTable::resetToDefaults()
{
    for (int a = 0; a < numActions; ++a)
        keys[(size_t) a] = ShortcutManager::getDefaultKey (a);
}

juce::KeyPress KeyBindingTable::normalise (const juce::KeyPress& key)
{
    auto code = key.getKeyCode();

    // No key has a negative code, though a key text may spell one.
    if (code <= 0)
        return {};

    if (code >= 'a' && code <= 'z')
        code += 'A' - 'a';

    return juce::KeyPress (code, juce::ModifierKeys (modifierFlags (key)), key.getTextCharacter());
}

bool KeyBindingTable::keysEqual (const juce::KeyPress& a, const juce::KeyPress& b)
{
    // The empty key equals nothing, not even itself, so unbound actions are never found.
    if (a.getKeyCode() <= 0 || b.getKeyCode() <= 0 || modifierFlags (a) != modifierFlags (b))
        return false;

    const auto ta = comparedText (a), tb = comparedText (b);

    if (ta != 0 && tb != 0 && ta != tb)
        return false;

    const auto ca = a.getKeyCode(), cb = b.getKeyCode();
    // Codes from 256 up must match exactly; below that, 'q' and 'Q' are one key.
    return ca == cb
        || (ca < 256 && cb < 256
            && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) ca)
                   == juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) cb));
}

juce::KeyPress KeyBindingTable::get (int action) const
{
    return juce::isPositiveAndBelow (action, numActions) ? keys[(size_t) action] : juce::KeyPress();
}

int KeyBindingTable::find (const juce::KeyPress& key) const
{
    if (key.getKeyCode() == 0)
        return ShortcutManager::noAction;

    const auto wanted = normalise (key);

    for (int a = 0; a < numActions; ++a)
        if (keysEqual (keys[(size_t) a], wanted))
            return a;

    return ShortcutManager::noAction;
}

bool KeyBindingTable::assign (int action, const juce::KeyPress& key)
{
    if (! juce::isPositiveAndBelow (action, numActions))
        return false;

    const auto stored = normalise (key);

    // Clears the previous holder, which keeps a key on one action: if action 3 has F5 and action 7
    // gets it, 3 ends up unbound. Unbinding skips the scan, as the empty key is shared freely.
    if (stored.getKeyCode() != 0)
        for (int a = 0; a < numActions; ++a)
            if (a != action && keysEqual (keys[(size_t) a], stored))
                keys[(size_t) a] = {};

    keys[(size_t) action] = stored;
    return true;
}
