#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include "platform/Hook.h"

// Keeps the key-hint badges current: every tenth tick of the owner's 30 Hz
// timer (a third of a second) it compares KeyHints::bindingSignature with the
// one it saw last and, when the keys or the key-hints switch changed, calls
// onChanged so the owner repaints every root of an overlay; a change of the
// keys alone, with the hints off too, calls onKeysChanged. checkSoon()
// makes the next tick compare at once (after the key-hints action).
//
// The main component owns one and calls tick() from its timer. Message thread only.
class KeyHintRefresh
{
public:
    static constexpr int ticksBetweenChecks = 10;

    Hook<void()> onChanged;
    // The keys themselves changed, shown or not: texts that name them (the
    // tooltips) are made again.
    Hook<void()> onKeysChanged;

    // The one entry point of the owner's timer; true when onChanged ran.
    bool tick();
    void checkSoon() noexcept   { ticks = ticksBetweenChecks - 1; }

    const juce::String& getLastSignature() const noexcept   { return lastSignature; }

private:
    int ticks = 0;
    juce::String lastSignature, lastKeys;
};
