#pragma once

#include <juce_core/juce_core.h>

// One song of the Song Explorer's catalog, as the Practice view reads it.
struct LearningSong
{
    juce::String id;        // the catalog id
    juce::String title, artist;
    juce::String tuning;    // the catalog leaves it empty
};
