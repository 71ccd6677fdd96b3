#pragma once

#include <juce_events/juce_events.h>
#include <functional>

// Looks for a newer version of the program and broadcasts when one is known.
class UpdateChecker : public juce::ChangeBroadcaster
{
public:
    UpdateChecker (std::function<void()> onResult, const juce::String& currentVersion)
        : callback (std::move (onResult)), version (currentVersion) {}

    const juce::String& getCurrentVersion() const noexcept   { return version; }
    bool hasUpdate() const noexcept                          { return false; }

    // Automatic checks are off until the feed is configured.
    void checkIfDue (juce::Time) {}

private:
    std::function<void()> callback;
    juce::String version;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
