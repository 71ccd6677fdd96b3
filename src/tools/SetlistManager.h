#pragma once

#include <juce_events/juce_events.h>

// The player's setlists, shared by the preset bar and the Practice view.
class SetlistManager : public juce::ChangeBroadcaster
{
public:
    SetlistManager() = default;

    int getNumSetlists() const noexcept          { return 0; }
    int getSelectedSetlist() const noexcept      { return -1; }
    int getSelectedSong() const noexcept         { return -1; }
    void reload() {}

private:
    JUCE_DECLARE_NON_COPYABLE (SetlistManager)
};
