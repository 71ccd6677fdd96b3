#pragma once

#include <juce_events/juce_events.h>
#include <functional>
#include <optional>

// Looks for a newer version of the program and broadcasts when one is known.
// The feed is not fetched yet: an update is known only when announce() is
// given one. Message thread only.
class UpdateChecker : public juce::ChangeBroadcaster
{
public:
    struct UpdateInfo
    {
        juce::String version, url, notes;
    };

    UpdateChecker (std::function<void()> onResult, const juce::String& currentVersion)
        : callback (std::move (onResult)), version (currentVersion) {}

    const juce::String& getCurrentVersion() const noexcept   { return version; }
    bool hasUpdate() const noexcept                          { return pendingUpdate.has_value(); }
    // The newer version to announce, if any.
    const std::optional<UpdateInfo>& getPendingUpdate() const noexcept   { return pendingUpdate; }

    // What a finished check found newer; broadcasts.
    void announce (const UpdateInfo& update)
    {
        pendingUpdate = update;
        sendChangeMessage();
    }

    // Automatic checks are off until the feed is configured.
    void checkIfDue (juce::Time) {}

private:
    std::function<void()> callback;
    juce::String version;
    std::optional<UpdateInfo> pendingUpdate;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
