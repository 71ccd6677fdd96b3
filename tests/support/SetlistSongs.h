#pragma once

// A setlist song of a name, band, linked preset and id, as the tests use them.

#include "tools/SetlistManager.h"

namespace testsupport
{
    inline SetlistManager::Song makeSong (const juce::String& name, const juce::String& band,
                                          const juce::String& preset, const juce::String& id)
    {
        SetlistManager::Song s;
        s.band = band;
        s.name = name;
        s.preset = preset;
        s.id = id;
        return s;
    }
}
