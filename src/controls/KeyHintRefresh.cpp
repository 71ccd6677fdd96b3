/*
 * Every tenth tick builds two strings from the current bindings and reports each one that differs
 * from the copy kept at the previous check.
 */
#include "controls/KeyHintRefresh.h"
#include "controls/KeyHints.h"
#include "controls/ShortcutManager.h"

bool KeyHintRefresh::tick()
{
    if (++ticks < ticksBetweenChecks)
        return false;

    ticks = 0;
    juce::String keys;

    for (int action = 0; action < ShortcutManager::numActions; ++action)
        keys << ShortcutManager::getKeyText (action) << ";";

    // lastKeys starts empty while keys holds a semicolon per action, so the first check reports a
    // change.
    if (keys != lastKeys)
    {
        lastKeys = keys;

        if (onKeysChanged != nullptr)
            onKeysChanged();
    }

    auto signature = KeyHints::bindingSignature();

    if (signature == lastSignature)
        return false;

    lastSignature = std::move (signature);

    if (onChanged != nullptr)
        onChanged();

    return true;
}
