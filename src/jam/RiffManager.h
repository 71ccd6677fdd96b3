#pragma once

#include <juce_core/juce_core.h>

// The jam library: saved riffs and beats under one root folder.
class RiffManager
{
public:
    explicit RiffManager (const juce::File& rootFolder) : root (rootFolder) {}

    const juce::File& getRootFolder() const noexcept   { return root; }
    void reload() {}

private:
    juce::File root;

    JUCE_DECLARE_NON_COPYABLE (RiffManager)
};
