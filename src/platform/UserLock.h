#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// A named lock shared by every process of one user: an flock on
// <data root>/Locks/<name>.lock (mode 0600) plus an in-process mutex per
// name, so two threads of one process exclude each other as well. Any error
// means the lock was not entered. The object is used by one thread at a
// time: exit() (or the destructor) runs on the thread that entered.
class UserLock
{
public:
    explicit UserLock (const juce::String& name);
    UserLock (const juce::String& name, const juce::File& dataRoot);
    ~UserLock();

    // Waits up to timeoutMs (polling every 10 ms). Empty when entered, else
    // the reason it was not.
    juce::String enter (int timeoutMs);
    void exit();
    bool isEntered() const noexcept { return fd >= 0; }

    juce::File getLockFile() const;

    // The name of the library lock both deliverables take around presets.xml.
    static constexpr const char* presetLibrary = "TonmarrPresetLibrary";
    static constexpr int presetLibraryTimeoutMs = 5000;

private:
    struct Gate;

    juce::String name;
    juce::File dataRoot;
    std::shared_ptr<Gate> gate;
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (UserLock)
};
